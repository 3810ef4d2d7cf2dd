#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"

#include <cmath>
#include <limits>

// Attack-decay-sustain-release envelope with a bendable exponential curve per
// moving stage. Levels run 0..1. Stage times and bends may change while the
// stage runs: they glide over the 0.1 s of the smoothers instead of jumping.
class QMADSR : public QMTolmarListener
{
public:
    enum Stage
    {
        attackStage = 0,
        decayStage,
        sustainStage,
        releaseStage,
        doneStage
    };

    QMADSR();

    void reset() override;
    // Ends the envelope at 0, as built.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Starts the attack, from 0 or (legato, retrigger) from the present level.
    void trigger(bool fromZero);
    // The release starts at the next process call.
    void release();
    void cancelRelease();
    float process()
    {
        // Held at the sustain level: the common case, inline.
        if (stage == sustainStage && !releasePending && !done)
        {
            output = sustain.getNextValue();
            return output;
        }
        return processStages();
    }

    // No run of process() calls can end the envelope: it is in its attack, decay or sustain, with no release
    // pending and a sustain stage to hold in.
    bool staysOpen() const noexcept
    {
        return !done && !releasePending && !skipSustain && !endAfterDecay && stage <= sustainStage;
    }
    // The levels of the next n process() calls, bit for bit, with nothing else changing the envelope between
    // them. A stage whose bend, step and sustain have settled runs without stepping them.
    void processSpan(float* levels, int n);

    void setAttackTime(float seconds);
    void setDecayTime(float seconds);
    void setReleaseTime(float seconds);
    void setAttackCurve(float bend);
    void setDecayCurve(float bend);
    void setReleaseCurve(float bend);
    // Held at 0 while endAfterDecay is set.
    void setSustainLevel(float level) { sustain.setTarget(endAfterDecay ? 0.0f : level); }
    // AD envelope: no sustain; after the decay it releases, or ends.
    void setADMode(bool shouldEndAfterDecay);

    int stage = attackStage;
    float phase = 0.0f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
    float attackTime = 1.0f;
    float decayTime = 1.0f;
    float releaseTime = 1.0f;
    float output = 0.0f;
    float startLevel = 0.0f;
    QMInterpolator sustain{0.1f, 0.5f};
    QMInterpolator increment{0.1f, 1.0f / 44100.0f};
    QMInterpolator curve{0.1f, 1.0f};
    bool skipSustain = false;
    bool endAfterDecay = false;
    bool done = true;
    bool releasePending = false;

private:
    // Every case of process but the held sustain.
    float processStages();
    void enterStage();
    // The stage after a finished one, entered.
    void nextStage();
    // Frames from levels[i] on of an attack or decay whose bend, step and sustain have settled, up to n or
    // the frame that finishes the stage; returns the index after the last.
    int settledStage(float* levels, int i, int n);
    float incrementFor(float seconds) const;
    // The curve at u for the bend; the bend's own exponentials are kept while it holds.
    float shape(float u, float bend)
    {
        if (!(bend == shapeBend))
            prepareShape(bend);
        // Past e^88 the float exponentials overflow to inf / inf; the same curve scaled by e^-bend stays
        // finite there.
        if (bend > 80.0f)
            return (shapeFloor - std::exp(bend * (u - 1.0f))) / shapeDenominator;
        return (1.0f - std::exp(bend * u)) / shapeDenominator;
    }
    // A NaN bend never matches and is prepared again at every use.
    void prepareShape(float bend);

    // The parts of the curve that depend on the bend alone, for shapeBend (NaN: none yet).
    float shapeBend = std::numeric_limits<float>::quiet_NaN();
    float shapeFloor = 0.0f;
    float shapeDenominator = 1.0f;
};
