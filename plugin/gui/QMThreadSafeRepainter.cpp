#include "gui/QMThreadSafeRepainter.h"

#include "gui/QMSharedTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Made by the first repainter and deleted with the last, on the message thread (or a thread holding it).
// It runs last in each tick of the shared timer, so what the tick's displays asked for is drawn in it.
struct SharedPoller : QMSharedTimer
{
    SharedPoller() { setRunsLast(true); }

    void timerCallback() override
    {
        // By index: a repaint runs no code here, but the list must not be walked by a stale iterator.
        for (size_t i = 0; i < members.size(); ++i)
            members[i]->servicePendingRepaint();
    }
    std::vector<QMThreadSafeRepainter*> members;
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

void QMThreadSafeRepainter::servicePendingRepaint()
{
    if (pending.exchange(false, std::memory_order_acq_rel))
    {
        QMSharedTimer::noteActivity();
        repaintOwner();
    }
}

void QMThreadSafeRepainter::repaintOwner()
{
    if (auto* component = dynamic_cast<juce::Component*>(this))
        component->repaint();
}
