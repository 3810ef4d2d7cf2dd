#pragma once

#include "gui/controls/QMLamp.h"

class QMParameter;

// The padlock of a parameter-bound control: white while the parameter is locked, grey while only the loaded
// state locks it. It never takes mouse clicks.
class QMLockIndicator : public QMLamp
{
public:
    static constexpr juce::uint32 defaultStateLockedColour = 0xff808080;
    // The size every control gives it.
    static constexpr int controlSize = 10;

    QMLockIndicator();
    ~QMLockIndicator() override;

    void setColours(juce::Colour lockedColour, juce::Colour stateLockedColour);
    // Shows the parameter's two lock flags when they changed since the last look.
    void refresh();
    // The right-click action of every control: locks an unlocked lockable parameter, else unlocks it; a
    // state lock is always dropped.
    void toggleLock();
    void paint(juce::Graphics& g) override;
    void resized() override {}

    QMParameter* parameter = nullptr;
    bool shownStateLock = false;

private:
    const juce::Drawable* iconFor(bool stateLock);

    juce::Colour lockedIconColour;
    juce::Colour stateLockedIconColour;
    std::unique_ptr<juce::Drawable> lockedIcon;
    std::unique_ptr<juce::Drawable> stateLockedIcon;
};
