#pragma once

#include "dsp/filters/LadderVoiceLanes.h"
#include "dsp/filters/QMVantrelVAOnePole.h"

#include <cstdint>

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
    void updateCoefficients() override
    {
        float fc = 0.0f;
        if (cutoffMoved(fc))
            computeCoefficients(fc);
    }
    // Out of line: the voices run stereo frames, the response display mono ones.
    float processMono(float x) override;
    StereoFrame processStereo(StereoFrame in) override
    {
        const float d = nextDrive();
        return {tick<Channel::left>(in.left, d), tick<Channel::right>(in.right, d)};
    }
    // The left channel alone, with the drive step of a whole frame; the right channel's state is left as it
    // was.
    float processLeft(float x) { return tick<Channel::left>(x, nextDrive()); }
    // What a tick of the left channel reads now, for a run in lanes (the drive off).
    LadderCoefficients coefficients() const
    {
        return {{stage1.alpha, stage2.alpha, stage3.alpha, stage4.alpha},
                {stage1.beta, stage2.beta, stage3.beta, stage4.beta},
                k,
                alpha0,
                double(auxControl) * k + 1.0,
                weightsMode,
                inputKnee,
                inputSpan,
                guardKnee};
    }
    float state(int stage) const { return stages()[stage]->z1L; }
    // Both channels' states, as a linked run leaves them.
    void setLinkedState(const std::array<float, 4>& z)
    {
        for (int i = 0; i < 4; ++i)
            stages()[i]->z1L = stages()[i]->z1R = z[static_cast<size_t>(i)];
    }

    QMVantrelVAOnePole stage1, stage2, stage3, stage4;
    double k = 0.0;
    // Below every k the resonance can give, so the first change always applies.
    double lastK = -1.0;
    double gamma4 = 0.0;
    double alpha0 = 1.0;
    double A = 0.0, B = 0.0, C = 0.0, D = 0.0, E = 1.0;
    // Written directly by the bank; applies at the next coefficient computation.
    int mode = lp24;
    // Counts the coefficient computations and the clears, so a caller sees that they happened.
    std::uint32_t computations = 0;
    std::uint32_t clears = 0;

private:
    using Channel = QMVantrelVAOnePole::Channel;

    // Which ladder taps the weights A to E take: one tap at weight 1 (the others 0) is that tap itself.
    enum class Taps
    {
        second,
        fourth,
        mixed
    };

    void computeCoefficients(float fc);
    std::array<QMVantrelVAOnePole*, 4> stages() { return {&stage1, &stage2, &stage3, &stage4}; }
    std::array<const QMVantrelVAOnePole*, 4> stages() const { return {&stage1, &stage2, &stage3, &stage4}; }

    // The stages keep their neutral input terms, so a stage's feedback output beta (0 delta + z) is beta z
    // (the state is never -0). With finite values the output is the weighted sum's bit for bit: the zero
    // weights add signed zeros to a tap that is never -0 either.
    template <Channel c> float tick(float x, float drive)
    {
        float& z1 = stage1.state(c);
        float& z2 = stage2.state(c);
        float& z3 = stage3.state(c);
        float& z4 = stage4.state(c);
        const double sigma = double(stage1.beta * z1) + double(stage2.beta * z2) + double(stage3.beta * z3) +
                             double(stage4.beta * z4);
        auto u = static_cast<float>(((double(auxControl) * k + 1.0) * double(x) - k * sigma) * alpha0);
        u = filtermath::softCeiling(applyDrive(u, drive), inputKnee, inputSpan);
        const float lp1 = stage1.tickNeutral(z1, u);
        const float lp2 = stage2.tickNeutral(z2, lp1);
        if (taps == Taps::second)
        {
            stage4.tickNeutral(z4, stage3.tickNeutral(z3, lp2));
            return lp2;
        }
        const float lp3 = stage3.tickNeutral(z3, lp2);
        const float lp4 = stage4.tickNeutral(z4, lp3);
        if (taps == Taps::fourth)
            return lp4;
        const auto y = static_cast<float>(A * u + B * lp1 + C * lp2 + D * lp3 + E * lp4);
        return filtermath::softCeiling(y, guardKnee, ladderGuardSpan);
    }

    // A to E are written only where this is set.
    Taps taps = Taps::fourth;
    // The output mode that A to E were taken from (lp24 for modes out of range).
    int weightsMode = lp24;
    // The input stage saturates here (filtermath::softCeiling): the feedback that drives it holds the
    // resonance near the knee in units of the output, whatever the input.
    float inputKnee = filtermath::resonanceKnee * ladderInputReach[lp24];
    float inputSpan = filtermath::resonanceSpan * ladderInputReach[lp24];
    float guardKnee = ladderUnguarded;
};
