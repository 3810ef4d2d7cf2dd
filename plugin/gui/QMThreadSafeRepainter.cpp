#include "gui/QMThreadSafeRepainter.h"

#include "gui/QMSharedTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Made by the first repainter and deleted with the last, on the message thread (or a thread holding it).
// It runs last in each tick of the shared timer and then has the windows it repainted draw at once, so
// what the tick asked for (the displays' and the controls' repaints) is drawn in one paint in the tick,
// not at the window's next display refresh: one wake-up per frame instead of two or three.
struct SharedPoller : QMSharedTimer
{
    SharedPoller()
    {
        setRunsLast(true);
        windows.reserve(4);
    }

    void timerCallback() override
    {
        windows.clear();
        // By index: a repaint runs no code here, but the list must not be walked by a stale iterator.
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i]->servicePendingRepaint())
                if (auto* component = dynamic_cast<juce::Component*>(members[i]))
                    if (auto* peer = component->getPeer();
                        peer != nullptr && std::find(windows.begin(), windows.end(), peer) == windows.end())
                        windows.push_back(peer);
        for (auto* peer : windows)
            if (juce::ComponentPeer::isValidPeer(peer))
                peer->performAnyPendingRepaintsNow();
    }
    std::vector<QMThreadSafeRepainter*> members;
    std::vector<juce::ComponentPeer*> windows;
};

std::unique_ptr<SharedPoller> sharedPoller;
} // namespace

QMThreadSafeRepainter::QMThreadSafeRepainter()
{
    if (sharedPoller == nullptr)
    {
        sharedPoller = std::make_unique<SharedPoller>();
        sharedPoller->startTimer(pollIntervalMs);
    }
    sharedPoller->members.push_back(this);
}

QMThreadSafeRepainter::~QMThreadSafeRepainter()
{
    auto& members = sharedPoller->members;
    members.erase(std::remove(members.begin(), members.end(), this), members.end());
    if (members.empty())
        sharedPoller.reset();
}

void QMThreadSafeRepainter::handleMessage(const juce::Message& message)
{
    if (auto* request = dynamic_cast<const ThreadSafeRepaintMessage*>(&message))
        if (request->text == repaintText)
            repaintOwner();
}

bool QMThreadSafeRepainter::servicePendingRepaint()
{
    if (!pending.exchange(false, std::memory_order_acq_rel))
        return false;
    QMSharedTimer::noteActivity();
    repaintOwner();
    return true;
}

void QMThreadSafeRepainter::repaintOwner()
{
    if (auto* component = dynamic_cast<juce::Component*>(this))
        component->repaint();
}
