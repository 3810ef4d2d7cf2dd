#include "dsp/utilities/QMADSR.h"

#include "dsp/utilities/ExpSpan.h"

#include <algorithm>
#include <cmath>

namespace
{
// The smoothers flush values below this to zero: a glide of the step from or to one that small would stall
// there, so such a change jumps.
constexpr float smallestGlidingStep = 1.0e-6f;

// A time changed within its stage: the step glides to the new one.
void glideTo(QMInterpolator& increment, float step)
{
    if (std::fabs(increment.current) < smallestGlidingStep || step < smallestGlidingStep)
        increment.jumpTo(step);
    else
        increment.setTarget(step);
}
} // namespace

QMADSR::QMADSR() = default;

void QMADSR::reset()
{
    sustain.reset();
    increment.reset();
    curve.reset();
}

void QMADSR::clear()
{
    stage = attackStage;
    phase = 0.0f;
    output = 0.0f;
    startLevel = 0.0f;
    done = true;
    releasePending = false;
}

void QMADSR::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    sustain.setDomain(d);
    increment.setDomain(d);
    curve.setDomain(d);
}

float QMADSR::incrementFor(float seconds) const
{
    // A stage shorter than one sample (or a zero time) lasts one sample; an
    // unbounded step would turn the phase into inf - inf.
    const double samples = static_cast<double>(seconds) * spu();
    return samples > 1.0 ? static_cast<float>(1.0 / samples) : 1.0f;
}

void QMADSR::prepareShape(float bend)
{
    shapeBend = bend;
    if (bend > 80.0f)
    {
        shapeFloor = std::exp(-bend);
        shapeDenominator = std::exp(-bend) - 1.0f;
    }
    else
        shapeDenominator = 1.0f - std::exp(bend);
}

void QMADSR::trigger(bool fromZero)
{
    done = false;
    stage = attackStage;
    if (fromZero)
        output = 0.0f;
    enterStage();
}

void QMADSR::release()
{
    releasePending = true;
}

void QMADSR::cancelRelease()
{
    releasePending = false;
}

void QMADSR::enterStage()
{
    switch (stage)
    {
    case attackStage:
        startLevel = output;
        curve.jumpTo(attackCurve);
        increment.jumpTo(incrementFor(attackTime));
        break;
    case decayStage:
        sustain.jumpTo(sustain.target);
        curve.jumpTo(decayCurve);
        increment.jumpTo(incrementFor(decayTime));
        break;
    case releaseStage:
        startLevel = output;
        curve.jumpTo(releaseCurve);
        increment.jumpTo(incrementFor(releaseTime));
        break;
    default:
        increment.jumpTo(1.0f);
        break;
    }
    phase = 0.0f;
}

float QMADSR::processStages()
{
    if (releasePending)
    {
        stage = releaseStage;
        enterStage();
        releasePending = false;
    }
    if (done)
    {
        output = 0.0f;
        return 0.0f;
    }
    if (stage == sustainStage)
    {
        output = sustain.getNextValue();
        return output;
    }
    if (stage != attackStage && stage != decayStage && stage != releaseStage)
        return output;

    const float p = phase;
    const float c = curve.getNextValue();
    const bool straight = std::fabs(c) < 1.0e-5f;
    switch (stage)
    {
    case attackStage:
        output = startLevel + (straight ? p : shape(p, c)) * (1.0f - startLevel);
        break;
    case decayStage:
    {
        const float s = sustain.getNextValue();
        output = s + (straight ? 1.0f - p : shape(1.0f - p, c)) * (1.0f - s);
        break;
    }
    default:
        output = startLevel * (straight ? 1.0f - p : shape(1.0f - p, c));
        break;
    }
    // Steep bends can leave levels far below anything audible.
    if (output < 1.0e-30f)
        output = 0.0f;

    // A settled step is used as it stands: the smoother would flush one below its floor (a long stage at a
    // high rate) and stall the stage.
    phase += increment.current == increment.target ? increment.target : increment.getNextValue();
    if (phase >= 1.0f)
        nextStage();
    return output;
}

