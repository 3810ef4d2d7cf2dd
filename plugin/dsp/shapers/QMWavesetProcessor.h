#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/shapers/QMWavesetDistortion.h"
#include "dsp/utilities/StereoFrame.h"

// Stereo holder of two waveset cores sharing one smoothed gain.
class QMWavesetProcessor : public QMTolmarListener
{
public:
    QMWavesetProcessor() = default;

    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Moves the shared gain one smoothing step toward value; the owner calls
    // it once per parameter pass, so the gain glides at that pace.
    void setGain(float value);
    StereoFrame processStereo(StereoFrame in);
    // Runs the left core.
    float processMono(float in);

    QMWavesetDistortion left;
    QMWavesetDistortion right;
    QMInterpolator gainSmoother{0.01f, 0.0f};
};
