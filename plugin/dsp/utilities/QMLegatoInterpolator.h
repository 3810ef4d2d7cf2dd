#pragma once

#include "dsp/utilities/QMInterpolator.h"

// Glide smoother. In constant-rate mode the glide takes `time` seconds per
// semitone between the two last notes, so an unchanged note glides at once.
class QMLegatoInterpolator : public QMInterpolator
{
public:
    explicit QMLegatoInterpolator(float timeSeconds = 0.0f, float initialValue = 0.0f);

    void updateCoefficients() override;

    virtual void setNote(int newNote);
    virtual void setConstantRate(bool shouldBeConstant);

    bool constantRate = false;
    int note = 0;
    int noteDistance = 0;
};
