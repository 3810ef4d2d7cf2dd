/*
 * Builds the panel of a plate reverb and maps its knobs to the core's coefficients. A static
 * function without side effects derives the decay and the four diffusion amounts, which depend on
 * one another; bandwidth, damping and modulation go to the core more directly. An update also
 * looks up the expected wet peak from DECAY and ends by pushing the pre-delay.
 */
#include "effects/types/DattorroVerbEffect.h"

#include "effects/types/RandomRange.h"
#include "effects/types/WetPeakTable.h"
#include "processor/parameters/QMParameterCalvexModSpeed.h"

#include <cmath>

namespace
{
// The largest wet output over full-scale noise, a sweep and tones at these decay values, the most any tail
// and diffusion setting reached (the other controls at their defaults).
constexpr std::array<float, 5> wetPeakDecays{0.3f, 0.5f, 0.7f, 0.8f, 0.9f};
// Entries pair by index with the decays above, so a decay of 0.8 goes with a peak of 10.29.
// Changing how the plate settings are derived makes these measurements stale.
constexpr std::array<float, 5> wetPeaks{5.07f, 6.35f, 8.65f, 10.29f, 12.2f};

// A MODDEPTH of 0.5 sweeps by 50 samples.
constexpr float depthSamplesPerUnit = 100.0f;
} // namespace

DattorroVerbEffect::DattorroVerbEffect(EffectRow* r, EffectComponent* f) : ReverbCoreEffect(r, f)
{
    makePreDelaySlider();
    bandwidth =
        makeSlider("BANDWIDTH", percentParameter("Bandwidth", 0.999f, 0.5f, 1.0f),
                   "Bandwidth: Applies low-pass filtering to the input. At 100%, the signal is untouched. "
                   "At 0%, the signal is entirely filtered out.");
    damping = makeSlider("DAMPING", percentParameter("Damping", 0.5f, 0.3f, 0.8f),
                         "Damping: Sets the amount of low-pass filtering that occurs in the internal delay "
                         "buffers. Higher Damping values will create a darker sound.");
    decay = makeSlider("DECAY", percentParameter("Decay", 0.8f, 0.3f, 0.9f),
                       "Decay: Sets the overall length of the reverb.");
    auto* rate = new QMParameterCalvexModSpeed();
    rate->randomMaximum = 0.4f;
    modRate =
        makeSlider("MODRATE", rate, "Mod Rate: Sets how rapidly the internal delay lines are modulated.");
    modDepth = makeSlider("MODDEPTH", percentParameter("ModDepth", 0.0f, 0.0f, 0.5f),
                          "Mod Depth: Sets the intensity of modulation for the internal delay lines.");
    diffuse =
        makeSlider("DIFFUSE", percentParameter("Diffuse", 0.76f, 0.4f, 0.95f),
                   "Diffuse: Sets the amount of crosstalk that happens between each section of the reverb.");
    tail = makeSlider("TAIL", percentParameter("Tail", 0.707f, 0.5f, 0.9f),
                      "Tail: Sets the amplitude of later echoes.");
    finishReverb(
        "calvex", "Calvex Reverb",
        "Calvex Reverb: The algorithm of our first reverb plug-in, Calvex: an emulation of a classic "
        "blue-box hardware reverb whose controls and ranges reach experimental extremes. Try it for "
        "bright shimmer effects and noisy science-fiction modulation bursts.");
}

DattorroVerbEffect::~DattorroVerbEffect() = default;

DattorroVerbEffect::PlateSettings DattorroVerbEffect::plateSettings(float decayValue, float rateX,
                                                                    float depthX, float diffuseValue,
                                                                    float tailValue)
{
    PlateSettings s{};
    // With DECAY within 0..1 the result stays at or below 0.975, so the tail dies away. The
    // default 0.8 gives about 0.825, and modulation takes off up to 0.02 for rate and 0.02 for
    // depth, leaving about 0.785 with both at full. The fourth power makes depth matter mostly
    // near the top: half depth takes off only 0.00125.
    s.decay =
        0.975f * std::pow(decayValue, 0.75f) - 0.02f * (rateX * rateX + depthX * depthX * depthX * depthX);
    s.inputDiffusion1 = 0.99f * diffuseValue;
    // The second amount sits 0.125 away from the first, towards the middle, which keeps it within
    // 0.125..0.865 for DIFFUSE in 0..1. The default 0.76 gives 0.752 and 0.627.
    s.inputDiffusion2 = s.inputDiffusion1 < 0.5f ? s.inputDiffusion1 + 0.125f : s.inputDiffusion1 - 0.125f;
    // Needs the decay computed above. The floor of 0.25 meets the sum at a decay of 0.1, so there
    // is no jump there, and from 0.35 upwards the cap of 0.5 holds.
    s.decayDiffusion2 = s.decay < 0.1f ? 0.25f : std::fmin(s.decay + 0.15f, 0.5f);
    s.decayDiffusion1 = 0.7f * tailValue;
    return s;
}

void DattorroVerbEffect::updateParameters()
{
    Effect::updateParameters();
    const float decayValue = decay->getParameter()->getModulatedValue();
    // Looked up by the knob value, not by the derived decay, because the table was measured
    // against the knob.
    setWetPeak(wetPeakAt(wetPeakDecays, wetPeaks, decayValue));
    // Rate and depth enter as 0..1 positions here, while the modulation call further down takes
    // their scaled values; the two must not be swapped.
    const auto s = plateSettings(decayValue, modRate->getParameter()->getModulatedNormalisedValue(),
                                 modDepth->getParameter()->getModulatedNormalisedValue(),
                                 diffuse->getParameter()->getModulatedValue(),
                                 tail->getParameter()->getModulatedValue());
    const float bw = bandwidth->getParameter()->getModulatedValue();
    // Squared, so the knob closes the filter faster: 0.5 gives 0.25.
    core.setInputBandwidth(bw * bw);
    core.setDamping(damping->getParameter()->getModulatedValue());
    core.setDecay(s.decay);
    core.setDiffusion(s.inputDiffusion1, s.inputDiffusion2, s.decayDiffusion1, s.decayDiffusion2);
    core.setModulation(modRate->getParameter()->getModulatedValue(),
                       modDepth->getParameter()->getModulatedValue() * depthSamplesPerUnit);
    pushPreDelay();
}
