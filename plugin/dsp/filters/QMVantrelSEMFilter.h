#pragma once

#include "dsp/filters/FilterMath.h"
#include "dsp/filters/QMVantrelBase.h"

// Two-pole state-variable filter with low-pass, band-pass, high-pass, notch
// and a low/high blend output.
class QMVantrelSEMFilter final : public QMVantrelBase
{
public:
    enum Mode
    {
        lowPassMode = 0,
        bandPassMode = 1,
        highPassMode = 2,
        notchMode = 3
        // any other value blends low-pass and high-pass by auxControl
    };

    QMVantrelSEMFilter();

    void reset() override;
    void clear() override;
    // q = (r - 1) 24.5 / 10 + 0.5, so 0.5 to 25.
    void setResonance(float r) override;
    void updateCoefficients() override
    {
        float fc = 0.0f;
        if (cutoffMoved(fc))
            computeCoefficients(fc);
    }
    float processMono(float x) override { return tick(x, z11, z12, nextDrive()); }
    StereoFrame processStereo(StereoFrame in) override
    {
        const float d = nextDrive();
        const float left = tick(in.left, z11L, z12L, d);
        const float right = tick(in.right, z11R, z12R, d);
        return {left, right};
    }

    double alpha0 = 1.0;
    double g = 1.0;
    double rho = 1.0;
    int mode = lowPassMode;
    float q = 0.5f;
    float lastQ = 0.5f;
    float z11 = 0.0f, z12 = 0.0f;
    float z11L = 0.0f, z12L = 0.0f;
    float z11R = 0.0f, z12R = 0.0f;

private:
    void computeCoefficients(float fc);

    float tick(float x, float& s1, float& s2, float drive)
    {
        x = applyDrive(x, drive);
        const double hp = (double(x) - rho * s1 - s2) * alpha0;
        const double bp = g * hp + s1;
        const double lp = g * bp + s2;
        // The band-pass state saturates: it bounds the resonance, which the three outputs carry alike at
        // the cutoff, where the state runs sqrt(1 + g^2) times them.
        s1 =
            filtermath::softCeiling(filtermath::flush(static_cast<float>(g * hp + bp)), stateKnee, stateSpan);
        s2 = filtermath::flush(static_cast<float>(g * bp + lp));

        switch (mode)
        {
        case lowPassMode:
            return static_cast<float>(lp);
        case bandPassMode:
            return static_cast<float>(bp);
        case highPassMode:
            return static_cast<float>(hp);
        case notchMode:
            return static_cast<float>(double(x) - 2.0 * R * bp);
        default:
            return static_cast<float>((1.0 - double(auxControl)) * lp + double(auxControl) * hp);
        }
    }

    double R = 1.0; // damping, 1 / (2 q)
    // Where the band-pass state saturates (filtermath::softCeiling): the outputs' knee at the cutoff.
    float stateKnee = filtermath::resonanceKnee;
    float stateSpan = filtermath::resonanceSpan;
};
