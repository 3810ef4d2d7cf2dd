/*
 * Steps a phase once per sample and, when it has reached 1, draws a new pulse: whether it sounds,
 * where it sits and how short it is. Those choices hold until the next wrap, while the envelope is
 * computed afresh for each sample and multiplied into the input. Both process calls advance the
 * same phase, so a sample should go through just one of them.
 */
#include "dsp/pitch/QMPulsar.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double windowTurn = 6.28571428571; // the raised cosine's full turn (44/7, not 2 pi)
constexpr double quarterTurn = 1.5714285;    // the pan law's quarter turn
} // namespace

QMPulsar::QMPulsar(float smootherStart, double pulseHz, float initialFormant, double initialProbability)
    : smoother(100.0f / 44100.0f, smootherStart), pulseRatio(initialFormant), formant(initialFormant),
      formantUpper(initialFormant)
{
    setFrequency(pulseHz);
    setProbability(initialProbability);
    placePulse();
}

void QMPulsar::onDomainChange(double)
{
    setFrequency(frequency);
}

void QMPulsar::reset()
{
    smoother.reset();
}

void QMPulsar::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    oscillator.domain(d);
    smoother.setDomain(d);
}

void QMPulsar::setFrequency(double hz)
{
    frequency = hz;
    const double inc = hz / spu();
    // The cap of 1 keeps the phase below 2, so the single subtraction in advance is enough to wrap
    // it. A quotient that is not finite, as from a rate of 0, stops the phase instead.
    increment = std::isfinite(inc) ? std::min(inc, 1.0) : 0.0;
}

void QMPulsar::setFormant(float x)
{
    formant = x * x * x * formantScale;
    formantUpper = formant + formantSpread / 2.0f;
}

void QMPulsar::setFormantSpread(float x)
{
    formantSpread = x * x * x * formantScale;
    formantUpper = formant + formantSpread / 2.0f;
}

void QMPulsar::setProbability(double x)
{
    probability = std::clamp(x, 0.0, 1.0);
}

void QMPulsar::setWidth(double x)
{
    width = std::clamp(x, 0.0, 1.0);
}

double QMPulsar::draw()
{
    return double(random()) / double(gam::Rand15::max);
}

void QMPulsar::placePulse()
{
    // Cosine and sine keep the summed power constant: the centre, 0.5, gives each side about
    // 0.707.
    const double angle = pan * quarterTurn;
    panLeft = float(std::cos(angle));
    panRight = float(std::sin(angle));
}

void QMPulsar::advance()
{
    double p = phase;
    if (p >= 1.0)
    {
        p -= 1.0;
        if (mask.empty())
            pulseOn = probability > draw();
        else
        {
            if (maskIndex >= int(mask.size()))
                maskIndex = 0; // the owner may have shortened the mask
            pulseOn = mask[size_t(maskIndex)] > draw();
            maskIndex = (maskIndex + 1) % int(mask.size());
            if (pulseOn)
                pulseOn = probability > draw();
        }
        pan = 0.5 + width * (draw() - 0.5);
        placePulse();

        const float h = formantUpper - formant;
        const double r1 = draw();
        const double r2 = draw();
        if (!logarithmicSpread)
        {
            // With formant 2, h 1 and r1 0.5, v is 2.5 and its mirror image 1.5.
            const float v = formant + float(r1) * h;
            pulseRatio = r2 < 0.5 ? formant - (v - formant) : v;
        }
        else
        {
            // Runs from 0 to h but crowds towards 0: h 3 and r1 0.5 give 1, where the linear
            // spread would give 1.5.
            const float v = float(std::pow(double(h) + 1.0, r1) - 1.0);
            pulseRatio = r2 < 0.5 ? formant - v : formant + v;
        }
    }
    phase = p + increment;
    if (!pulseOn)
        envelope = 0.0;
    else
    {
        // A ratio of 4 ends the pulse at phase 0.25; the clamp then holds the position at 1, where
        // the envelope is back near 0. Ratios below 1 count as 1, so a pulse is cut to one period
        // at most.
        const double position = std::clamp(std::max(double(pulseRatio), 1.0) * p, 0.0, 1.0);
        envelope = (1.0 - std::cos(position * windowTurn)) * 0.5;
    }
}

StereoFrame QMPulsar::processStereo(StereoFrame in)
{
    advance();
    const float e = float(envelope);
    return {filtermath::flush(panLeft * in.left * e), filtermath::flush(panRight * in.right * e)};
}

float QMPulsar::processMono(float x)
{
    advance();
    return filtermath::flush(x * float(envelope));
}
