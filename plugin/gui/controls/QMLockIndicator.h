#pragma once

#include "gui/controls/QMLamp.h"

class QMParameter;

// The padlock of a parameter-bound control: white while the parameter is locked, grey while only the loaded
// state locks it. It never takes mouse clicks.
class QMLockIndicator : public QMLamp
{
public:
    QMLockIndicator();
    ~QMLockIndicator() override;

    void setColours(juce::Colour lockedColour, juce::Colour stateLockedColour);
    void refresh();
    void toggleLock();
    void paint(juce::Graphics& g) override;
    void resized() override {}

    QMParameter* parameter = nullptr;
    bool shownStateLock = false;

private:
    std::unique_ptr<juce::Drawable> lockedIcon;
    std::unique_ptr<juce::Drawable> stateLockedIcon;
};
