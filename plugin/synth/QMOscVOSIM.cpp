/*
 * Multiplies two blended sines by a falling ramp and squares the product. Each tick steps the
 * envelope first, restarts the partials if a new cycle began, then runs partial 2 before partial
 * 1, whose frequency depends on it. updatePitch therefore sets only the envelope and partial 2;
 * partial 1 is retuned on every sample.
 */
#include "synth/QMOscVOSIM.h"

#include "gam/Phase32.h"

#include <algorithm>
#include <cmath>

QMOscVOSIM::QMOscVOSIM()
{
    controlLabels = {"TUNE", "PARTIAL 1", "PARTIAL 2", "BLEND", "PARTIAL FM"};
    controlHelp[0] =
        "Sets the frequency of the sawtooth envelope, which is the most dominantly heard frequency.";
    controlHelp[1] = "Sets the frequency of the first internal sine oscillator.";
    controlHelp[2] = "Sets the frequency of the second internal sine oscillator.";
    controlHelp[3] = "Crossfade between the two partials.";
    controlHelp[4] = "Sets the depth of frequency modulation between the two partials.";
    centredControls[1] = true;
    centredControls[2] = true;
    modeDescription = "This mode implements VOSIM synthesis, a type of granular synthesis used for creating "
                      "vocal tones. Two high-frequency sine waves are enveloped by a lower frequency saw "
                      "wave, to which they are additionally phase-locked.";
}

float QMOscVOSIM::stepEnvelope(bool& wrapped)
{
    constexpr std::uint32_t topBit = 0x80000000u;
    // a is the phase before the step and next the one after. A wrap shows as the top bit going
    // from set to clear, for example 0xF0000000 to 0x08000000.
    const std::uint32_t a = envelope.nextPhaseI();
    const std::uint32_t next = envelope.phaseI();
    // A phase of 0 counts as just wrapped, so a cycle started by setPhase(0) restarts the partials too.
    wrapped = ((a - 1u) & topBit) != 0 && (next & topBit) == 0;
    // The level falls as the phase rises: a quarter of the way through the cycle it is 0.75.
    return 1.0f - gam::unitPhase(a);
}

float QMOscVOSIM::modulatedFrequency(float m, float g, float lowest) const
{
    const float depth = 2.0f * param3 * param3;
    // With m = 800, param3 = 0.5 and g = 1 the depth is 0.5 and the result 1200 Hz. At full depth
    // g = -1 gives -800, which folds back to 800 rather than going negative.
    return std::clamp(std::fabs(m + depth * g * m), lowest, highestFrequency);
}

float QMOscVOSIM::tick()
{
    bool wrapped = false;
    const float e = stepEnvelope(wrapped);
    // The restart comes before either partial is read, so the first sample of a cycle already
    // starts from phase 0.
    if (wrapped)
    {
        partial1.phase(0.0f);
        partial2.phase(0.0f);
    }
    const float g = partial2();
    const float m = 4.0f * subRatio * frequency;
    partial1.freq(modulatedFrequency(m, g, lowestFrequency));
    const float u = partial1();
    blendFade.position.setTarget(param2);
    const float w = blendFade.position.getNextValue();
    const float y = (u + (g - u) * w) * e;
    // Squaring makes the output non-negative and steepens the decay: an envelope of 0.5 leaves
    // 0.25 of the level.
    return y * y;
}

StereoFrame QMOscVOSIM::tickStereo()
{
    bool wrapped = false;
    const float e = stepEnvelope(wrapped);
    if (wrapped)
    {
        partial1.phase(0.0f);
        stereoPartial1.phase(0.0f);
        partial2.phase(0.0f);
    }
    const float g = partial2();
    const float m = 4.0f * subRatio * frequency;
    // Unlike the mono tick, the lower limit is 0, so strong modulation can bring a partial to a
    // standstill.
    partial1.freq(modulatedFrequency(m, g, 0.0f));
    // The negated g mirrors the shift: where the left partial rises from 800 to 1200 Hz, the right
    // one falls to 400.
    stereoPartial1.freq(modulatedFrequency(m, -g, 0.0f));
    const float uLeft = partial1();
    const float uRight = stereoPartial1();
    // The blend smoother advances once per channel.
    blendFade.position.setTarget(param2);
    const float wLeft = blendFade.position.getNextValue();
    blendFade.position.setTarget(param2);
    const float wRight = blendFade.position.getNextValue();
    const float left = (uLeft + (g - uLeft) * wLeft) * e;
    const float right = (uRight + (g - uRight) * wRight) * e;
    return {left * left, right * right};
}

void QMOscVOSIM::setPhase(float p)
{
    partial1.phase(2.0f * p);
    stereoPartial1.phase(2.0f * p);
    partial2.phase(2.0f * p);
    // The envelope counts a whole cycle as 2^32, so p = 0.25 becomes 1073741824.
    envelope.phaseI(gam::round32(static_cast<double>(p) * 4294967296.0));
}

void QMOscVOSIM::updatePitch()
{
    const float f = applyDrift();
    envelope.freq(f * 0.5f);
    const float c = 2.0f * param1 - 1.0f;
    // param1 moves partial 2 an octave either way around 4 f: at f = 100, values of 0, 0.5 and 1
    // give 200, 400 and 800 Hz. The two slopes meet at c = 0, so there is no jump in the middle.
    partial2.freq(f * 4.0f * (c < 0.0f ? 1.0f + 0.5f * c : 1.0f + c));
}

void QMOscVOSIM::clear()
{
    blendFade.clear();
}

void QMOscVOSIM::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    envelope.domain(d);
    partial1.domain(d);
    stereoPartial1.domain(d);
    partial2.domain(d);
    blendFade.setDomain(d);
}
