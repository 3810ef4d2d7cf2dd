#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/QMGamSaw.h"
#include "synth/QMGamSquare.h"
#include "synth/QMOscBase.h"

#include "gam/DWO.h"
#include "gam/Sine.h"

// The default kind: a main oscillator fading from sine to triangle, a SUB oscillator fading from saw to
// square, and a blend of the two; every generator always runs and every change moves through a smoother.
// In stereo a second set plays the right channel with the main and SUB tunings swapped.
class QMOscClassic : public QMOscBase
{
public:
    QMOscClassic();

    // Inline so a caller that knows the kind can run it without a virtual call.
    float tick() override
    {
        const float s = mainSine();
        const float t = mainTriangle.tri();
        const float a = fadeStep(shapeFade, param1);
        const float main = s + (t - s) * a;

        const float saw = subSaw.tick();
        const float square = subSquare.tick();
        const float b = fadeStep(subShapeFade, param3);
        const float sub = saw + (square - saw) * b;

        const float c = fadeStep(blendFade, param2);
        return main + (sub - main) * c;
    }
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override;
    void setDomain(gam::Domain& d) override;

    QMGamSaw subSaw;
    QMGamSaw stereoSaw;
    QMGamSquare subSquare;
    QMGamSquare stereoSquare;
    gam::Sine<> mainSine{440.0f, 0.0f};
    gam::Sine<> stereoSine{440.0f, 0.0f};
    gam::DWO<> mainTriangle{440.0f, 0.0};
    gam::DWO<> stereoTriangle{440.0f, 0.0};
    QMInterpolatedCrossfader shapeFade{0.01f, 0.0f};
    QMInterpolatedCrossfader subShapeFade{0.01f, 0.0f};
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};

private:
    static float fadeStep(QMInterpolatedCrossfader& fade, float target)
    {
        fade.position.setTarget(target);
        return fade.position.getNextValue();
    }
};
