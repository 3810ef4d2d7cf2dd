#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/delays/QMWindowedDelay.h"

#include <vector>

// Up to maxTaps windowed taps per channel, spaced by `space` and weighted by
// `amps`; window 1 owns taps 0..maxTaps-1 of a line, window 2 the rest. The
// feedback comes from the longest active tap alone, without its gain.
class QMWindowedMultitapDelay : public QMWindowedDelay
{
public:
    // The tap times of one channel, recomputed only when count, time or space move.
    struct TapSet
    {
        explicit TapSet(int maxTaps, float maxSecondsValue);
        void update(float T, int n);

        std::vector<float> times;
        int lastCount = 0;
        float space = 1.0f;
        float lastSpace = 0.0f;
        float lastTime = 0.0f;
        float maxSeconds;
    };

    QMWindowedMultitapDelay(float maxSeconds, int maxTapCount);

    // Also brings the tap gains to the present count and shape at once.
    void reset() override;
    void setDomain(gam::Domain& d) override;
    StereoFrame processStereo(StereoFrame in) override;
    float processMono(float x) override;

    // The sum of the active taps' gain targets: the most the taps can add up to, on a tone whose
    // period divides every tap's delay.
    float tapGainSum() const;

    // Written by the owner: 2..maxTaps active taps (held to that range),
    // the spacing shape and the gain shape.
    int activeTaps = 9;
    int lastActiveTaps = 0;
    const int maxTaps;
    float space = 1.0f;
    float amps = 1.0f;
    float lastAmps = 0.0f;
    TapSet leftTaps;
    TapSet rightTaps;
    std::vector<QMInterpolator> tapGains;

protected:
    int clampedCount() const;
    // How many taps from the first the output sums must visit.
    int tapsToSum(int n) const;
    void updateGains(int n);
    void anchorMultitaps(int n);
    // The output sums over the first `used` taps, stepping their gains; also the four raw reads of tap
    // `longest` (left window 1 and 2, right window 1 and 2).
    StereoFrame sumTaps(int used, int longest, float (&longestReads)[4]);
    // The same one tap and one read at a time (also where lanes cannot serve).
    StereoFrame sumTapsScalar(int used, int longest, float (&longestReads)[4]);
    // processStereo, with the sums in lanes or one tap at a time.
    StereoFrame processStereoSumming(StereoFrame in, bool lanes);
};
