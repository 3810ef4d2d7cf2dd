#pragma once

#include "gui/QMSteppedSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class ModulationManager;

// The Step Sequencer's 16 value bars. Drawing with the mouse sets a bar from the pointer's height (alt:
// 0.5), the wheel nudges it. Markers above the bars show the window's start and end and the current step;
// dots inside the bars show each sounding voice's step.
class QMMultiSlider : public juce::Component, public QMSteppedSequencer
{
public:
    static constexpr int defaultWidth = 145;
    static constexpr int defaultHeight = 80;
    static constexpr int barPitch = 9;
    static constexpr int barWidth = 8;
    static constexpr int firstBarX = 1;
    static constexpr int lastBarEnd = 144;
    static constexpr int defaultTopMargin = 12;
    static constexpr float markerSize = 3.0f;
    static constexpr float markerOffset = 2.5f;
    static constexpr float startMarkerY = 1.0f;
    static constexpr float endMarkerY = 5.0f;
    static constexpr float minimumWheelStep = 0.01f;
    static constexpr float outsideAlpha = 0.5f;
    static constexpr juce::uint32 centreLineColour = 0xff2f2f2f;
    static constexpr int barColourId = 0;
    static constexpr int currentColourId = 1;

    explicit QMMultiSlider(ModulationManager* owner);
    ~QMMultiSlider() override;

    std::array<std::atomic<float>, numSteps>& getValues() noexcept { return stepValues; }
    // The value at the mono playhead or a voice's (audio thread).
    float getValue() const noexcept { return valueAt(getCurrentStep()); }
    float getVoiceValue(int voice) const noexcept { return valueAt(getVoiceStep(voice)); }
    float valueAt(int step) const noexcept
    {
        return step >= 0 && step < numSteps ? stepValues[(size_t)step].load(std::memory_order_relaxed) : 0.0f;
    }
    void setBipolar(bool shouldBeBipolar);
    bool isBipolar() const noexcept { return bipolar.load(std::memory_order_relaxed); }
    void setVoiceDotsHidden(bool hidden);
    bool areVoiceDotsHidden() const noexcept { return voiceDotsHidden.load(std::memory_order_relaxed); }
    int getTopMargin() const noexcept { return topMargin; }
    int getBarHeight() const noexcept { return barHeight; }

    // The step under an x position: -1 for none (at or right of the last bar).
    static int stepAt(int x) noexcept;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void edit(const juce::MouseEvent& event);

    std::array<std::atomic<float>, numSteps> stepValues;
    std::atomic<bool> bipolar{true};
    std::atomic<bool> voiceDotsHidden{false};
    int topMargin = defaultTopMargin;
    int barHeight = defaultHeight - defaultTopMargin;
    juce::Time lastWheelTime;
    int lastWheeledStep = 0;
    ModulationManager* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMMultiSlider)
};
