/*
 * Follows the level of an input chosen by the derived class and turns it into a modulation value.
 * Each tick steps the follower, converts its decibel reading to a linear factor and scales it by
 * AMP. The SMOOTH time reaches the follower through refreshParameters, which a knob movement
 * requests through the manager's queue.
 */
#include "modulation/modulators/LevelFollowerModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMMixParameters.h"

#include <cmath>

namespace
{
constexpr float iconStroke = 4.5f;
constexpr float iconResponseSteps = 50.0f;
constexpr int iconRiseStart = 20;
constexpr int iconRiseEnd = 50;
constexpr float iconBase = 80.0f;
constexpr float iconSwing = 60.0f;

// NaN, infinite and negative times become 0, so a bad modulated value does not reach the
// follower's time.
float finiteTime(float seconds)
{
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}
} // namespace

LevelFollowerModulator::LevelFollowerModulator(ModulationManager& m, ModulationComponent* f,
                                               const char* smoothHelp)
    : Modulator(m, f)
{
    removeMonoPolyButton();
    // The processor may have no domain yet; the follower then keeps its present one until
    // setDomain is called.
    if (auto* domain = m.getProcessor().hostDomain.get())
        setDomain(*domain);
    smoothSlider = ModulatorPanelKit::makeKnob(
        "SMOOTH", new QMParameterPercent("SMOOTH", smoothDefault, "SMOOTH"), this, m, smoothHelp);
}

LevelFollowerModulator::~LevelFollowerModulator()
{
    smoothSlider.reset();
}

void LevelFollowerModulator::setDomain(gam::Domain& domain)
{
    follower.setDomain(domain);
}

float LevelFollowerModulator::getNextValue(QMVoiceRecord& input)
{
    const float x = followedInput(input);
    // A non-finite sample counts as silence, since a smoother that builds on its previous value
    // could carry a NaN into later ticks.
    const float db = follower.stepTo(std::isfinite(x) ? x : 0.0f);
    // A level of -20 dB is a factor of 0.1, which the scale of 10 lifts to exactly AMP. Louder
    // input goes beyond AMP: 0 dB gives 10 x AMP.
    value = outputScale * amplitudeSlider->getParameter()->getModulatedValue() * std::pow(10.0f, db / 20.0f);
    return value;
}

void LevelFollowerModulator::refreshParameters()
{
    // The follower steps once in 8 samples, so a SMOOTH of 0.2 s is passed on as 0.025 s.
    follower.setTime(finiteTime(smoothSlider->getParameter()->getModulatedValue()) / ticksPerSample);
}

void LevelFollowerModulator::resetPhase()
{
    // The fresh state in place: a new follower would attach to its domain under a lock.
    follower.target = 0.0f;
    follower.current = 0.0f;
    follower.levelDb.store(-120.0f, std::memory_order_relaxed);
    follower.setTime(finiteTime(smoothSlider->getParameter()->getModulatedValue()));
}

void LevelFollowerModulator::refreshFromKnob(void* modulator, std::int32_t) noexcept
{
    static_cast<LevelFollowerModulator*>(modulator)->refreshParameters();
}

void LevelFollowerModulator::sliderValueChanged(juce::Slider*)
{
    // The follower is stepped on the audio thread, so the knob callback does not touch it but
    // posts a request. A request holds a plain function and a pointer, hence the static function
    // that casts back to the object.
    getManager().postRequest(QMRequest{&LevelFollowerModulator::refreshFromKnob, this, 0}, this);
}

juce::Image LevelFollowerModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    QMInterpolator response;
    response.setTimeInSamples(iconResponseSteps);
    juce::Path path;
    for (int x = 0; x < iconSize; ++x)
    {
        // The curve is the smoother's answer to a pulse from x = 20 to 49, so it shows a slowed
        // rise and fall.
        const float v = response.stepTo(x >= iconRiseStart && x < iconRiseEnd ? 1.0f : 0.0f);
        // Image y grows downwards: level 0 is drawn at 80 and level 1 at 20.
        const float y = iconBase - iconSwing * v;
        if (x == 0)
            path.startNewSubPath(0.0f, y);
        else
            path.lineTo((float)x, y);
    }
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(iconStroke));
    return image;
}
