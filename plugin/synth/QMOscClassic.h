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

    // Inline so a caller that knows the kind can run it without a virtual call. A group whose crossfade
    // weight is exactly 0 this sample is skipped (see skipUnheard), and the blend's and SUB shape's ends
    // take their input as it is.
    float tick() override
    {
        const float a = fadeStep(shapeFade, param1);
        const float b = fadeStep(subShapeFade, param3);
        const float c = fadeStep(blendFade, param2);
        float main = 0.0f;
        if (!skipUnheard || c != 1.0f)
        {
            const float s = mainSine();
            const float t = mainTriangle.tri();
            main = s + (t - s) * a;
        }
        else
        {
            mainSine.nextPhase();
            mainTriangle.phaseI(mainTriangle.phaseI() + mainTriangle.incI());
        }
        const float saw = tickOrSkip(subSaw, c != 0.0f && b != 1.0f);
        const float square = tickOrSkip(subSquare, c != 0.0f && b != 0.0f);
        if (!skipUnheard)
        {
            const float sub = saw + (square - saw) * b;
            return main + (sub - main) * c;
        }
        const float sub = b == 0.0f ? saw : (b == 1.0f ? square : saw + (square - saw) * b);
        return c == 1.0f ? sub : (c == 0.0f ? main : main + (sub - main) * c);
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
    // Mono ticks skip the generators a weight of exactly 0 leaves unheard: the main pair while the blend
    // is 1, the SUB pair while it is 0, the square while SAW SQR is 0 and the saw while it is 1. The
    // stateless main pair only advances its phases; the SUB generators resume as QMBuzzBase::resume says.
    // Off: every generator ticks and every mix is computed in full.
    bool skipUnheard = true;

private:
    template <class Generator> float tickOrSkip(Generator& g, bool heard)
    {
        if (heard || !skipUnheard || !g.canSkip())
        {
            g.resumeForTick();
            return g.tick();
        }
        g.skipSample();
        return 0.0f;
    }

    static float fadeStep(QMInterpolatedCrossfader& fade, float target)
    {
        fade.position.setTarget(target);
        return fade.position.getNextValue();
    }
};
