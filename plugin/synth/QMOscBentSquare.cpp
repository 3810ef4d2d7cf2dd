/*
 * Combines two pulse waves by sign and lowers the sample rate of the result. Each tick steps the
 * 32-bit phases, compares them with the pulse widths and sends the combined sign through a
 * crusher; stereo adds two plain squares and uses a crusher per channel. Frequencies, widths and
 * crush rates are set in the pitch update, so updatePitchStereo must run before stereo ticks can
 * follow a change.
 */
#include "synth/QMOscBentSquare.h"

#include "synth/CombiningOperators.h"

#include "gam/Phase32.h"

#include <algorithm>

namespace
{
std::uint32_t advance(gam::LFO<>& g)
{
    g.nextPhaseI();
    return g.phaseI();
}

std::uint32_t cyclesToPhase(float cycles)
{
    // A full cycle spans the 32-bit range, so 0.25 cycles becomes 1073741824.
    return gam::round32(static_cast<double>(cycles) * 4294967296.0);
}
} // namespace

QMOscBentSquare::QMOscBentSquare()
{
    controlLabels = {"TUNE", "SUB", "S.RATE", "PW", "PW SUB"};
    controlHelp[2] = "Sample crush the oscillators. Does not affect the frequency of the oscillators.";
    controlHelp[3] = "Changes the pulse width of the main oscillator.";
    controlHelp[4] = "Changes the pulse width of the SUB oscillator.";
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "In this mode, two aliasing square waves are XORed together and run through a "
                      "samplecrusher. In stereo mode, the oscillators are doubled but the pulse width "
                      "controls are reversed between the sets.";
    subPulse.phaseI(subPhaseOffset);
}

float QMOscBentSquare::pulse(std::uint32_t phase, std::uint32_t width)
{
    // The unsigned subtraction wraps while the phase is below the width. With a width of half a
    // cycle, a phase of 0.25 gives 1.75 - 1.25 = 0.5, and a phase of 0.75 gives 1.25 - 1.75 =
    // -0.5.
    return gam::toFloat1To2(phase - width) - gam::toFloat1To2(phase);
}

float QMOscBentSquare::square(std::uint32_t phase)
{
    // The top bit of the phase marks the second half of the cycle, and as a signed number it makes
    // the value negative.
    return static_cast<std::int32_t>(phase) < 0 ? -1.0f : 1.0f;
}

float QMOscBentSquare::tick()
{
    const float main = pulse(advance(mainPulse), mainPulse.modI());
    const float sub = pulse(advance(subPulse), subPulse.modI());
    return monoCrusher.processMono(combine::signXor(main, -sub));
}

StereoFrame QMOscBentSquare::tickStereo()
{
    const float main = pulse(advance(mainPulse), mainPulse.modI());
    const float sub = pulse(advance(subPulse), subPulse.modI());
    const float subSquare = square(advance(stereoSubPulse));
    const float mainSquare = square(advance(stereoMainPulse));
    return {leftCrusher.processMono(combine::signXor(main, subSquare)),
            rightCrusher.processMono(combine::signXor(mainSquare, -sub))};
}

void QMOscBentSquare::setPhase(float p)
{
    mainPulse.phaseI(cyclesToPhase(p));
    // Keeps the SUB's lead inside one cycle: p = 0.95 gives 1.05, which wraps to 0.05.
    float q = p + 0.1f;
    if (q > 1.0f)
        q -= 1.0f;
    subPulse.phaseI(cyclesToPhase(q));
}

float QMOscBentSquare::crushRate() const
{
    // The square gives finer steps at low rates: param1 = 0.5 gives 0.2875, and 1 gives the full
    // rate of 1.
    return std::max(param1 * param1 * 0.95f + 0.05f, 0.01f);
}

void QMOscBentSquare::updatePitch()
{
    const float f = applyDrift();
    mainPulse.freq(f);
    subPulse.freq(f * subRatio);
    // The LFO's modifier field stores the pulse width, which the tick methods read back through
    // modI().
    mainPulse.modI(cyclesToPhase(param2));
    subPulse.modI(cyclesToPhase(param3));
    monoCrusher.rateSmoother.setTarget(crushRate());
}

void QMOscBentSquare::updatePitchStereo()
{
    updatePitch();
    // Reuses the frequency that updatePitch has just stored; another applyDrift call would step
    // the drift twice and detune the channels.
    stereoMainPulse.freq(frequency);
    stereoSubPulse.freq(frequency * subRatio);
    stereoMainPulse.modI(mainPulse.modI());
    stereoSubPulse.modI(subPulse.modI());
    leftCrusher.rateSmoother.setTarget(crushRate());
    rightCrusher.rateSmoother.setTarget(crushRate());
}

void QMOscBentSquare::clear()
{
    for (auto* crusher : {&monoCrusher, &leftCrusher, &rightCrusher})
        crusher->clear();
}

void QMOscBentSquare::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    mainPulse.domain(d);
    subPulse.domain(d);
    stereoSubPulse.domain(d);
    stereoMainPulse.domain(d);
}
