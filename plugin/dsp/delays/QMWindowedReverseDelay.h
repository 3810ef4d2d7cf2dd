#pragma once

#include "dsp/delays/QMWindowedDelay.h"

// Plays the last d/2 seconds backwards, grain after grain: each window cycle
// lasts d/2 seconds while its read offset grows from 0 to d. Echoes fed back
// alternate between reversed and forward.
class QMWindowedReverseDelay : public QMWindowedDelay
{
public:
    QMWindowedReverseDelay();

    StereoFrame processStereo(StereoFrame in) override;
    float processMono(float x) override;

private:
    // Reads one line through one reader's two windows at phase x d seconds, before the write.
    static float readReversed(const Line& line, QMWindowedInterpolator& r, float d);
};
