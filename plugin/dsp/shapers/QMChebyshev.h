#pragma once

#include "dsp/filters/QMDCFilterUnswitched.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include <array>

// Harmonic waveshaper: a weighted sum of the Chebyshev polynomials T1..T8,
// DC-blocked and scaled down by the weight sum once that reaches 1.
class QMChebyshev : public QMTolmarListener
{
public:
    static constexpr int numHarmonics = 8;

    QMChebyshev();

    void reset() override;
    void setDomain(gam::Domain& d) override;

    // Index 0 is T1, the fundamental.
    void setHarmonicGain(int index, float weight);
    StereoFrame processStereo(StereoFrame in);
    float processMono(float in);

    std::array<float, numHarmonics> weights{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    QMDCFilterUnswitched dcBlocker;
    // T1's smoother starts at 1 like the cached weights, so a fresh core passes its input.
    std::array<QMInterpolator, numHarmonics> weightSmoothers{
        QMInterpolator{0.01f, 1.0f}, QMInterpolator{0.01f, 0.0f}, QMInterpolator{0.01f, 0.0f},
        QMInterpolator{0.01f, 0.0f}, QMInterpolator{0.01f, 0.0f}, QMInterpolator{0.01f, 0.0f},
        QMInterpolator{0.01f, 0.0f}, QMInterpolator{0.01f, 0.0f}};
    float normalisation = 1.0f;

private:
    void updateWeights();
    float shape(float x) const;
};
