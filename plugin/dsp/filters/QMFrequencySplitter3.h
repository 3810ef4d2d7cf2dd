#pragma once

#include "dsp/filters/CrossoverSections.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Three-band crossover whose bands sum to an all-pass of the input: the low
// band passes an all-pass at the upper crossover so its phase matches.
class QMFrequencySplitter3 : public QMTolmarListener
{
public:
    // Mode 0 is first-order (12 dB/octave), 1 to 3 are 24, 48 and 72 dB/octave.
    QMFrequencySplitter3(float lowHz, float highHz, int mode);

    // Smoothers jump; the section states keep their tails.
    void reset() override;
    // Zeroes the sections' states (clear keeps them).
    void clearSections();
    void setDomain(gam::Domain& d) override;

    void setCrossoverFrequencies(float lowHz, float highHz);
    // Linear gains.
    void setBandGains(float low, float mid, float high);

    // x is replaced by low + mid + high, which is also returned.
    float processMono(float& x, float& low, float& mid, float& high);
    StereoFrame processStereo(StereoFrame& frame, StereoFrame& low, StereoFrame& mid, StereoFrame& high);

    QMInterpolator lowCrossoverSmoother;
    QMInterpolator highCrossoverSmoother;
    QMInterpolator lowGain{100.0f / 44100.0f, 1.0f};
    QMInterpolator midGain{100.0f / 44100.0f, 1.0f};
    QMInterpolator highGain{100.0f / 44100.0f, 1.0f};
    int mode = 1;

private:
    struct Bands
    {
        float low, mid, high;
    };
    void updateDesigns();
    Bands split(int channel, float x);

    crossover::KeptDesign lowKept, highKept;
    // At the low crossover: the input's low and high parts. At the high
    // crossover: the low part's all-pass pair and the high part's split.
    crossover::Chain inputLow, inputHigh, lowLow, lowHigh, upperHigh, upperLow;
};
