/*
 * Steps through a package held in memory, one node at a time, after finding where its node list
 * begins. The constructor locates the archive header once, and each call to next checks the node
 * at the current position before filling the caller's node and moving on. Blocks are pointers into
 * the package bytes, not copies, so those bytes must outlive the walker and its nodes.
 */
#include "GKNodeWalker.h"

#include "GKBytes.h"

#include <cstring>

GKNodeWalker::GKNodeWalker(const uint8_t* packageBytes, uint64_t packageSize)
    : bytes(packageBytes), size(packageSize)
{
    uint64_t archiveOffset = 0;
    archiveFound = locateArchive(bytes, size, archiveOffset, nodeCount);
    position = archiveOffset + 8;
}

bool GKNodeWalker::locateArchive(const uint8_t* bytes, uint64_t size, uint64_t& archiveOffset,
                                 int32_t& nodeCount)
{
    if (bytes == nullptr || size < kShortHeaderLength)
        return false;
    int64_t headerLength = int64_t(kShortHeaderLength);
    if (gk::readInt32BE(bytes + 20) >= 2)
    {
        if (size < kLongHeaderLengthOffset + 4)
            return false;
        headerLength = gk::readInt32BE(bytes + kLongHeaderLengthOffset);
    }
    // A negative or oversized header length is refused before it is used as an offset.
    if (headerLength < 0 || uint64_t(headerLength) > size || size - uint64_t(headerLength) < 8)
        return false;
    if (!gk::hasTag(bytes + headerLength, "gkar"))
        return false;
    archiveOffset = uint64_t(headerLength);
    nodeCount = gk::readInt32BE(bytes + headerLength + 4);
    return true;
}

bool GKNodeWalker::next(GKNode& node)
{
    // A zero or negative count ends the walk here without counting as a failure.
    if (!archiveFound || failed || nodesRead >= nodeCount)
        return false;
    // Set ahead of the checks so that each early return leaves the walk stopped for good; only a
    // node that passes them all clears it.
    failed = true;
    if (position > size || size - position < kNodeHeaderLength)
        return false;
    const uint8_t* p = bytes + position;
    if (!gk::hasTag(p, "gknd"))
        return false;
    const int64_t nodeSize = gk::readInt32BE(p + 4);
    const int64_t nameLength = gk::readInt32BE(p + 16);
    // The name holds at least its terminating zero; the node must hold header and name and end inside.
    if (nameLength < 1 || nodeSize < int64_t(kNodeHeaderLength) + nameLength ||
        uint64_t(nodeSize) > size - position)
        return false;
    const uint8_t* name = p + kNodeHeaderLength;
    if (name[nameLength - 1] != 0)
        return false;

    node.type = gk::readInt32BE(p + 8);
    node.attributes = uint32_t(gk::readInt32BE(p + 12));
    node.name.assign(reinterpret_cast<const char*>(name),
                     ::strnlen(reinterpret_cast<const char*>(name), size_t(nameLength)));
    node.block = name + nameLength;
    // A node size of 40 with a name length of 6 leaves 40 - 20 - 6 = 14 bytes of block.
    node.blockSize = uint64_t(nodeSize - int64_t(kNodeHeaderLength) - nameLength);

    position += uint64_t(nodeSize);
    ++nodesRead;
    failed = false;
    return true;
}
