#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Mix-in for components whose content changes on another thread. requestRepaint may be called from any
// thread, the audio thread included: it only raises an atomic flag, which a message-thread timer turns into
// one repaint of the component. A request whose component is gone has nothing left to reach. One member of
// the shared timer polls every repainter of the module, at the end of each tick.
class QMThreadSafeRepainter : public juce::MessageListener
{
public:
    // The message form of a request, for callers on the message side that post one.
    class ThreadSafeRepaintMessage : public juce::Message
    {
    public:
        explicit ThreadSafeRepaintMessage(const juce::String& messageText = repaintText) : text(messageText)
        {
        }
        juce::String text;
    };

    static constexpr const char* repaintText = "repaint";
    // How often the message thread looks at the pending flag: every tick of the shared timer.
    static constexpr int pollIntervalMs = 15;

    QMThreadSafeRepainter();
    ~QMThreadSafeRepainter() override;

    // Any thread; never allocates, locks or blocks.
    void requestRepaint() noexcept { pending.store(true, std::memory_order_release); }
    bool isRepaintPending() const noexcept { return pending.load(std::memory_order_acquire); }

    // Message thread: a "repaint" message repaints the component; anything else is ignored.
    void handleMessage(const juce::Message& message) override;

    // Message thread: turns a pending request into a repaint (which counts as activity for the shared
    // timer); true when there was one. The timer calls it; tests may too.
    bool servicePendingRepaint();

protected:
    // Message thread: what a served request repaints; the whole component unless a display knows better.
    virtual void repaintOwner();

private:
    std::atomic<bool> pending{false};

    JUCE_DECLARE_NON_COPYABLE(QMThreadSafeRepainter)
};
