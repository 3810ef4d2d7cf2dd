#pragma once

#include "dsp/filters/QMVantrelVAOnePole.h"

// Two-pole Sallen-Key style low-pass or high-pass with a nonlinear feedback
// path (the drive stage sits inside the loop).
class QMVantrelKorgThreeFiveFilter final : public QMVantrelBase
{
public:
    QMVantrelKorgThreeFiveFilter();

    // Stage states are kept: the filter picks up where it stood.
    void reset() override { QMVantrelBase::reset(); }
    void clear() override;
    // k = (r - 1) 1.9 / 10 + 0.01.
    void setResonance(float r) override;
    void updateCoefficients() override;
    float processMono(float x) override;
    StereoFrame processStereo(StereoFrame in) override;

    // stage1 and stage2 low-pass, stage3 and stage4 high-pass.
    QMVantrelVAOnePole stage1, stage2, stage3, stage4;
    float alpha0 = 0.0f;
    float k = 0.01f;
    // Below every k the resonance can give, so the first change always applies.
    float lastK = -1.0f;
    bool lowPassMode = true;

private:
    using Channel = QMVantrelVAOnePole::Channel;
    void computeCoefficients(float fc);
    float tick(Channel c, float x, float drive);

    // The loop saturates here (filtermath::softCeiling), after the drive stage: the resonance bends at
    // the same output level in both modes.
    float loopKnee = filtermath::resonanceKnee;
    float loopSpan = filtermath::resonanceSpan;
};
