#pragma once

#include "blocks/TopologySource.h"

#include <memory>
#include <vector>

namespace blocks
{
// A backend for tests: blocks are plugged and unplugged by hand; unplugging deletes the block's program
// before the listeners hear of it, as a real device layer may.
class FakeTopologySource : public TopologySource
{
public:
    std::vector<BlockPtr> getBlocks() const override { return blocks; }
    const char* getBackendName() const override { return "Fake"; }

    BlockPtr plug(Block::Type type, int numButtons = 1)
    {
        auto block = std::make_shared<Block>(type, numButtons);
        blocks.push_back(block);
        notifyTopologyChanged();
        return block;
    }

    void unplug(const BlockPtr& block)
    {
        for (auto it = blocks.begin(); it != blocks.end(); ++it)
            if (*it == block)
            {
                block->setConnected(false);
                block->setProgram(nullptr);
                blocks.erase(it);
                notifyTopologyChanged();
                return;
            }
    }

private:
    std::vector<BlockPtr> blocks;
};
} // namespace blocks
