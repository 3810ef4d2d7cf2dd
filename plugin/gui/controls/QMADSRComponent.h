#pragma once

#include "gam/ADSR.h"
#include "gui/QMSharedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ModulationManager;
class QMParameter;

// The envelope editor of the ADSR panels: draws the shape the seven envelope parameters describe (with
// their modulation), scaled so attack, decay and release fill the width, and edits them by six handles.
// The parameters are the model; the component keeps only a drawing copy of the envelope.
class QMADSRComponent : public juce::Component, private QMSharedTimer
{
public:
    enum Link
    {
        attack = 0,
        attackCurve,
        decay,
        decayCurve,
        sustain,
        release,
        releaseCurve,
        numLinks
    };

    enum Handle
    {
        noHandle = -1,
        attackPoint = 0,
        decayPoint,
        releasePoint,
        attackCurveHandle,
        decayCurveHandle,
        releaseCurveHandle,
        numHandles
    };

    static constexpr int timerMs = 30;
    static constexpr int defaultCurveResolution = 100;
    static constexpr float cornerSize = 5.0f;
    static constexpr float inset = 3.0f;
    static constexpr float gridStep = 0.125f;
    static constexpr float curveThickness = 2.0f;
    static constexpr float handleDiameter = 8.0f;
    static constexpr float grabRadius = 6.0f;
    static constexpr float totalFontHeight = 10.0f;
    static constexpr int totalBoxWidth = 30;
    static constexpr int totalBoxHeight = 20;

    // Colour ids. The handle's is the slider fill id, which the frame sets to its own colour; the others
    // lie outside the ids that the frame and the looks hand down.
    static constexpr int handleColourId = 0x1001311;
    static constexpr int backgroundColourId = 0x2a00001;
    static constexpr int curveColourId = 0x2a00002;
    static constexpr int gridColourId = 0x2a00003;
    static constexpr juce::uint32 defaultBackground = 0xff393939;
    static constexpr juce::uint32 defaultHandle = 0xcc00ffff;
    static constexpr juce::uint32 defaultCurve = 0xffffffff;
    static constexpr juce::uint32 defaultGrid = 0x1affffff;

    explicit QMADSRComponent(ModulationManager& owner);
    ~QMADSRComponent() override;

    // The seven parameters, in Link order; any may be null (then it reads 0 and is not edited).
    void setParameters(const std::array<QMParameter*, numLinks>& links);
    QMParameter* getParameter(int link) const;

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    // Re-reads the values and repaints when one changed; true when it did (the timer's work).
    bool refreshValues();

    int curveResolution = defaultCurveResolution;
    juce::Colour handleColour{defaultHandle};

    Handle getGrabbedHandle() const noexcept { return grabbedHandle; }
    juce::Point<float> getHandlePosition(int handle) const;
    // The sum of attack, decay and release as drawn.
    float getTotalTime() const noexcept { return cache[1] + cache[2] + cache[3]; }

private:
    void timerCallback() override { refreshValues(); }
    float readModulated(int link) const;
    std::array<float, 8> readValues() const;
    void dragTo(juce::Point<float> position);
    void nudge(int link, float delta);

    ModulationManager& owner;
    std::array<QMParameter*, numLinks> parameters{};
    gam::ADSR<float> envelope;
    std::array<juce::Point<float>, numHandles> handles{};
    Handle grabbedHandle = noHandle;
    juce::Point<float> lastMouse;
    // curveResolution / rate, then Attack, Decay, Release, Sustain, Attack Curve, Decay Curve, Release Curve.
    std::array<float, 8> cache{};
    juce::Path curvePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMADSRComponent)
};
