/*
 * Implements a byte buffer that can be resized, joined, and read from or written to files. Almost
 * every change of size goes through resize, which swaps in a new zero-filled block, so a pointer
 * from getData is valid only until the next size change, clear or move. Failures are reported as
 * false, not thrown. The file loaders check the requested range against the file's length before
 * they touch the buffer.
 */
#include "GKData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// unique_ptr calls this only for a non-null pointer, so fclose never receives null.
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const std::string& path, const char* mode)
{
    if (path.empty())
        return nullptr;
    return FilePtr(std::fopen(path.c_str(), mode));
}

// Leaves the file position at the end, so callers must seek before they read.
bool fileLength(std::FILE* f, uint64_t& length)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(f);
    if (end < 0)
        return false;
    length = uint64_t(end);
    return true;
}
} // namespace

// A failed allocation leaves the buffer empty, which the caller can see only from getSize.
GKData::GKData(uint64_t initialSize)
{
    if (initialSize > 0)
        resize(initialSize, false);
}

GKData::~GKData()
{
    delete[] bytes;
}

GKData::GKData(GKData&& other) noexcept : size(other.size), bytes(other.bytes)
{
    other.size = 0;
    other.bytes = nullptr;
}

GKData& GKData::operator=(GKData&& other) noexcept
{
    if (this != &other)
    {
        delete[] bytes;
        size = other.size;
        bytes = other.bytes;
        other.size = 0;
        other.bytes = nullptr;
    }
    return *this;
}

// False means either that nothing had to change or that memory ran out; in both cases the old
// block is untouched. Growing from 4 to 6 with keepContents copies 4 bytes and leaves 2 zeros, and
// shrinking from 6 to 4 copies the first 4. Size 0 is refused, so emptying is left to clear.
bool GKData::resize(uint64_t newSize, bool keepContents)
{
    if (newSize == 0 || newSize == size)
        return false;
    uint8_t* block = new (std::nothrow) uint8_t[newSize]();
    if (block == nullptr)
        return false;
    if (keepContents && bytes != nullptr)
        std::memcpy(block, bytes, std::min(size, newSize));
    delete[] bytes;
    bytes = block;
    size = newSize;
    return true;
}

void GKData::clear()
{
    delete[] bytes;
    bytes = nullptr;
    size = 0;
}

// A null or empty source counts as success. With size 10 and offset 8 only 2 bytes fit, so a
// source of 3 is refused; subtracting instead of adding keeps the test from wrapping.
bool GKData::copyFrom(const GKData* source, uint64_t offset)
{
    if (source == nullptr || source->getSize() == 0)
        return true;
    // Never grows the buffer: a copy that would run past the end is refused.
    if (offset > size || source->getSize() > size - offset)
        return false;
    std::memcpy(bytes + offset, source->getData(), source->getSize());
    return true;
}

bool GKData::appendData(const GKData* source)
{
    if (source == nullptr)
        return false;
    // Both sizes are read before the resize and the source pointer after it, so appending a buffer
    // to itself doubles it. An empty source gives false, because resize refuses an unchanged size.
    const uint64_t oldSize = size;
    const uint64_t extra = source->getSize();
    if (extra > UINT64_MAX - oldSize || !resize(oldSize + extra, true))
        return false;
    std::memcpy(bytes + oldSize, source->getData(), extra);
    return true;
}

uint8_t* GKData::getData() const
{
    return bytes;
}

uint64_t GKData::getSize() const
{
    return size;
}

bool GKData::writeToStream(std::FILE* stream) const
{
    if (stream == nullptr)
        return false;
    return std::fwrite(bytes, 1, size, stream) == size;
}

bool GKData::saveToFile(const std::string& path, bool append) const
{
    if (path.empty() || size == 0)
        return false;
    FilePtr f = openFile(path, append ? "ab" : "wb");
    if (!f)
        return false;
    // The close below runs before this result is tested, so the file is closed even after a short
    // write. Releasing the pointer first keeps FileCloser from closing it again.
    const bool written = writeToStream(f.get());
    // A failed close can lose buffered bytes, so it counts as a failed write.
    return std::fclose(f.release()) == 0 && written;
}

bool GKData::loadFromFile(const std::string& path, uint64_t startOffset)
{
    FilePtr f = openFile(path, "rb");
    uint64_t length = 0;
    if (!f || !fileLength(f.get(), length) || startOffset >= length)
        return false;
    const uint64_t count = length - startOffset;
    // resize also returns false when the size already fits, so only a wrong size afterwards is a
    // failure. From here on the old contents are lost, even if the read then fails.
    if (!resize(count, false) && size != count)
        return false;
    return fseeko(f.get(), off_t(startOffset), SEEK_SET) == 0 &&
           std::fread(bytes, 1, count, f.get()) == count;
}

// Unlike loadFromFile, this takes an exact count: in a file of 100 bytes, offset 40 allows up to
// 60, and 61 is refused with the buffer unchanged.
bool GKData::loadRange(const std::string& path, uint64_t count, uint64_t startOffset)
{
    FilePtr f = openFile(path, "rb");
    uint64_t length = 0;
    if (!f || !fileLength(f.get(), length))
        return false;
    // The range is checked before anything is allocated; offset plus count must not wrap.
    if (count == 0 || startOffset > length || count > length - startOffset)
        return false;
    if (!resize(count, false) && size != count)
        return false;
    return fseeko(f.get(), off_t(startOffset), SEEK_SET) == 0 &&
           std::fread(bytes, 1, count, f.get()) == count;
}

bool GKData::loadResource(const std::string& name, uint64_t startOffset)
{
    // The Linux build embeds no resources in the program file.
    (void)name;
    (void)startOffset;
    return false;
}
