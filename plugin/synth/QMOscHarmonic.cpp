/*
 * Mixes a summed series of partials with a band-limited saw and waveshapes the mix. Each series
 * sample passes through a parabolic curve first, the smoothed BLEND weight then moves it towards
 * the saw, and the Vesk shaper comes last. Tuning, falloff and shaping amount change only in the
 * pitch updates, whereas BLEND is read on every sample. The stereo update builds on the mono one.
 */
#include "synth/QMOscHarmonic.h"

#include "dsp/shapers/QMWaveshaperCurve.h"

#include "gam/FastTrig.h"

QMOscHarmonic::QMOscHarmonic()
{
    controlLabels = {"TUNE", "P RATIO", "A RATIO", "BLEND", "SHAPE"};
    controlHelp[1] = "Sets the frequency offset between each sine wave in the series. Also affects the "
                     "frequency of the secondary saw.";
    controlHelp[2] = "Sets the amplitude falloff between each sine wave in the series.";
    controlHelp[3] = "Crossfade between an anti-aliased saw waveform and the harmonic oscillator.";
    controlHelp[4] = "Sets the amount of Vesk waveshaping that occurs after the BLEND stage.";
    centredControls[2] = true;
    modeDescription = "This harmonic oscillator is actually a set of eight sine waves used to create richer "
                      "timbres. The sine waves modified using frequency and amplitude ratios from a primary "
                      "sine wave set to the base frequency. To add more depth, the harmonic oscillator can "
                      "be blended with an anti-aliased saw and sent through a Vesk waveshaper.";
}

float QMOscHarmonic::tick()
{
    const float h = QMWaveshaperCurve::shapeParabolic(series());
    const float s = harmonicSaw(sawIntegration);
    blendFade.position.setTarget(param2);
    const float w = blendFade.position.getNextValue();
    // A weight of 0 leaves the series alone and a weight of 1 leaves the saw alone.
    return shaper.shape(h + (s - h) * w);
}

StereoFrame QMOscHarmonic::tickStereo()
{
    const float hLeft = QMWaveshaperCurve::shapeParabolic(series());
    const float hRight = QMWaveshaperCurve::shapeParabolic(stereoSeries());
    blendFade.position.setTarget(param2);
    const float sRight = stereoSaw(sawIntegration);
    const float sLeft = harmonicSaw(sawIntegration);
    // One step per sample gives both channels the same weight.
    const float w = blendFade.position.getNextValue();
    blendFade.lastOutput = {hLeft + (sLeft - hLeft) * w, hRight + (sRight - hRight) * w};
    return shaper.processStereo(blendFade.lastOutput.left, blendFade.lastOutput.right);
}

void QMOscHarmonic::setPhase(float p)
{
    // The series and the saws take radians, so p = 0.25 becomes pi / 2.
    const float radians = 2.0f * gam::kPi * p;
    series.phase(radians);
    stereoSeries.phase(radians);
    harmonicSaw.phase(radians);
    stereoSaw.phase(radians);
    series.harmonics(harmonicCount);
    stereoSeries.harmonics(harmonicCount);
}

void QMOscHarmonic::updatePitch()
{
    const float f = applyDrift();
    const float r = subRatio;
    harmonicSaw.freq(f * r);
    // Must follow freq, because the number of harmonics that fit below the Nyquist limit depends
    // on the frequency.
    harmonicSaw.harmonicsMax();
    series.freq(f);
    series.freqRatio(r);
    // Each partial has this fraction of the previous one's amplitude. A RATIO 0.5 gives 0.2, so
    // the partials run 1, 0.2, 0.04; the 0.8 ceiling keeps them falling even at full setting.
    series.ampRatio(param1 * param1 * 0.8f);
    shaper.setAmount(param3 * param3 * 0.7f);
}

void QMOscHarmonic::updatePitchStereo()
{
    // Must run first, since the falloff copied below is the one it has just set.
    updatePitch();
    const float f = frequency;
    stereoSaw.freq(f);
    stereoSaw.harmonicsMax();
    stereoSeries.freq(f * subRatio);
    // A ratio of 1 spaces the partials by their own base frequency: a base of 200 Hz gives 200,
    // 400, 600 Hz and so on.
    stereoSeries.freqRatio(1.0f);
    stereoSeries.ampRatio(series.ampRatio());
}

void QMOscHarmonic::clear()
{
    // Drops what the saws' integration has accumulated, without touching their phases.
    harmonicSaw.zero();
    stereoSaw.zero();
    blendFade.clear();
}

void QMOscHarmonic::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    series.domain(d);
    stereoSeries.domain(d);
    harmonicSaw.domain(d);
    stereoSaw.domain(d);
    blendFade.setDomain(d);
}
