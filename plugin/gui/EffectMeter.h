#pragma once

#include "gui/QMThreadSafeRepainter.h"
#include "gui/QMSharedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>

class QMMeterAmplitude;

// An effect's output fader that also meters the effect's output: bars with peak-hold lines for the left
// (and right) level, and for dynamics effects an auxiliary level, threshold lines and a marker band.
class EffectMeter : public QMThreadSafeRepainter, public QMSharedTimer, public juce::Slider
{
public:
    static constexpr int timerIntervalMs = 30;
    static constexpr double unityValue = 0.8;
    static constexpr float lowestDb = -71.0f;
    static constexpr float highestDb = 9.0f;
    static constexpr double scaleExponent = 1.86970769664;

    EffectMeter(QMMeterAmplitude* leftMeter, QMMeterAmplitude* rightMeter);
    ~EffectMeter() override;

    // The display position (0 at the bottom, 1 at the top) of a level in dB.
    static float pos(float db);

    void setShowBothChannels(bool shouldShow);

    void paint(juce::Graphics& g) override;
    void timerCallback() override;
    // The meter polls only while it is on screen.
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    bool showBothChannels = false;
    float thresholdPos = 0.0f, thresholdPos2 = 0.0f;
    float currentA = 0.0f, currentB = 0.0f, currentC = 0.0f;
    float peakA = 0.0f, peakB = 0.0f, peakC = 0.0f;
    int holdA = 0, holdB = 0, holdC = 0;
    QMMeterAmplitude* meterA = nullptr;
    QMMeterAmplitude* meterB = nullptr;
    QMMeterAmplitude* meterC = nullptr;
    int holdTicks = 73;
    float decayPerTick = 0.00545f;
    float markerLevel = 0.0f, markerSpan = 0.0f;
    float thresholdLevel = 0.0f, thresholdSpan = 0.0f;
    bool markerAlternate = false;
    // Milliseconds, for the timer periods that pass between two callbacks; tests give their own.
    std::function<double()> clock = []
    {
        return juce::Time::getMillisecondCounterHiRes();
    };

private:
    void updatePolling();
    // The timer periods a callback stands for: those passed since the last one, at least one.
    int periodsDue();
    // One level's step: the current position, and its peak held, then falling, for `periods` periods.
    void follow(const QMMeterAmplitude* meter, float& current, float& peak, int& hold, int periods) const;
    int yFor(float p) const;
    // The marker band's top and height, as shares of the height from the top; no height when not drawn.
    std::pair<float, float> markerBand() const;
    // What a paint draws from the levels and from the band and lines that dynamics effects set.
    std::array<float, 11> drawnState() const;

    double lastCallbackMs = -1.0;
    double owedMs = 0.0;
    // The state last asked to be drawn: the effects change the band and lines between callbacks.
    std::array<float, 11> askedState{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectMeter)
};
