/*
 * Multiplies the signal by a smoothed low-frequency wave between 0 and 1. For each sample or frame
 * the LFO's phase is turned into a gain target by waveValue, and the smoother's next value scales
 * the input. updateParameters sets the rate, phase offset, smoothing time and wave.
 */
#include "effects/types/TremoloEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameterComboBox.h"

#include "gam/Phase32.h"

#include <cmath>

namespace
{
// 2^32, one full turn of the 32-bit phase.
constexpr double cycle = 4294967296.0;
} // namespace

TremoloEffect::TremoloEffect(EffectRow* r, EffectComponent* f) : BaseModulationEffect(r, f, true, false)
{
    setRateLowMaximum(rateLowMaximum);
    setSliderDefault(*rate, rateStart);
    startOnRange(synced);
    range->setTooltip("RANGE: Sets the frequency range of the internal LFO.");
    wave->setTooltip("Wave: Sets the shape of the tremolo's LFO.");
    phase =
        makeSlider("PHASE", makePercent("Phase", 0.0f, 0.0f, 1.0f),
                   "Phase: Sets the initial phase value of the internal LFO. When restarting your project's "
                   "playback, the LFO will reset to this phase.");
    finishPanel();

    id = "tremolo";
    category = 6;
    displayName = "Tremolo";
    helpText =
        "Tremolo: This is a very simple effect that is created by periodically modulating the amplitude of "
        "a signal.";
    updateParameters();
}

TremoloEffect::~TremoloEffect() = default;

float TremoloEffect::waveValue(int w, std::uint32_t q) noexcept
{
    // 2 + 2p for the phase p in [0, 1), from the top 23 bits.
    const float f = gam::toFloat2To4(q);
    // Triangle, sine and square start a cycle at 1, saw at 0. The sine is a cubic, not a call to
    // sin: a quarter of the way through, f is 2.5, u is -0.5 and the result is 2 * 0.25 = 0.5;
    // halfway through it is 0.
    switch (w)
    {
    case triangle:
        return std::fabs(3.0f - f);
    case saw:
        return (f - 2.0f) * 0.5f;
    case square:
        return (q >> 31) == 0 ? 1.0f : 0.0f;
    case sine:
    default:
    {
        const float u = f - 3.0f;
        return (3.0f - 2.0f * std::fabs(u)) * u * u;
    }
    }
}

void TremoloEffect::updateParameters()
{
    Effect::updateParameters();
    applyRangeMode();
    const float hz = getRateHz();
    lfo.freq(hz);
    const float p = phase->getParameter()->getModulatedValue();
    // Only the difference is added, so the LFO keeps its place: going from 0.25 to 0.5 advances it
    // by 2^30 steps.
    if (p != appliedPhase)
    {
        // Moving PHASE shifts the running LFO by the same share of a cycle.
        lfo.phaseI(lfo.phaseI() + gam::round32(double(p - appliedPhase) * cycle));
        appliedPhase = p;
    }
    // Both branches give 10 ms at 10 Hz, so the time doesn't jump there; 20 Hz gives 5 ms. Rates
    // of 10 Hz or less, zero included, never reach the division.
    gain.setTime(hz > fastRate ? cycleShareOfSmoothing / hz : smoothSeconds);
    const float w = wave->getParameter()->getModulatedValue();
    // The range test precedes the cast, so a negative, too large or NaN value becomes sine instead
    // of an invalid conversion.
    waveItem = w >= 0.0f && w <= (float)square ? (int)w : sine;
}

void TremoloEffect::reset()
{
    Effect::reset();
    gain.reset();
    clear();
}

void TremoloEffect::clear()
{
    lfo.phase(double(appliedPhase));
}

void TremoloEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    lfo.domain(domain);
    gain.setDomain(domain);
}

StereoFrame TremoloEffect::processStereoFrame(StereoFrame input)
{
    // The LFO steps once per frame and both channels share the gain; a second call would double
    // the rate.
    gain.setTarget(getLfoValue());
    const float g = gain.getNextValue();
    return {g * input.left, g * input.right};
}

float TremoloEffect::processMonoSample(float input)
{
    gain.setTarget(getLfoValue());
    return gain.getNextValue() * input;
}
