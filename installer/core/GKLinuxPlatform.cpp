#include "GKLinuxPlatform.h"

#include "GKData.h"
#include "GKNodePath.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Windows attribute bits the bundles may carry; only read-only has a meaning here.
constexpr uint32_t kWindowsReadOnly = 0x1;

// The hidden names beside a place: "." + the place's name (its first kLongestPlaceName bytes) + "." + tag +
// "-" + kRandomLetters of kNameLetters.
constexpr const char* kNewTag = "zezi-new";
constexpr const char* kOldTag = "zezi-old";
constexpr size_t kLongestPlaceName = 200;
constexpr size_t kRandomLetters = 8;
constexpr char kNameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::string joinFolder(const std::string& base, const char* suffix)
{
    // Without a base there is no folder: never fall back to a path at the root.
    return base.empty() ? std::string() : base + suffix;
}

// Writes every byte; 0 or the errno value of the failure.
int writeAll(int fd, const GKData& data)
{
    const uint8_t* bytes = data.getData();
    uint64_t left = data.getSize();
    while (left > 0)
    {
        const ssize_t written = write(fd, bytes, size_t(std::min<uint64_t>(left, 1u << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        bytes += written;
        left -= uint64_t(written);
    }
    return 0;
}

// Creates the file exclusively and without following links, so a link planted at the path is never
// written through, and writes every byte; flushed to the disk when asked. A partly written file is
// worse than none and is removed. 0 or the errno value of the failure.
int createAndWrite(const std::string& path, const GKData& data, bool flush)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, data);
    if (error == 0 && flush && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        unlink(path.c_str());
    return error;
}

bool waitForChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}
} // namespace

std::string GKLinuxPlatform::getExecutablePath() const
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || size_t(length) >= buffer.size())
        return {};
    return std::string(buffer.data(), size_t(length));
}

std::string GKLinuxPlatform::getEnvironment(const std::string& name) const
{
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

std::string GKLinuxPlatform::getHomeFolder() const
{
    const std::string home = getEnvironment("HOME");
    return isAbsolute(home) ? home : std::string();
}

std::string GKLinuxPlatform::getUserDataFolder() const
{
    const std::string xdg = getEnvironment("XDG_DATA_HOME");
    if (isAbsolute(xdg))
        return xdg;
    return joinFolder(getHomeFolder(), "/.local/share");
}

std::string GKLinuxPlatform::getVst2Folder() const
{
    // Hosts share their VST 2 search list in VST_PATH; its first folder is where modules belong.
    const std::string list = getEnvironment("VST_PATH");
    size_t start = 0;
    while (start <= list.size())
    {
        const size_t colon = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, colon - start);
        if (isAbsolute(entry))
            return entry;
        start = colon + 1;
    }
    return joinFolder(getHomeFolder(), "/.vst");
}

std::string GKLinuxPlatform::getDestinationFolder(int format, int kind, const std::string& productName) const
{
    // Platform kinds other than none, the Windows ones and Linux have no folders here.
    const bool knownKind = kind == -1 || (kind >= 1 && kind <= 3) || kind == 5;
    const std::string data = getUserDataFolder();
    switch (format)
    {
    case 0:
        return knownKind ? joinFolder(data, "/Ruzodudov/Plugins") : std::string();
    case 3:
        return getVst2Folder();
    case 4:
        return knownKind ? joinFolder(getHomeFolder(), "/.vst3") : std::string();
    case 5:
        return joinFolder(data, "/WPAPI");
    case 6:
    {
        // The product name may hold folder levels, but none that leads out of the vendor folder.
        const std::string product = gk::toRelativePath(productName);
        if (!knownKind || (product.empty() && !productName.empty()))
            return {};
        const std::string folder = joinFolder(data, "/Ruzodudov");
        return folder.empty() || product.empty() ? folder : folder + "/" + product;
    }
    case 7:
        return data;
    default:
        // AU and AAX modules have no host on this system.
        return {};
    }
}

std::string GKLinuxPlatform::getTempFolder() const
{
    const std::string tmp = getEnvironment("TMPDIR");
    return isAbsolute(tmp) ? tmp : std::string("/tmp");
}

std::string GKLinuxPlatform::makePrivateFolder()
{
    std::string pattern = getTempFolder() + "/zezi-install-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody could predict.
    if (mkdtemp(buffer.data()) == nullptr)
        return {};
    return std::string(buffer.data());
}

bool GKLinuxPlatform::entryExists(const std::string& path) const
{
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool GKLinuxPlatform::isDirectory(const std::string& path) const
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GKLinuxPlatform::makeDirectory(const std::string& path)
{
    return (!path.empty() && mkdir(path.c_str(), 0755) == 0) || failed();
}

bool GKLinuxPlatform::writeNewFile(const std::string& path, const GKData& data)
{
    lastError = createAndWrite(path, data, false);
    return lastError == 0;
}

template <typename Make>
std::string GKLinuxPlatform::makeBeside(const std::string& path, const char* tag, Make make)
{
    const size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos || slash + 1 == path.size())
    {
        lastError = EINVAL;
        return {};
    }
    // Hidden, and ending in neither the module's nor any other known extension, so no host loads it.
    const std::string leaf = path.substr(slash + 1, kLongestPlaceName);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = path.substr(0, slash + 1) + "." + leaf + "." + tag + "-";
        for (size_t i = 0; i < kRandomLetters; ++i)
            name += kNameLetters[random() % (sizeof(kNameLetters) - 1)];
        const int error = make(name);
        if (error == 0)
            return name;
        lastError = error;
        if (error != EEXIST)
            break;
    }
    return {};
}

