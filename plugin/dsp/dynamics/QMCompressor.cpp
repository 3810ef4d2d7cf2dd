/*
 * Measures a detector in dB, works out how far the input has to be turned down, and multiplies
 * that gain in. Both process calls step the input and output gains once and hand over to
 * compressStereo or compressMono. There the meter's reading goes through computeGainReduction and
 * smoothGainReduction into gainReduction, whose smoothed dB value becomes a linear factor on the
 * frame before the look-ahead lines. Attack and release poles and the knee edges are derived
 * values, kept in step by the setters and onDomainChange.
 */
#include "dsp/dynamics/QMCompressor.h"

#include "dsp/dynamics/LinkedLevel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float reductionSeconds = 0.0022675737f; // 100 samples at 44.1 kHz
} // namespace

QMCompressor::QMCompressor(double attackSeconds, double releaseSeconds)
    : lnOnePercent(std::log(0.01)), attackTime(attackSeconds), releaseTime(releaseSeconds)
{
    attackCoefficient = coefficientFor(attackTime);
    releaseCoefficient = coefficientFor(releaseTime);
    updateKnee(threshold);
}

double QMCompressor::coefficientFor(double seconds) const
{
    // This pole raised to the power seconds * spu() gives 0.01, so 1 % of a step is left after
    // that time. For 0.01 s at 44.1 kHz that is 441 samples and a pole of about 0.9896.
    return std::exp(lnOnePercent / (seconds * spu()));
}

void QMCompressor::onDomainChange(double)
{
    gainReduction.setTime(reductionSeconds);
    // The poles are per sample, so the stored times must be converted again at the new rate.
    attackCoefficient = coefficientFor(attackTime);
    releaseCoefficient = coefficientFor(releaseTime);
}

void QMCompressor::reset()
{
    inputGain.reset();
    outputGain.reset();
    gainReduction.reset();
    levelMeter.reset();
    lookahead.reset();
}

void QMCompressor::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    gainReduction.setDomain(d);
    levelMeter.setDomain(d);
    lookahead.setDomain(d);
}

void QMCompressor::setAttack(double seconds)
{
    attackTime = seconds;
    attackCoefficient = coefficientFor(seconds);
}

void QMCompressor::setRelease(double seconds)
{
    releaseTime = seconds;
    releaseCoefficient = coefficientFor(seconds);
}

double QMCompressor::getThreshold()
{
    return threshold;
}

void QMCompressor::updateKnee(double effectiveThreshold)
{
    halfKnee = knee / 2.0;
    doubleKnee = 2.0 * knee;
    kneeLow = effectiveThreshold - knee / 2.0;
    kneeHigh = effectiveThreshold + knee / 2.0;
    kneeThreshold = effectiveThreshold;
}

void QMCompressor::setThreshold(double dB)
{
    threshold = dB;
    const double t = getThreshold();
    if (t != kneeThreshold)
        updateKnee(t);
}

void QMCompressor::setKnee(double dB)
{
    knee = dB;
    // Rebuilt without comparing, because kneeThreshold records only the threshold and would not
    // reveal a changed width.
    updateKnee(getThreshold());
}

void QMCompressor::setRatio(double r)
{
    ratio = std::max(1.0, r);
}

void QMCompressor::setLookahead(double seconds, bool wholeSamples)
{
    lookahead.setDelay(seconds, wholeSamples);
}

int QMCompressor::getLatencySamples() const
{
    return lookahead.getLatencySamples();
}

void QMCompressor::computeGainReduction(float levelDb)
{
    const double t = getThreshold();
    const double refreshed = getThreshold();
    // getThreshold is virtual, so an override's value can move without setThreshold being called;
    // the knee edges follow it here.
    if (refreshed != kneeThreshold)
        updateKnee(refreshed);

    const double x = levelDb;
    const double w = knee;
    double reduction = 0.0;
    // Inside the knee the reduction grows with the square of the distance from kneeLow. With
    // threshold -20, knee 6 and ratio 4, a level of -20 gives 9 * -0.75 / 12 = -0.5625 dB, and at
    // -17 both formulas give -2.25, so the curve has no jump. A knee of 0 fails the second test,
    // which keeps the division by w from being reached.
    if (x > kneeLow && w > x - kneeLow)
    {
        const double over = x - t + w / 2.0;
        reduction = over * over * (1.0 / ratio - 1.0) / (2.0 * w);
    }
    else if (x > kneeLow)
    {
        reduction = (x - t) / ratio + t - x;
    }
    smoothGainReduction(float(reduction));
}

void QMCompressor::smoothGainReduction(float reductionDb)
{
    // Reductions are zero or negative, so a target below the current value means more reduction
    // and takes the attack pole.
    const double pole = reductionDb < gainReduction.current ? attackCoefficient : releaseCoefficient;
    gainReduction.stepWithCoefficient(reductionDb, float(pole));
}

StereoFrame QMCompressor::compressStereo(StereoFrame in, float detector, float outGain)
{
    computeGainReduction(levelMeter.stepTo(detector));
    const float g = std::pow(10.0f, gainReduction.current / 20.0f);
    return lookahead.processStereo({in.left * g * outGain, in.right * g * outGain});
}

float QMCompressor::compressMono(float in, float detector, float outGain)
{
    computeGainReduction(levelMeter.stepTo(detector));
    const float g = std::pow(10.0f, gainReduction.current / 20.0f);
    return lookahead.processMono(in * g * outGain);
}

StereoFrame QMCompressor::processStereo(StereoFrame in, StereoFrame detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    return compressStereo({in.left * gi, in.right * gi}, linkedLevel(detector) * gi, go);
}

float QMCompressor::processMono(float in, float detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    return compressMono(in * gi, detector * gi, go);
}

StereoFrame QMCompressor::delayDryStereo(StereoFrame in)
{
    return lookahead.delayDryStereo(in);
}

float QMCompressor::delayDryMono(float in)
{
    return lookahead.delayDryMono(in);
}
