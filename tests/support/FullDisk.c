/* A full disk for one folder, without root or a file system of its own: writes to files below the folder
   share a budget of free bytes; a write that runs past it is cut short and the next one fails with ENOSPC,
   as on a file system that ran out of room. It covers write, writev, pwrite, pwritev and stdio's fwrite.
   It can also stutter: the system calls then hand over a few bytes at a time and every other one is
   interrupted, as a signal can cut a write short, so a writer is seen to carry on with the rest.
   Linked into the test programs, which set it from code; preloaded into the tools they run, which set it
   from the environment (ZEZI_FULL_DISK_FOLDER, ZEZI_FULL_DISK_FREE). It does nothing until it is set. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int active;
static char folder[PATH_MAX + 1]; /* with a trailing separator */
static size_t folderLength;
static long long freeBytes, offered, refused;
static long long largestWrite; /* 0: as large as asked */
static int interrupting, interruptNext;

typedef ssize_t (*WriteCall)(int, const void*, size_t);
typedef ssize_t (*PwriteCall)(int, const void*, size_t, off_t);
typedef ssize_t (*WritevCall)(int, const struct iovec*, int);
typedef ssize_t (*PwritevCall)(int, const struct iovec*, int, off_t);
typedef size_t (*FwriteCall)(const void*, size_t, size_t, FILE*);

static void* realWrite;
static void* realPwrite;
static void* realPwrite64;
static void* realWritev;
static void* realPwritev;
static void* realFwrite;

/* The library's own definition of a call, looked up on first use: another library's constructor may write
   before this one's ran. */
static void* lookUp(void** slot, const char* name)
{
    void* function = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (function == NULL)
    {
        function = dlsym(RTLD_NEXT, name);
        __atomic_store_n(slot, function, __ATOMIC_RELEASE);
    }
    return function;
}

#define REAL(type, slot, name) ((type)lookUp(&slot, name))

static int inFolder(int fd)
{
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = readlink(link, path, sizeof path - 1);
    if (size <= 0)
        return 0;
    path[size] = 0;
    return strncmp(path, folder, folderLength) == 0;
}

/* How many of `size` bytes may go to the file: all outside the folder, else what the budget leaves and,
   for a system call that `stutters`, at most the largest write; 0 with `*interrupted` set when the call is
   to fail with EINTR instead. */
static size_t allowance(int fd, size_t size, int stutters, int* interrupted)
{
    *interrupted = 0;
    if (!__atomic_load_n(&active, __ATOMIC_ACQUIRE) || size == 0)
        return size;
    size_t allowed = size;
    pthread_mutex_lock(&lock);
    if (active && inFolder(fd))
    {
        if (stutters && interrupting && (interruptNext = !interruptNext))
        {
            *interrupted = 1;
            allowed = 0;
        }
        else
        {
            if (stutters && largestWrite > 0 && (long long)allowed > largestWrite)
                allowed = (size_t)largestWrite;
            offered += (long long)allowed;
            if ((long long)allowed > freeBytes)
            {
                allowed = (size_t)freeBytes;
                ++refused;
            }
            freeBytes -= (long long)allowed;
        }
    }
    pthread_mutex_unlock(&lock);
    return allowed;
}

