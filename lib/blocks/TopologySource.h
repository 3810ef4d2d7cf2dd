#pragma once

#include "blocks/Block.h"
#include "blocks/ListenerList.h"

#include <vector>

namespace blocks
{
// Finds the connected blocks and reports when the set changes.
class TopologySource
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void topologyChanged() = 0;
    };

    virtual ~TopologySource() = default;

    virtual std::vector<BlockPtr> getBlocks() const = 0;
    virtual void setActive(bool shouldBeActive) { active = shouldBeActive; }
    bool isActive() const noexcept { return active; }
    // What the source is: "None" when no device can be reached at all.
    virtual const char* getBackendName() const = 0;

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }
    bool hasListener(const Listener* l) const { return listeners.contains(l); }

protected:
    void notifyTopologyChanged()
    {
        listeners.call([](Listener& l) { l.topologyChanged(); });
    }

private:
    ListenerList<Listener> listeners;
    bool active = false;
};

} // namespace blocks
