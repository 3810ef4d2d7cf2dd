#include "gui/QMThreadSafeRepainter.h"

QMThreadSafeRepainter::QMThreadSafeRepainter()
{
    poller.startTimer(pollIntervalMs);
}

QMThreadSafeRepainter::~QMThreadSafeRepainter()
{
    poller.stopTimer();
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
        repaintOwner();
}

void QMThreadSafeRepainter::repaintOwner()
{
    if (auto* component = dynamic_cast<juce::Component*>(this))
        component->repaint();
}