EXPORT void zeziFullDiskSet(const char* path, long long bytesFree)
{
    char resolved[PATH_MAX];
    pthread_mutex_lock(&lock);
    if (realpath(path, resolved) != NULL && strlen(resolved) + 1 < sizeof folder)
    {
        snprintf(folder, sizeof folder, "%s/", resolved);
        folderLength = strlen(folder);
        freeBytes = bytesFree < 0 ? 0 : bytesFree;
        offered = refused = 0;
        largestWrite = 0;
        interrupting = interruptNext = 0;
        __atomic_store_n(&active, 1, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&lock);
}

/* The folder's writes stutter until it is cleared: each system call hands over at most `largest` bytes (0:
   as many as asked), and with `interrupt` every other one, the first included, fails with EINTR before it
   writes anything. */
EXPORT void zeziFullDiskStutter(long long largest, int interrupt)
{
    pthread_mutex_lock(&lock);
    largestWrite = largest < 0 ? 0 : largest;
    interrupting = interrupt != 0;
    interruptNext = 0;
    pthread_mutex_unlock(&lock);
}

EXPORT void zeziFullDiskClear(void)
{
    pthread_mutex_lock(&lock);
    __atomic_store_n(&active, 0, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&lock);
}

/* Bytes offered to files below the folder since it was set, and the writes it cut short or refused. */
EXPORT long long zeziFullDiskOffered(void)
{
    pthread_mutex_lock(&lock);
    const long long result = offered;
    pthread_mutex_unlock(&lock);
    return result;
}

EXPORT long long zeziFullDiskRefused(void)
{
    pthread_mutex_lock(&lock);
    const long long result = refused;
    pthread_mutex_unlock(&lock);
    return result;
}

__attribute__((constructor)) static void setFromEnvironment(void)
{
    const char* path = getenv("ZEZI_FULL_DISK_FOLDER");
    const char* bytes = getenv("ZEZI_FULL_DISK_FREE");
    if (path != NULL && *path != 0 && bytes != NULL)
        zeziFullDiskSet(path, atoll(bytes));
}

static ssize_t refuse(void)
{
    errno = ENOSPC;
    return -1;
}

static ssize_t interrupt(void)
{
    errno = EINTR;
    return -1;
}

EXPORT ssize_t write(int fd, const void* data, size_t size)
{
    int interrupted;
    const size_t allowed = allowance(fd, size, 1, &interrupted);
    if (interrupted)
        return interrupt();
    return allowed == 0 && size > 0 ? refuse() : REAL(WriteCall, realWrite, "write")(fd, data, allowed);
}

EXPORT ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    int interrupted;
    const size_t allowed = allowance(fd, size, 1, &interrupted);
    if (interrupted)
        return interrupt();
    return allowed == 0 && size > 0 ? refuse()
                                    : REAL(PwriteCall, realPwrite, "pwrite")(fd, data, allowed, offset);
}

EXPORT ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    int interrupted;
    const size_t allowed = allowance(fd, size, 1, &interrupted);
    if (interrupted)
        return interrupt();
    return allowed == 0 && size > 0 ? refuse()
                                    : REAL(PwriteCall, realPwrite64, "pwrite64")(fd, data, allowed, offset);
}

/* The first `allowed` bytes of the vector, in `out` (at most IOV_MAX entries). */
static int cut(const struct iovec* in, int count, size_t allowed, struct iovec* out)
{
    int used = 0;
    for (int i = 0; i < count && allowed > 0 && used < IOV_MAX; ++i)
    {
        out[used] = in[i];
        if (out[used].iov_len > allowed)
            out[used].iov_len = allowed;
        allowed -= out[used].iov_len;
        ++used;
    }
    return used;
}

static size_t total(const struct iovec* vector, int count)
{
    size_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += vector[i].iov_len;
    return sum;
}

EXPORT ssize_t writev(int fd, const struct iovec* vector, int count)
{
    const size_t size = total(vector, count);
    int interrupted;
    const size_t allowed = allowance(fd, size, 1, &interrupted);
    if (interrupted)
        return interrupt();
    if (allowed == size)
        return REAL(WritevCall, realWritev, "writev")(fd, vector, count);
    if (allowed == 0)
        return refuse();
    struct iovec shortened[IOV_MAX];
    return REAL(WritevCall, realWritev, "writev")(fd, shortened, cut(vector, count, allowed, shortened));
}

EXPORT ssize_t pwritev(int fd, const struct iovec* vector, int count, off_t offset)
{
    const size_t size = total(vector, count);
    int interrupted;
    const size_t allowed = allowance(fd, size, 1, &interrupted);
    if (interrupted)
        return interrupt();
    if (allowed == size)
        return REAL(PwritevCall, realPwritev, "pwritev")(fd, vector, count, offset);
    if (allowed == 0)
        return refuse();
    struct iovec shortened[IOV_MAX];
    return REAL(PwritevCall, realPwritev, "pwritev")(fd, shortened, cut(vector, count, allowed, shortened),
                                                     offset);
}

/* A stream writes its buffer later through the library's own calls, which no preload reaches: the budget
   is taken here, where the bytes are handed over. */
EXPORT size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    if (size == 0 || count == 0)
        return REAL(FwriteCall, realFwrite, "fwrite")(data, size, count, stream);
    const size_t bytes = size * count;
    int interrupted;
    const size_t allowed = allowance(fileno(stream), bytes, 0, &interrupted);
    if (allowed == bytes)
        return REAL(FwriteCall, realFwrite, "fwrite")(data, size, count, stream);
    const size_t written = REAL(FwriteCall, realFwrite, "fwrite")(data, 1, allowed, stream);
    errno = ENOSPC;
    return written / size;
}
