#pragma once

#include "gui/controls/QMParamControl.h"

class PinComponent;

// A slider bound to a parameter's normalised value. The editor writes through sendValueToParameter inside
// the drag's gesture and moves it back by polling refreshFromParameter.
class QMSlider : public juce::Slider, public QMParamControl
{
public:
    // Parameter moves up to this size leave the slider where it is.
    static constexpr double refreshThreshold = 0.001;
    // Proportion of the slider's length per wheel unit, and the finer factor with ctrl.
    static constexpr double wheelStep = 0.15;
    static constexpr double fineWheelFactor = 0.1;
    // Below this width the padlock sits closer to the centre line.
    static constexpr int narrowWidth = 20;
    static constexpr int lockOffsetBelowCentre = 12;
    static constexpr int narrowLockOffsetBelowCentre = 2;

    explicit QMSlider(const juce::String& name = {});
    ~QMSlider() override;

    // Writes the slider value; host-notified when the parameter is automatable, never in a gesture here.
    void sendValueToParameter();
    virtual void refreshFromParameter();

    // Adds the parameter's pin as a child, keeping whether it is shown.
    void addCompanion(PinComponent* pin);
    PinComponent* getCompanion() const noexcept { return companion; }

    // Repaints what the modulation overlay covers: a rotary dial's rows, or the whole slider.
    void repaintModulation();

    void setDisplayFlag(bool shouldShow);
    bool getDisplayFlag() const noexcept { return displayFlag; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    PinComponent* companion = nullptr;
    bool displayFlag = false;
    int lockIndicatorX = -1;
    int lockIndicatorY = -1;

protected:
    // Whether the user holds a mouse button on the slider itself; a refresh then leaves the value alone.
    virtual bool isHeldByMouse() const { return isMouseButtonDown(false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMSlider)
};
