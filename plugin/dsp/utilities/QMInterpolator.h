#pragma once

#include "dsp/utilities/QMTolmarListener.h"

#include <bit>
#include <cmath>
#include <cstdint>

// One-pole value smoother. With the default rule a step reaches 99 % of its
// way in `time` seconds; with rcMode, 63.2 % (an RC time constant).
// Owners that use asymmetric, fallTime or rcMode write the fields directly and
// then call updateCoefficients.
class QMInterpolator : public QMTolmarListener
{
public:
    explicit QMInterpolator(float timeSeconds = 0.0f, float initialValue = 0.0f);

    void onDomainChange(double ratio) override;
    void reset() override;
    void clear() override {}

    // Inline so that calls on a known smoother fold into the caller's loop.
    virtual float step()
    {
        const float c = std::fabs(current) < flushBelow ? 0.0f : current;
        current = (c - target) * coefficient + target;
        return current;
    }
    virtual void updateCoefficients();
    // An unchanged time recomputes nothing.
    virtual void setTime(float seconds);
    virtual void setTimeInSamples(float samples);
    virtual float stepWithCoefficient(float value, float pole);
    virtual float stepTo(float value);
    virtual float getNextValue()
    {
        step();
        return current;
    }
    // Rising values use `coefficient`, falling ones `fallCoefficient`.
    virtual float stepAsymmetric(float value);
    // Whether step() would leave current as it is, bit for bit: a finite current equal to the target in
    // every bit, and not one the step would flush to +0.
    bool isSettled() const noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t>(current);
        return bits == std::bit_cast<std::uint32_t>(target) && std::isfinite(current) &&
               (std::fabs(current) >= flushBelow || bits == 0u);
    }
    virtual void jumpTo(float value);
    virtual void setTarget(float value) { target = value; }
    virtual void setValue(float value);

    float target = 0.0f;
    float current = 0.0f;
    float time = 0.0f;
    float fallTime = 0.0f;
    bool asymmetric = false;
    float coefficient = 0.0f;
    float fallCoefficient = 0.0f;
    bool rcMode = false;

protected:
    static constexpr float flushBelow = 1.0e-6f;

    // The pole that covers (1 - remaining) of a step in the given samples.
    static float poleFor(float remaining, float samples) noexcept;
};
