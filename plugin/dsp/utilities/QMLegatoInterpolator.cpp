/*
 * Scales the smoothing time by the distance between the last two notes when the rate is constant.
 * It sets only the coefficient; moving the target is left to the caller.
 */
#include "dsp/utilities/QMLegatoInterpolator.h"

#include <cstdlib>

QMLegatoInterpolator::QMLegatoInterpolator(float timeSeconds, float initialValue)
    : QMInterpolator(timeSeconds, initialValue)
{
}

void QMLegatoInterpolator::updateCoefficients()
{
    double samples = spu() * static_cast<double>(time);
    // An octave at 0.1 s and 44100 Hz takes 4410 * 12 = 52920 samples.
    if (constantRate)
        samples *= noteDistance;
    setTimeInSamples(static_cast<float>(samples));
}

void QMLegatoInterpolator::setNote(int newNote)
{
    if (newNote == note)
        return;
    // Must be taken before note is overwritten.
    noteDistance = std::abs(note - newNote);
    note = newNote;
    updateCoefficients();
}

void QMLegatoInterpolator::setConstantRate(bool shouldBeConstant)
{
    if (shouldBeConstant == constantRate)
        return;
    constantRate = shouldBeConstant;
    updateCoefficients();
}
