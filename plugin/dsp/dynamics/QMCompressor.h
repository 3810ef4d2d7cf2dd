#pragma once

#include "dsp/utilities/QMInputOutputGain.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/dynamics/LookaheadLines.h"
#include "dsp/utilities/QMMeterAmplitude.h"
#include "dsp/utilities/StereoFrame.h"

// Feed-forward compressor in dB with a soft knee and look-ahead. The owner
// passes a detector with every frame (a stereo frame, heard stereo-linked as
// its louder channel, or a mono sample); the gain change is computed from it
// and applied to the frame, which then runs through the look-ahead lines.
class QMCompressor : public QMInputOutputGain
{
public:
    QMCompressor(double attackSeconds, double releaseSeconds);

    void onDomainChange(double ratio) override;
    // Snaps the smoothers and the look-ahead times; the lines keep their contents.
    void reset() override;
    // The input and output gains stay on the domain they follow.
    void setDomain(gam::Domain& d) override;

    virtual void setAttack(double seconds);
    virtual void setRelease(double seconds);
    virtual StereoFrame processStereo(StereoFrame in, StereoFrame detector);
    virtual float processMono(float in, float detector);
    // The threshold in dB that the gain computer uses.
    virtual double getThreshold();
    // Downward rule on a detector level in dB, then the attack/release smoothing.
    virtual void computeGainReduction(float levelDb);
    virtual void smoothGainReduction(float reductionDb);

    void setThreshold(double dB);
    void setKnee(double dB);
    // Ratios below 1 count as 1.
    void setRatio(double r);
    // Clamped to 0..0.2 s and given to all four lines; wholeSamples rounds it.
    virtual void setLookahead(double seconds, bool wholeSamples);
    // The delay the processed path applies, in whole samples.
    virtual int getLatencySamples() const;

    QMMeterAmplitude& getLevelMeter() noexcept { return levelMeter; }
    // The owner's dry path through the second pair of lines, so a dry/wet mix
    // lines up with the look-ahead.
    StereoFrame delayDryStereo(StereoFrame in);
    float delayDryMono(float in);

    QMInterpolator gainReduction{0.0022675737f, 0.0f};
    QMMeterAmplitude levelMeter{0.2f, 0.0f};
    LookaheadLines lookahead;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    // The owner sets it before the first frame; 0 dB until then.
    double threshold = 0.0;
    double ratio = 1.0;
    double lnOnePercent;
    double knee = 0.0;
    double attackTime;
    double releaseTime;
    double halfKnee = 0.0;
    double doubleKnee = 0.0;
    double kneeLow = 0.0;
    double kneeHigh = 0.0;
    double kneeThreshold = 0.0;

protected:
    double coefficientFor(double seconds) const;
    void updateKnee(double effectiveThreshold);
    // Level, gain computer and gain on an input already scaled by the input gain.
    StereoFrame compressStereo(StereoFrame in, float detector, float outGain);
    float compressMono(float in, float detector, float outGain);
};
