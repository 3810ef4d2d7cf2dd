#pragma once

#include "dsp/filters/FilterMath.h"
#include "dsp/filters/QMVantrelBase.h"

// Zero-delay-feedback one-pole stage, low-pass or high-pass. Used alone or as
// a stage of the Korg-35, Moog and TB filters, whose parents write its
// coefficients and feedback directly.
class QMVantrelVAOnePole final : public QMVantrelBase
{
public:
    enum class Channel
    {
        mono,
        left,
        right
    };

    QMVantrelVAOnePole() = default;

    void onDomainChange(double ratio) override;
    void reset() override;
    void clear() override;
    void updateCoefficients() override;
    float processMono(float x) override { return tick(Channel::mono, x); }
    StereoFrame processStereo(StereoFrame in) override;

    float tick(Channel c, float x)
    {
        float& z = state(c);
        const float fb = feedbackOf(c);
        const float xn = x * gamma + fb + epsilon * (beta * (fb * delta + z));
        const float v = (a0 * xn - z) * alpha;
        const float lp = v + z;
        z = filtermath::flush(lp + v);
        return lowPass ? lp : xn - lp;
    }

    // The stage with its neutral input terms (gamma 1, delta 0, epsilon 0, a0 1, no feedback), as a ladder
    // keeps them, on the low-pass output. The same values as tick() bit for bit while the state is finite:
    // the state is flushed, so never -0, and x * 1 + 0 + 0 (beta z) differs from x only in the sign of a
    // zero, which leaves lp and the new state as they are.
    float tickNeutral(float& z, float x) const
    {
        const float v = (x - z) * alpha;
        const float lp = v + z;
        z = filtermath::flush(lp + v);
        return lp;
    }

    float feedbackOutput(Channel c) const { return beta * (feedbackOf(c) * delta + stateOf(c)); }
    void setFeedback(Channel c, float v)
    {
        if (c == Channel::left)
            feedbackL = v;
        else if (c == Channel::right)
            feedbackR = v;
        else
            feedback = v;
    }

    float alpha = 1.0f;
    float beta = 0.0f;
    float gamma = 1.0f;
    float delta = 0.0f;
    float epsilon = 0.0f;
    float a0 = 1.0f;
    float feedback = 0.0f;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;
    float z1 = 0.0f;
    float z1L = 0.0f;
    float z1R = 0.0f;
    bool lowPass = true;
    // Set by a parent filter that owns the coefficients: a rate change must
    // not overwrite them from this stage's own (unused) cutoff.
    bool drivenByParent = false;

    float& state(Channel c) { return c == Channel::left ? z1L : (c == Channel::right ? z1R : z1); }

private:
    float stateOf(Channel c) const { return c == Channel::left ? z1L : (c == Channel::right ? z1R : z1); }
    float feedbackOf(Channel c) const
    {
        return c == Channel::left ? feedbackL : (c == Channel::right ? feedbackR : feedback);
    }
};