bool GKLinuxPlatform::parseHiddenName(const std::string& name, std::string& placeName, bool& setAside)
{
    const size_t tagLength = std::strlen(kNewTag);
    // "." + at least one byte of the place's name + "." + tag + "-" + the letters.
    if (name.size() < 3 + tagLength + 1 + kRandomLetters || name.front() != '.')
        return false;
    const size_t letters = name.size() - kRandomLetters;
    for (size_t i = letters; i < name.size(); ++i)
    {
        if (std::strchr(kNameLetters, name[i]) == nullptr || name[i] == '\0')
            return false;
    }
    const size_t tag = letters - 1 - tagLength;
    if (name[tag - 1] != '.' || name[letters - 1] != '-')
        return false;
    const std::string tagText = name.substr(tag, tagLength);
    if (tagText != kNewTag && tagText != kOldTag)
        return false;
    placeName = name.substr(1, tag - 2);
    setAside = tagText == kOldTag;
    return !placeName.empty() && placeName.size() <= kLongestPlaceName;
}

int GKLinuxPlatform::clearLeftovers(const std::string& folder, const std::set<std::string>& inUse)
{
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);

    int cleared = 0;
    for (const std::string& name : names)
    {
        std::string placeName;
        bool old = false;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (!parseHiddenName(name, placeName, old) || inUse.count(path) != 0 ||
            lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (old && !entryExists(folder + "/" + placeName))
        {
            // Moved aside and never replaced: the only copy of the old entry, which goes back. A name cut
            // to its longest may stand for a longer one, which cannot be told: that copy stays as it is.
            if (placeName.size() < kLongestPlaceName &&
                renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, (folder + "/" + placeName).c_str(),
                          RENAME_NOREPLACE) == 0)
                ++cleared;
            continue;
        }
        if (unlink(path.c_str()) == 0)
            ++cleared;
    }
    return cleared;
}

std::string GKLinuxPlatform::writeFileBeside(const std::string& path, const GKData& data)
{
    // Flushed before it is put in place, so a crash never leaves a short module in its place.
    return makeBeside(path, kNewTag,
                      [&data](const std::string& name) { return createAndWrite(name, data, true); });
}

std::string GKLinuxPlatform::setAside(const std::string& path)
{
    return makeBeside(path, kOldTag,
                      [&path](const std::string& name)
                      {
                          // link never follows a link at the path: the link itself is kept.
                          if (link(path.c_str(), name.c_str()) == 0)
                              return 0;
                          if (errno == EEXIST)
                              return EEXIST;
                          // Folders and file systems without hard links: move the entry aside instead.
                          if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) ==
                              0)
                              return 0;
                          return errno;
                      });
}

bool GKLinuxPlatform::renameEntry(const std::string& from, const std::string& to)
{
    return (!from.empty() && !to.empty() && rename(from.c_str(), to.c_str()) == 0) || failed();
}

std::string GKLinuxPlatform::describeLastError() const
{
    switch (lastError)
    {
    case 0:
        return {};
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the file system is read-only";
    default:
    {
        std::string text = std::strerror(lastError);
        if (!text.empty())
            text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

bool GKLinuxPlatform::failed()
{
    lastError = errno;
    return false;
}

bool GKLinuxPlatform::deleteEntry(const std::string& path)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return failed();
    return (S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str())) == 0 || failed();
}

bool GKLinuxPlatform::getAttributes(const std::string& path, uint32_t& attributeWord) const
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return false;
    attributeWord = uint32_t(st.st_mode & (S_IFMT | 0777));
    return true;
}

bool GKLinuxPlatform::setAttributes(const std::string& path, uint32_t attributeWord)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return failed();
    // chmod follows links, so a link is never given a mode.
    if (S_ISLNK(st.st_mode))
    {
        lastError = 0;
        return false;
    }
    const uint32_t type = attributeWord & S_IFMT;
    if (type == S_IFREG || type == S_IFDIR)
    {
        // A POSIX mode: its permission bits only, never set-id or sticky bits.
        return chmod(path.c_str(), mode_t(attributeWord & 0777)) == 0 || failed();
    }
    if ((attributeWord & kWindowsReadOnly) != 0)
        return chmod(path.c_str(), st.st_mode & 0555) == 0 || failed();
    return true;
}

bool GKLinuxPlatform::runScript(const std::string& scriptPath, const std::string& workingFolder)
{
    // An absolute path can never be taken for a shell option.
    if (!isAbsolute(scriptPath))
        return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool ok =
        workingFolder.empty() || posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) == 0;
    pid_t pid = -1;
    if (ok)
    {
        std::string shell = "sh";
        std::string script = scriptPath;
        char* argv[] = {shell.data(), script.data(), nullptr};
        ok = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return ok && waitForChild(pid);
}

bool GKLinuxPlatform::openWithDefaultApp(const std::string& target)
{
    // The target is one argument and may not read as an option of the opener.
    if (target.empty() || target.front() == '-')
        return false;
    std::string opener = "xdg-open";
    std::string argument = target;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // The desktop may keep the opener running; reap it without holding up the caller.
    std::thread([pid] { waitForChild(pid); }).detach();
    return true;
}
