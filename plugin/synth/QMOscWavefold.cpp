/*
 * Renders an oscillator whose two sines are mixed, offset and driven through std::sin, which bends
 * peaks back once the gain pushes them past a quarter turn. updatePitch() turns controls into
 * generator frequencies and smoother targets, and the tick functions then advance generators and
 * smoothers frame by frame. The blend target is set inside the ticks instead, so it responds
 * between pitch updates.
 */
#include "synth/QMOscWavefold.h"

#include <cmath>

namespace
{
// FOLD spans a gain of 1 to 2^3.2.
constexpr float foldOctaves = 3.2f;
// BIAS spans +-0.1.
constexpr float biasRange = 0.2f;
} // namespace

QMOscWavefold::QMOscWavefold()
{
    controlLabels = {"SINE 1", "SINE 2", "FOLD", "BIAS", "BLEND"};
    controlHelp[0] = "Sets the frequency of the first sine wave.";
    controlHelp[1] = "Sets the frequency of the second sine wave.";
    controlHelp[2] = "Sets the intensity of wavefolding applied to the oscillator mix.";
    controlHelp[3] = "Add DC bias to the wavefolder, changing the shape of the waveforms produced.";
    controlHelp[4] = "Set the blend of the two oscillators.";
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "In this mode, two sine wave oscillators are sent through a wavefolder, a type of "
                      "foldover distortion used frequently in modern modular synthesizers.";
    // A gain of 0 would silence the output, so folding starts from 1, the gain that a control at 0
    // gives.
    foldSmoother.jumpTo(1.0f);
}

float QMOscWavefold::tick()
{
    const float a = sine1();
    const float b = sine2();
    blendFade.position.setTarget(param3);
    const float w = blendFade.position.getNextValue();
    const float mix = a + (b - a) * w;
    const float u = mix + biasSmoother.getNextValue();
    const float g = foldSmoother.getNextValue();
    return std::sin(g * u);
}

StereoFrame QMOscWavefold::tickStereo()
{
    const float a = sine1();
    const float b = sine2();
    // The blend smoother advances once per channel.
    blendFade.position.setTarget(param3);
    const float w1 = blendFade.position.getNextValue();
    const float uLeft = a + (b - a) * w1 + biasSmoother.getNextValue();
    blendFade.position.setTarget(param3);
    const float w2 = blendFade.position.getNextValue();
    // At a blend weight of 0.25 the left holds 0.75a + 0.25b and this side 0.25a + 0.75b. The bias
    // is read through current because a second getNextValue() would advance its ramp twice per
    // frame.
    const float uRight = b + (a - b) * w2 - biasSmoother.current;
    const float g = foldSmoother.getNextValue();
    return {std::sin(g * uLeft), std::sin(g * uRight)};
}

void QMOscWavefold::setPhase(float p)
{
    sine1.phase(2.0f * p);
    sine2.phase(2.0f * p);
}

void QMOscWavefold::updatePitch()
{
    // Exponential, so equal turns multiply the gain equally: 0 gives 1, 0.5 about 3.03 and 1 about
    // 9.19.
    foldSmoother.setTarget(std::pow(2.0f, param1 * foldOctaves));
    const float f = applyDrift();
    sine1.freq(f);
    sine2.freq(f * subRatio);
    biasSmoother.setTarget((param2 - 0.5f) * biasRange);
}

void QMOscWavefold::clear()
{
    biasSmoother.jumpTo(0.0f);
    foldSmoother.jumpTo(1.0f);
    blendFade.clear();
}

void QMOscWavefold::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    sine1.domain(d);
    sine2.domain(d);
    blendFade.setDomain(d);
}
