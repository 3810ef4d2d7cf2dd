#pragma once

#include "dsp/filters/QMEqualizer3.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMMSEncoderUnswitched.h"
#include "dsp/pitch/QMPitchShifter.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Delay.h"

#include <cstdint>

// Stereo image core: one width value (0..1, 0.5 neutral for most modes)
// drives eight algorithms that widen, narrow, tilt or rotate the frame.
// The owner writes mode, width and monoPreview directly; mono input has no
// form here and is passed through by the owner.
class QMStereoWidener : public QMTolmarListener
{
public:
    enum Mode
    {
        msWidener = 0,
        lrEq = 1,
        msEq = 2,
        polarity = 3,
        microDelayLeft = 4,
        microDelayRight = 5,
        rotation = 6,
        microPitch = 7
    };

    QMStereoWidener();

    void reset() override;
    void setDomain(gam::Domain& d) override;

    // Modes outside 0..7 run mode 0.
    StereoFrame processStereo(StereoFrame in);

    // Seeds the pitch shifters' window draws (tests only).
    void seed(std::uint32_t s);

    int mode = msWidener;
    float width = 0.0f;
    bool monoPreview = false;
    gam::Delay<float> microDelay{0.1, 0.0};
    QMMSEncoderUnswitched msEncoder;
    QMInterpolator delaySmoother{0.01f, 0.0f};
    QMInterpolator rotationSmoother{0.1f, 0.0f};
    QMInterpolator polaritySmoother{0.01f, 0.0f};
    QMPitchShifter pitchUp{1.0f};
    QMPitchShifter pitchDown{1.0f};
    QMEqualizer3 eqA;
    QMEqualizer3 eqB;

private:
    StereoFrame process(StereoFrame in);
    void updateEqGains();
    float delayed(float x);
};
