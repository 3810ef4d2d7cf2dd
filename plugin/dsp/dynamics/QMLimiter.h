#pragma once

#include "dsp/dynamics/QMCompressor.h"

// Limiter: the compressor's gain computer at ratio 3000 with a peak-reading
// meter, applied straight to the input. It has no look-ahead: the lines stay
// at 0 whatever setLookahead is asked, so it reports no latency and its dry
// path stays aligned with its output.
class QMLimiter : public QMCompressor
{
public:
    QMLimiter(double attackSeconds, double releaseSeconds);

    // Gain change only: no input or output gain, no delay.
    StereoFrame processStereo(StereoFrame in, StereoFrame detector) override;
    float processMono(float in, float detector) override;
    void setLookahead(double seconds, bool wholeSamples) override;
    int getLatencySamples() const override { return 0; }
};
