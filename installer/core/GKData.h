/*
 * Declares the buffer through which the installer's bytes are loaded, joined and saved; its
 * operations are virtual, so a derived class can replace them.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Owning byte buffer of the installer. Never copied; the block exists exactly when the size is above 0.
class GKData
{
public:
    explicit GKData(uint64_t initialSize = 0);
    virtual ~GKData();

    GKData(const GKData&) = delete;
    GKData& operator=(const GKData&) = delete;
    // Moving hands over the block and leaves the source empty but usable.
    GKData(GKData&& other) noexcept;
    GKData& operator=(GKData&& other) noexcept;

    virtual bool resize(uint64_t newSize, bool keepContents);
    virtual void clear();
    virtual bool copyFrom(const GKData* source, uint64_t offset);
    virtual bool appendData(const GKData* source);
    // Null while the buffer is empty. The bytes are writable even through a const buffer, and the
    // buffer keeps ownership.
    virtual uint8_t* getData() const;
    virtual uint64_t getSize() const;
    virtual bool writeToStream(std::FILE* stream) const;
    virtual bool saveToFile(const std::string& path, bool append) const;
    virtual bool loadFromFile(const std::string& path, uint64_t startOffset);
    virtual bool loadRange(const std::string& path, uint64_t count, uint64_t startOffset);
    virtual bool loadResource(const std::string& name, uint64_t startOffset);

private:
    uint64_t size = 0;
    uint8_t* bytes = nullptr;
};