void QMADSR::nextStage()
{
    ++stage;
    if (stage == sustainStage)
    {
        if (skipSustain)
            stage = releaseStage;
        if (endAfterDecay)
        {
            stage = doneStage;
            done = true;
        }
    }
    else if (stage == doneStage)
        done = true;
    enterStage();
}

void QMADSR::processSpan(float* levels, int n)
{
    int i = 0;
    while (i < n)
    {
        if (done || releasePending)
            levels[i++] = processStages();
        else if (stage == sustainStage)
        {
            if (!sustain.isSettled())
            {
                levels[i++] = process();
                continue;
            }
            // Stepping a settled sustain leaves it as it is.
            output = sustain.current;
            std::fill(levels + i, levels + n, output);
            return;
        }
        else if ((stage == attackStage || stage == decayStage) && curve.isSettled() &&
                 increment.current == increment.target && (stage == attackStage || sustain.isSettled()))
            i = settledStage(levels, i, n);
        else
            levels[i++] = processStages();
    }
}

int QMADSR::settledStage(float* levels, int i, int n)
{
    // processStages with the bend, the step and the sustain as their steps would leave them.
    const float c = curve.current;
    const float step = increment.target;
    const bool attack = stage == attackStage;
    const float from = attack ? startLevel : sustain.current;
    const float scale = 1.0f - from;
    // The stage's positions up to n or the frame that finishes it.
    const int first = i;
    float p = phase;
    int end = i;
    while (end < n)
    {
        levels[end++] = attack ? p : 1.0f - p;
        p += step;
        if (p >= 1.0f)
            break;
    }
    // Steep bends can leave levels far below anything audible.
    const auto audible = [](float level)
    {
        return level < 1.0e-30f ? 0.0f : level;
    };
    if (std::fabs(c) < 1.0e-5f)
        for (int k = first; k < end; ++k)
            levels[k] = audible(from + levels[k] * scale);
    else
    {
        // shape() in three passes, so that no value lives across the exponentials' calls.
        if (!(c == shapeBend))
            prepareShape(c);
        const bool steep = c > 80.0f;
        for (int k = first; k < end; ++k)
            levels[k] = steep ? c * (levels[k] - 1.0f) : c * levels[k];
        expSpan(levels + first, end - first);
        const float top = steep ? shapeFloor : 1.0f;
        for (int k = first; k < end; ++k)
            levels[k] = audible(from + (top - levels[k]) / shapeDenominator * scale);
    }
    output = levels[end - 1];
    phase = p;
    if (p >= 1.0f)
        nextStage();
    return end;
}

void QMADSR::setAttackTime(float seconds)
{
    if (seconds == attackTime)
        return;
    attackTime = seconds;
    if (stage == attackStage)
        glideTo(increment, incrementFor(seconds));
}

void QMADSR::setDecayTime(float seconds)
{
    if (seconds == decayTime)
        return;
    decayTime = seconds;
    if (stage == decayStage)
        glideTo(increment, incrementFor(seconds));
}

void QMADSR::setReleaseTime(float seconds)
{
    if (seconds == releaseTime)
        return;
    releaseTime = seconds;
    if (stage == releaseStage)
        glideTo(increment, incrementFor(seconds));
}

void QMADSR::setAttackCurve(float bend)
{
    if (bend == attackCurve)
        return;
    attackCurve = bend;
    if (stage == attackStage)
        curve.setTarget(bend);
}

void QMADSR::setDecayCurve(float bend)
{
    if (bend == decayCurve)
        return;
    decayCurve = bend;
    if (stage == decayStage)
        curve.setTarget(bend);
}

void QMADSR::setReleaseCurve(float bend)
{
    if (bend == releaseCurve)
        return;
    releaseCurve = bend;
    if (stage == releaseStage)
        curve.setTarget(bend);
}

void QMADSR::setADMode(bool shouldEndAfterDecay)
{
    endAfterDecay = shouldEndAfterDecay;
    skipSustain = true;
    sustain.jumpTo(0.0f);
}
