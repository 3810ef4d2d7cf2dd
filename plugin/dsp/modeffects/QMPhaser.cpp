/*
 * Sweeps two all-pass chains with triangle LFOs and returns their output in either polarity. A
 * sample mixes in the previous feedback, removes DC, moves the chains to the new sweep positions
 * and only then runs them. The right LFO is placed from the left one whenever a phase setting
 * changes.
 */
#include "dsp/modeffects/QMPhaser.h"

#include "dsp/filters/FilterMath.h"
#include "gam/Phase32.h"

#include <algorithm>
#include <cmath>

namespace
{
std::uint32_t cyclesToPhase(double cycles)
{
    return gam::round32(cycles * 4294967296.0);
}

// A triangle between c + d and c.
float sweep(std::uint32_t phase, float d, float c)
{
    // With d 0.3 and c 0.5, a cycle starts at 0.8, reaches 0.5 halfway and climbs back.
    return std::fabs(3.0f - gam::toFloat2To4(phase)) * d + c;
}
} // namespace

QMPhaser::QMPhaser(int maximumStages) : leftChain(maximumStages), rightChain(maximumStages)
{
}

void QMPhaser::reset()
{
    depth.reset();
    invertFader.reset();
}

void QMPhaser::alignRight()
{
    // Computed from the left phase, not by adding a change, so rounding errors cannot pile up
    // between the two.
    rightOscillator.phaseI(leftOscillator.phaseI() + cyclesToPhase(double(stereoPhase)));
}

void QMPhaser::clear()
{
    leftChain.clear();
    rightChain.clear();
    leftOscillator.phase(double(phase));
    alignRight();
}

void QMPhaser::setDomain(gam::Domain& d)
{
    leftOscillator.domain(d);
    rightOscillator.domain(d);
    leftChain.setDomain(d);
    rightChain.setDomain(d);
    depth.setDomain(d);
    dcFilter.setDomain(d);
    invertFader.setDomain(d);
}

void QMPhaser::setPhase(float cycles)
{
    if (cycles == phase)
        return;
    leftOscillator.phaseI(leftOscillator.phaseI() + cyclesToPhase(double(cycles - phase)));
    phase = cycles;
    alignRight();
}

void QMPhaser::setStereoPhase(float cycles)
{
    if (cycles == stereoPhase)
        return;
    stereoPhase = cycles;
    alignRight();
}

void QMPhaser::updateLfos()
{
    const float d = depth.getNextValue();
    float c = centre;
    // Keeps the top of the sweep at 1: centre 0.9 with depth 0.3 becomes 0.7, sweeping from 0.7 to
    // 1.
    if (c + d >= 1.0f)
        c = 1.0f - d;
    effectiveCentre = c;
    leftSweep = sweep(leftOscillator.nextPhaseI(), d, c);
    rightSweep = sweep(rightOscillator.nextPhaseI(), d, c);
}

StereoFrame QMPhaser::processStereo(StereoFrame in)
{
    const StereoFrame x = dcFilter.processStereo(feedbackStereo(in));
    updateLfos();
    MultiStageHervaneAllPass::setSweepPositions(leftChain, rightChain, leftSweep, rightSweep);
    const StereoFrame y = MultiStage1PAllPassBase::processPair(leftChain, rightChain, x);
    const float yL = y.left;
    const float yR = y.right;
    // The clamp bounds what the next sample feeds back, however loud the chain gets.
    feedbackFrame = {std::clamp(leftChain.secondToLastOutput(), -1.0f, 1.0f),
                     std::clamp(rightChain.secondToLastOutput(), -1.0f, 1.0f)};
    // Fading between y and -y lets a polarity change glide instead of jump.
    const StereoFrame out = invertFader.mixStereo({yL, yR}, {-yL, -yR});
    return {filtermath::flush(out.left), filtermath::flush(out.right)};
}

float QMPhaser::processMono(float x)
{
    updateLfos();
    leftChain.setSweepPosition(leftSweep);
    const float y = leftChain.process(dcFilter.processMono(feedbackMono(x)));
    feedbackFrame.left = std::clamp(leftChain.secondToLastOutput(), -1.0f, 1.0f);
    return filtermath::flush(invertFader.mix(y, -y));
}
