#pragma once

#include "blocks/TopologySource.h"

namespace blocks
{
// The release backend: this build reaches no device, so the list stays empty.
class NullTopologySource : public TopologySource
{
public:
    std::vector<BlockPtr> getBlocks() const override { return {}; }
    const char* getBackendName() const override { return "None"; }
};
} // namespace blocks
