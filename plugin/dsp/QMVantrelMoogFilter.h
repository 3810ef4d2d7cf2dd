#pragma once

#include "QMVantrelVAOnePole.h"

// Four-stage transistor-ladder model with six outputs mixed from the ladder taps.
class QMVantrelMoogFilter final : public QMVantrelBase
{
public:
    // Output modes, as the weights table numbers them.
    enum Mode
    {
        lp24 = 0,
        lp12 = 1,
        bp24 = 2,
        bp12 = 3,
        hp24 = 4,
        hp12 = 5
    };

    QMVantrelMoogFilter();

    void reset() override;
    void clear() override;
    // k = (r - 1) 3.9 / 10.
    void setResonance(float r) override;
    void updateCoefficients() override;
    float processMono(float x) override;
    StereoFrame processStereo(StereoFrame in) override;
    // The left channel alone, with the drive step of a whole frame; the right channel's state is left as it
    // was.
    float processLeft(float x);

    QMVantrelVAOnePole stage1, stage2, stage3, stage4;
    double k = 0.0;
    // Below every k the resonance can give, so the first change always applies.
    double lastK = -1.0;
    double gamma4 = 0.0;
    double alpha0 = 1.0;
    double A = 0.0, B = 0.0, C = 0.0, D = 0.0, E = 1.0;
    // Written directly by the bank; applies at the next coefficient computation.
    int mode = lp24;

private:
    using Channel = QMVantrelVAOnePole::Channel;
    void computeCoefficients(float fc);
    float tick(Channel c, float x, float drive);
};
