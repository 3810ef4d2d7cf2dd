#pragma once

#include "QMVantrelBase.h"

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
    void updateCoefficients() override;
    float processMono(float x) override;
    StereoFrame processStereo(StereoFrame in) override;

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
    float tick(float x, float& s1, float& s2, float drive);

    double R = 1.0; // damping, 1 / (2 q)
};
