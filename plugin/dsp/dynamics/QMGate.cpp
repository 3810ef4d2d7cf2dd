/*
 * Opens or closes a gain according to a metered detector level, and applies it to the input
 * together with the input and output gains before the look-ahead lines. Each process call first
 * steps the gains, closedLevel and the flip fade, then calls gateStep once, which uses those fresh
 * values. The open flag carries the decision from one sample to the next: it selects which
 * threshold applies, while holdCounter delays closing. Times are stored in seconds and turned into
 * poles and a sample count again when the domain changes.
 */
#include "dsp/dynamics/QMGate.h"

#include "dsp/dynamics/LinkedLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float gainSeconds = 0.0022675737f; // 100 samples at 44.1 kHz
constexpr double alwaysOpenBelow = -80.0;
} // namespace

QMGate::QMGate(double attackSeconds, double releaseSeconds)
    : attackTime(attackSeconds), releaseTime(releaseSeconds), lnOnePercent(std::log(0.01))
{
    attackCoefficient = coefficientFor(attackTime);
    releaseCoefficient = coefficientFor(releaseTime);
    updateClosingThreshold();
}

double QMGate::coefficientFor(double seconds) const
{
    return std::exp(lnOnePercent / (seconds * spu()));
}

void QMGate::updateClosingThreshold()
{
    const double g = std::fabs(hysteresisGain);
    // The floor keeps log10 away from zero; a gain of 0, the initial value, counts as -120 dB. The
    // sign of h is dropped below, so 6 and -6 dB act alike: a threshold of -40 closes at -46, and
    // one of -78 is held at -80.
    const double h = g <= 1.0e-6 ? -120.0 : 20.0 * std::log10(g);
    closingThreshold = std::max(threshold - std::fabs(h), alwaysOpenBelow);
}

void QMGate::updateHoldLimit()
{
    // The negated test below also sends NaN to 0. The upper bound stops one short of the int
    // maximum because HoldCounter::advance counts up to limit + 1, which must not overflow.
    const float samples = float(holdTime * spu());
    // Out-of-range holds saturate instead of wrapping.
    if (!(samples > 0.0f))
        holdCounter.limit = 0;
    else if (samples >= float(std::numeric_limits<int>::max() - 1))
        holdCounter.limit = std::numeric_limits<int>::max() - 1;
    else
        holdCounter.limit = int(samples);
}

void QMGate::onDomainChange(double)
{
    gateGain.setTime(gainSeconds);
    closedLevel.setTime(gainSeconds);
    attackCoefficient = coefficientFor(attackTime);
    releaseCoefficient = coefficientFor(releaseTime);
    updateHoldLimit();
}

void QMGate::reset()
{
    inputGain.reset();
    outputGain.reset();
    gateGain.reset();
    closedLevel.reset();
    lookahead.reset();
    levelMeter.reset();
    flipFade.reset();
}

void QMGate::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    gateGain.setDomain(d);
    closedLevel.setDomain(d);
    levelMeter.setDomain(d);
    lookahead.setDomain(d);
    flipFade.setDomain(d);
}

void QMGate::setThreshold(double dB)
{
    threshold = dB;
    updateClosingThreshold();
}

void QMGate::setHysteresis(float dB)
{
    hysteresisGain = std::pow(10.0f, dB / 20.0f);
    updateClosingThreshold();
}

void QMGate::setAttack(double seconds)
{
    attackTime = seconds;
    attackCoefficient = coefficientFor(seconds);
}

void QMGate::setRelease(double seconds)
{
    releaseTime = seconds;
    releaseCoefficient = coefficientFor(seconds);
}

void QMGate::setHold(double seconds)
{
    holdTime = seconds;
    updateHoldLimit();
}

void QMGate::setReduction(float amount)
{
    // Only the target is set; the closing gate follows closedLevel.current, so a new depth glides
    // in.
    closedLevel.setTarget(1.0f - amount);
}

void QMGate::setFlip(bool flipped)
{
    if (flipped == flip)
        return;
    flip = flipped;
    flipFade.position.setTarget(flipped ? 1.0f : 0.0f);
}

void QMGate::setLookahead(double seconds, bool wholeSamples)
{
    lookahead.setDelay(seconds, wholeSamples);
}

int QMGate::getLatencySamples() const
{
    return lookahead.getLatencySamples();
}

float QMGate::gateStep(float scaledDetector, float flipPosition)
{
    // Read before the step below, so the returned gain is the one the previous sample left.
    const float g = gateGain.current;
    const float level = levelMeter.stepTo(scaledDetector);
    const float t = float(open ? closingThreshold : threshold);
    if (level < t && threshold > alwaysOpenBelow)
    {
        // While the hold runs, gateGain is not stepped and stays where it is. A limit of 0 lets
        // the first sample below the threshold start the release; a limit of 441 lets 441 pass
        // first.
        if (holdCounter.advance())
        {
            open = false;
            gateGain.stepWithCoefficient(closedLevel.current, float(releaseCoefficient));
        }
    }
    else
    {
        // One sample at or above the threshold restarts the whole hold.
        holdCounter.count = 0;
        gateGain.stepWithCoefficient(1.0f, float(attackCoefficient));
        open = true;
    }
    // Blends g with its complement: position 0 gives g, position 1 gives 1 - g, so a gate gain of
    // 0.9 becomes 0.1 when flipped.
    return flipPosition * (1.0f - 2.0f * g) + g;
}

StereoFrame QMGate::processStereo(StereoFrame in, StereoFrame detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    closedLevel.step();
    const float f = flipFade.position.getNextValue();
    const float g = gateStep(linkedLevel(detector) * gi, f);
    return lookahead.processStereo({in.left * gi * g * go, in.right * gi * g * go});
}

float QMGate::processMono(float in, float detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    closedLevel.step();
    const float f = flipFade.position.getNextValue();
    const float g = gateStep(detector * gi, f);
    return lookahead.processMono(in * gi * g * go);
}

StereoFrame QMGate::delayDryStereo(StereoFrame in)
{
    return lookahead.delayDryStereo(in);
}

float QMGate::delayDryMono(float in)
{
    return lookahead.delayDryMono(in);
}
