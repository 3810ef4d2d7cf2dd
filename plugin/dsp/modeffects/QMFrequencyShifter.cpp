/*
 * Shifts a signal's frequencies by multiplying its in-phase and quadrature parts with a rotating
 * phasor. A sample passes through the feedback mix, the soft clip, the band limits and the Hilbert
 * network, in that order, and the shifted result is stored as the next sample's feedback. Stereo
 * draws one phasor for both channels, so they stay in phase with each other; mono uses the left
 * network alone.
 */
#include "dsp/modeffects/QMFrequencyShifter.h"

#include "dsp/filters/FilterMath.h"
#include "dsp/shapers/QMWaveshaperCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float networkFrequencies[12] = {
    0.000122755097f, 0.000932380965f, 0.00379500003f, 0.015223844f,  0.0610966682f, 0.271584272f,
    0.000425986393f, 0.00189357146f,  0.00759942178f, 0.0304854084f, 0.124078706f,  0.942214787f,
};

constexpr float lowestCutoff = 20.0f;
// The band limits stay this fraction of the rate below it: a cutoff at
// Nyquist itself leaves the biquad without damping.
constexpr double nyquistMargin = 0.4999;

// First-order all-pass with one state, changing phase but not level. With coefficient 0.5 and zero
// state, an input of 1 then 0 gives 0.5 then 0.75.
float stage(QMHilbertNetwork::Stage& s, float x)
{
    const float w = filtermath::flush(x - s.coefficient * s.state);
    const float y = s.coefficient * w + s.state;
    s.state = w;
    return y;
}
} // namespace

QMFrequencyShifter::QMFrequencyShifter()
{
    initHilbertNetwork(leftNetwork);
    initHilbertNetwork(rightNetwork);
}

void QMFrequencyShifter::initHilbertNetwork(QMHilbertNetwork& network)
{
    constexpr double pi = std::numbers::pi;
    for (size_t i = 0; i < network.stages.size(); ++i)
    {
        auto& s = network.stages[i];
        s.frequency = networkFrequencies[i];
        // The clamp keeps the coefficient's size below 1, which the recursion needs to stay
        // stable. A frequency of 0.25 gives 0; the last table entry, about 0.942, is held at 0.499
        // and gives about 0.994.
        s.coefficient = float(std::tan(pi * std::clamp(double(s.frequency), 0.0, 0.499) - pi / 4.0));
        s.state = 0.0f;
    }
}

std::complex<float> QMFrequencyShifter::processHilbert(QMHilbertNetwork& network, float x)
{
    // Stages 5 to 0 and 11 to 6 form two parallel chains fed with the same x. The sign on b
    // decides which sideband survives the product with the phasor.
    float a = x;
    for (int i = 5; i >= 0; --i)
        a = stage(network.stages[size_t(i)], a);
    float b = x;
    for (int i = 11; i >= 6; --i)
        b = stage(network.stages[size_t(i)], b);
    return {a, -b};
}

void QMFrequencyShifter::reset()
{
    bandLimits.reset();
}

void QMFrequencyShifter::clear()
{
    oscillator.reset();
    for (auto* network : {&leftNetwork, &rightNetwork})
        for (auto& s : network->stages)
            s.state = 0.0f;
    bandLimits.clear();
    bandLimits.lowPass.biquad.zeroStereo();
    bandLimits.highPass.biquad.zeroStereo();
}

void QMFrequencyShifter::setDomain(gam::Domain& d)
{
    oscillator.domain(d);
    bandLimits.setDomain(d);
}

void QMFrequencyShifter::updateBandLimits()
{
    const double rate = oscillator.spu();
    const float ceiling = float(rate * nyquistMargin);
    const float n = float(rate / 2.0);
    const float s = oscillator.freq();
    // At a rate of 48000, a shift of +1000 Hz gives a low-pass at 23000 and a high-pass at 20; a
    // shift of -1000 gives 23995.2, the ceiling, and 1020.
    bandLimits.lowPass.cutoffSmoother.setTarget(std::clamp(n - s, lowestCutoff, ceiling));
    bandLimits.highPass.cutoffSmoother.setTarget(std::clamp(lowestCutoff - s, lowestCutoff, ceiling));
}

std::complex<float> QMFrequencyShifter::nextPhasor()
{
    lastPhasor = oscillator();
    // Repeated rotation lets the phasor's length creep; pull it back to the amplitude.
    const float a = oscillator.amp();
    // The guard avoids dividing by a zero amplitude. At amplitude 1, a squared length of 1.02 is
    // scaled by 0.99 and becomes about 0.9997.
    if (std::fabs(a) > 1.0e-6f)
        oscillator.val *= 1.5f - 0.5f * std::norm(oscillator.val) / (a * a);
    return lastPhasor;
}

StereoFrame QMFrequencyShifter::processStereo(StereoFrame in)
{
    updateBandLimits();
    StereoFrame x = feedbackStereo(in);
    x = {QMWaveshaperCurve::shapeParabolic(x.left), QMWaveshaperCurve::shapeParabolic(x.right)};
    x = bandLimits.processStereo(x);
    const std::complex<float> l = processHilbert(leftNetwork, x.left);
    const std::complex<float> r = processHilbert(rightNetwork, x.right);
    lastInPhaseLeft = l.real();
    lastQuadratureLeft = l.imag();
    lastInPhaseRight = r.real();
    lastQuadratureRight = r.imag();
    const std::complex<float> p = nextPhasor();
    feedbackFrame = {filtermath::flush(p.real() * l.real() - p.imag() * l.imag()),
                     filtermath::flush(p.real() * r.real() - p.imag() * r.imag())};
    return feedbackFrame;
}

float QMFrequencyShifter::processMono(float x)
{
    updateBandLimits();
    const float v = bandLimits.processMono(QMWaveshaperCurve::shapeParabolic(feedbackMono(x)));
    const std::complex<float> h = processHilbert(leftNetwork, v);
    lastInPhaseLeft = h.real();
    lastQuadratureLeft = h.imag();
    const std::complex<float> p = nextPhasor();
    feedbackFrame.left = filtermath::flush(p.real() * h.real() - p.imag() * h.imag());
    return feedbackFrame.left;
}
