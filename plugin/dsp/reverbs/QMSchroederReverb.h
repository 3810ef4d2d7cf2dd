#pragma once

#include "dsp/reverbs/QMEffectLR.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"

#include "gam/Comb.h"
#include "gam/Echo.h"
#include "gam/RingClear.h"

#include <array>
#include <span>

// Schroeder reverb: all-passes in series into parallel damped combs, tuned by
// one of ten fixed modes. Lengths are samples at a reference rate applied as
// seconds, so a tuning keeps its times at any rate. A mode change fades to the
// unprocessed input, retunes, empties the lines and fades back.
class QMSchroederReverb : public QMEffectLR, public QMTolmarListener
{
public:
    static constexpr int maxCombs = 8;
    static constexpr int maxAllPasses = 4;
    static constexpr int numModes = 10;

    QMSchroederReverb();

    // Both empty every line, re-apply the tunings and the decay. clear spreads
    // the zeroing of each line over the samples that follow (reads see zeros).
    void onDomainChange(double ratio) override;
    void clear() override;
    // Finishes a running mode fade.
    void reset() override;
    void setDomain(gam::Domain& d) override;

    void processStereo(float& left, float& right) override;
    // The left objects only.
    float processMono(float x) override;

    // Takes a new mode once the fade to the input has finished (the owner calls
    // again at its next update); asking for the present mode fades back in.
    // Modes outside 0..9 are ignored.
    void setMode(int m);
    void setDecayTime(float seconds);
    // The loop gain is recomputed from each comb's delay and decay time.
    void setDamping(float x);
    // Lengths in samples at the reference rate; lists past the object count are cut.
    void setCombTunings(std::span<const int> lengths);
    void setAllPassTunings(std::span<const int> lengths);
    void updateDecay();

    int getMode() const { return mode; }
    int getCombCount() const { return combCount; }
    int getAllPassCount() const { return allPassCount; }

    std::array<gam::Echo<float>, maxCombs> leftCombs;
    std::array<gam::Echo<float>, maxCombs> rightCombs;
    std::array<gam::Comb<float>, maxAllPasses> leftAllPasses;
    std::array<gam::Comb<float>, maxAllPasses> rightAllPasses;

    int stereoSpread = 23;
    float referenceRate = 44100.0f;
    float decayTime = 1.0f;
    float inputGain = 0.8f;
    float modeGain = 0.5f;
    QMSwitchedCrossfader modeFader{0.01f};

private:
    void takeMode(int m);
    void retune();
    float combStep(gam::Echo<float>& comb, gam::RingClear& pending, float x);
    float allPassStep(gam::Comb<float>& allPass, gam::RingClear& pending, float x);

    int mode = 0;
    std::array<int, maxCombs> combTuning{};
    int combCount = 0;
    std::array<int, maxAllPasses> allPassTuning{};
    int allPassCount = 0;

    std::array<gam::RingClear, maxCombs> leftCombClear, rightCombClear;
    std::array<gam::RingClear, maxAllPasses> leftAllPassClear, rightAllPassClear;
};
