#pragma once

#include <cstdint>
#include <string>

// A node of a package's archive, as located inside the package bytes.
struct GKNode
{
    int32_t type = -1;
    uint32_t attributes = 0;
    std::string name;               // up to the first zero byte
    const uint8_t* block = nullptr; // the node's data behind the name ("gk77" block for files and scripts)
    uint64_t blockSize = 0;
};

// Walks the archive nodes of one package in memory. Every length read from the bytes is checked
// against the package before it is used, so a hostile package ends the walk instead of a read
// past its end.
class GKNodeWalker
{
public:
    static constexpr uint64_t kShortHeaderLength = 52;
    static constexpr uint64_t kLongHeaderLengthOffset = 64;
    static constexpr uint64_t kNodeHeaderLength = 20;

    GKNodeWalker(const uint8_t* packageBytes, uint64_t packageSize);

    // True when the package header names an archive whose 8-byte header lies inside the package.
    bool hasArchive() const { return archiveFound; }
    int32_t getNodeCount() const { return nodeCount; }

    // Reads the next node; false at the end of the list or at the first malformed node.
    bool next(GKNode& node);

    // True once a node failed its checks.
    bool hasFailed() const { return failed; }

    static bool locateArchive(const uint8_t* bytes, uint64_t size, uint64_t& archiveOffset,
                              int32_t& nodeCount);

private:
    const uint8_t* bytes;
    uint64_t size;
    bool archiveFound = false;
    int32_t nodeCount = 0;
    int32_t nodesRead = 0;
    uint64_t position = 0;
    bool failed = false;
};
