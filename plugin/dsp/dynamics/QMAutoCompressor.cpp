/*
 * Compresses with a threshold that follows the programme level. Each frame steps the gains,
 * filters the gained detector, compresses, and only then moves the follower toward that detector,
 * so a threshold taken during the compression rests on earlier frames. The follower is shared
 * state: getThreshold() steps it too, so an extra call changes the result.
 */
#include "dsp/dynamics/QMAutoCompressor.h"

#include <cmath>

QMAutoCompressor::QMAutoCompressor(double attackSeconds, double releaseSeconds)
    : QMCompressorWithFilter(attackSeconds, releaseSeconds)
{
    setPeakDetection(false);
}

void QMAutoCompressor::onDomainChange(double ratio)
{
    QMCompressorWithFilter::onDomainChange(ratio);
    // The follower's poles belong to the rate as much as the attack and release.
    setPeakDetection(levelMeter.peakMode);
}

void QMAutoCompressor::reset()
{
    QMCompressorWithFilter::reset();
    levelFollower.reset();
}

void QMAutoCompressor::setDomain(gam::Domain& d)
{
    QMCompressorWithFilter::setDomain(d);
    levelFollower.setDomain(d);
}

void QMAutoCompressor::setPeakDetection(bool peak)
{
    levelMeter.peakMode = peak;
    const double rate = spu();
    // Applied 4 x rate times, this pole leaves exp(lnOnePercent) of the gap, which is what makes
    // it a 4 s fall at any rate.
    followerDownCoefficient = std::exp(lnOnePercent / (4.0 * rate));
    followerUpCoefficient = peak ? std::exp(lnOnePercent / rate) : followerDownCoefficient;
}

double QMAutoCompressor::getThreshold()
{
    if (!autoThreshold)
        return threshold;
    const float v = levelFollower.getNextValue();
    // The floor keeps log10 away from 0; 1e-6 is itself -120 dB, so the level does not jump there.
    const double level = std::fabs(v) <= 1.0e-6f ? -120.0 : 20.0 * std::log10(std::fabs(double(v)));
    // A level of -10 dB with the user threshold at -30 dB gives -10 - 0.15 x 20 = -13 dB.
    return level - 0.15 * (level - threshold);
}

void QMAutoCompressor::followDetector(float filteredDetector)
{
    const float d = std::fabs(filteredDetector);
    const float v = levelFollower.getNextValue();
    // In average mode both poles are equal, so the choice matters only with peak detection.
    const double pole = d >= v ? followerUpCoefficient : followerDownCoefficient;
    levelFollower.stepWithCoefficient(d, float(pole));
}

StereoFrame QMAutoCompressor::processStereo(StereoFrame in, StereoFrame detector)
{
    // One input gain step serves both channels and the detector, so raising the input also drives
    // the compression harder.
    const float gi = inputGain.step();
    const float go = outputGain.step();
    const float filtered = filterDetector(StereoFrame{detector.left * gi, detector.right * gi});
    const StereoFrame out = compressStereo({in.left * gi, in.right * gi}, filtered, go);
    followDetector(filtered);
    return out;
}

float QMAutoCompressor::processMono(float in, float detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    const float filtered = filterDetector(detector * gi);
    const float out = compressMono(in * gi, filtered, go);
    followDetector(filtered);
    return out;
}
