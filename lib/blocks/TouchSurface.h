#pragma once

#include "blocks/ListenerList.h"

namespace blocks
{
// The touch-sensitive face of a block. Coordinates are the device's logical units: x and y 0..2 (y from the
// top), pressure z 0..1; touch index 1 is the first finger.
class TouchSurface
{
public:
    struct Touch
    {
        int index = 0;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        bool isTouchStart = false;
        bool isTouchEnd = false;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void touchChanged(TouchSurface& surface, const Touch& touch) = 0;
    };

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }
    bool hasListener(const Listener* l) const { return listeners.contains(l); }

    // The backend's side: one touch event.
    void deliver(const Touch& touch)
    {
        listeners.call([&](Listener& l) { l.touchChanged(*this, touch); });
    }

private:
    ListenerList<Listener> listeners;
};
} // namespace blocks
