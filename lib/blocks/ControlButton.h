/*
 * Relays press() and release() synchronously to the registered listeners, passing the button
 * itself so one listener can serve several; listeners are held as raw pointers, so each must stay
 * alive until it has been removed.
 */
#pragma once

#include "blocks/ListenerList.h"

namespace blocks
{
// A button on a block's side.
class ControlButton
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void buttonPressed(ControlButton& button) = 0;
        virtual void buttonReleased(ControlButton& button) = 0;
    };

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }
    bool hasListener(const Listener* l) const { return listeners.contains(l); }

    void press()
    {
        listeners.call([&](Listener& l) { l.buttonPressed(*this); });
    }
    void release()
    {
        listeners.call([&](Listener& l) { l.buttonReleased(*this); });
    }

private:
    ListenerList<Listener> listeners;
};
} // namespace blocks
