#pragma once

#include "dsp/filters/QMVantrelVAOnePole.h"

// Four-stage diode ladder low-pass: coupled stages, each feeding back into the one before.
class QMVantrelTBFilter final : public QMVantrelBase
{
public:
    QMVantrelTBFilter();

    // Stage states are kept: the filter picks up where it stood.
    void reset() override { QMVantrelBase::reset(); }
    void clear() override;
    // k = (r - 1) 13 / 10.
    void setResonance(float r) override;
    void updateCoefficients() override;
    float processMono(float x) override;
    StereoFrame processStereo(StereoFrame in) override;

    QMVantrelVAOnePole stage1, stage2, stage3, stage4;
    double k = 0.0;
    // Below every k the resonance can give, so the first change always applies.
    double lastK = -1.0;
    double gammaSum = 0.0;
    double SG1 = 0.0, SG2 = 0.0, SG3 = 0.0, SG4 = 0.0;

    static constexpr double minCutoff = 20.0;
    static constexpr double maxCutoff = 16000.0;

private:
    using Channel = QMVantrelVAOnePole::Channel;
    void computeCoefficients(float fc);
    float tick(Channel c, float x, float drive);

    // The input stage saturates here (filtermath::softCeiling), after the drive stage.
    float inputKnee = filtermath::resonanceKnee;
    float inputSpan = filtermath::resonanceSpan;
};
