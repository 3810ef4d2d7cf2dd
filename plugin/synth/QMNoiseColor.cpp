/*
 * Turns white and blocky noise into a coloured signal. When the sample reducer says a step is due,
 * a new blended value is drawn and held; the filters still run on every sample, after the hold.
 * The parameters reach the reducer's rate and the filters' cutoffs and switches only through
 * updatePitch, since the tick methods read just the blend amount directly.
 */
#include "synth/QMNoiseColor.h"

#include <algorithm>
#include <cmath>

QMNoiseColor::QMNoiseColor()
{
    controlLabels = {"--", "--", "DIGITAL", "S.RATE", "CUTOFF"};
    controlHelp[0] = "Noise mode. Frequency is not used.";
    controlHelp[1] = "Noise mode. Frequency is not used.";
    controlHelp[2] = "Blends between white noise and blocky noise.";
    controlHelp[3] = "Changes the sampling rate on the noise generators.";
    controlHelp[4] = "Applies low- or high-pass filtering to the noise. At 50%, no filtering is applied.";
    centredControls[3] = true;
    supportsUnison = false;
    modeDescription = "This mode provides an extremely traditional noise source. The frequency controls are "
                      "not used, and the unison features are disabled in this mode.";
}

float QMNoiseColor::draw(NoiseSource& source) const
{
    const float w = source.white();
    const float b = source.blocky();
    return w + (b - w) * param1;
}

float QMNoiseColor::tick()
{
    if (sampleReducer.advance())
        heldMono = draw(noiseLeft);
    return noiseFilters.processMono(heldMono);
}

StereoFrame QMNoiseColor::tickStereo()
{
    // One advance decides for both channels, so left and right change on the same sample.
    if (sampleReducer.advance())
        heldStereo = {draw(noiseLeft), draw(noiseRight)};
    return noiseFilters.processStereo(heldStereo);
}

void QMNoiseColor::setPhase(float)
{
    noiseFilters.clear();
}

void QMNoiseColor::clear()
{
    // Only the held values and the reducer are reset here; the filters are cleared by setPhase.
    heldMono = 0.0f;
    heldStereo = {};
    sampleReducer.clear();
}

void QMNoiseColor::updateFilters()
{
    auto& lowPass = noiseFilters.lowPass;
    auto& highPass = noiseFilters.highPass;
    const float c = param3;
    if (std::fabs(c - 0.5f) < 0.001f)
    {
        lowPass.enableFader.switchTo(0.0f);
        highPass.enableFader.switchTo(0.0f);
    }
    else if (c < 0.5f)
    {
        // The cube gives finer control at low frequencies: c = 0.25 gives x = 0.5 and a cutoff of
        // 2517.5 Hz. The unused high-pass is parked at 20 Hz, where its own range begins just past
        // the centre.
        const float x = 2.0f * c;
        lowPass.enableFader.switchTo(1.0f);
        lowPass.cutoffSmoother.setValue(x * x * x * 19980.0f + 20.0f);
        highPass.enableFader.switchTo(0.0f);
        highPass.cutoffSmoother.setValue(20.0f);
    }
    else
    {
        // Mirrors the branch above: c = 0.75 gives x = 0.5 and a high-pass cutoff of 267.5 Hz.
        const float x = (c - 0.5f) * 2.0f;
        lowPass.enableFader.switchTo(0.0f);
        lowPass.cutoffSmoother.setValue(20000.0f);
        highPass.enableFader.switchTo(1.0f);
        highPass.cutoffSmoother.setValue(x * x * x * 1980.0f + 20.0f);
    }
}

void QMNoiseColor::updatePitch()
{
    updateFilters();
    const double p = static_cast<double>(param2);
    sampleReducer.rateSmoother.setTarget(static_cast<float>(std::max(p * p * 0.9 + 0.1, 0.01)));
}

void QMNoiseColor::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    noiseFilters.setDomain(d);
}
