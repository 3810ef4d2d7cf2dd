#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/filters/QMVantrelKorgThreeFiveFilter.h"
#include "dsp/filters/QMVantrelMoogFilter.h"
#include "dsp/filters/QMVantrelSEMFilter.h"
#include "dsp/filters/QMVantrelTBFilter.h"
#include "dsp/filters/QMVantrelizedBiquad.h"
#include "dsp/utilities/StereoFrame.h"

// The synthesizer's multimode filter: one filter of each family, always
// built, exactly one active. A type change selects, configures and resets a
// member, so it allocates nothing.
//
// Types: 0 LP12, 1 HP12, 2 BP12 (biquad); 3 MS LP, 4 MS HP (Korg-35);
// 5 Acid LP (diode ladder); 6 to 11 Ladder LP12, LP24, HP12, HP24, BP12, BP24
// (Moog); 12 SVF LP12, 13 SVF HP24, 14 SVF BP24 (SEM).
//
// While `enabled` is set the owner calls activeFilter->updateCoefficients()
// once per sample before processing; only the active filter's cutoff glides.
class ZeziFilterBank
{
public:
    static constexpr int numTypes = 15;

    ZeziFilterBank();

    ZeziFilterBank(const ZeziFilterBank&) = delete;
    ZeziFilterBank& operator=(const ZeziFilterBank&) = delete;

    // 20 to 20000 Hz, to every filter.
    void setCutoff(float hz);
    float getCutoffTarget() const { return vantrelizedBiquad.cutoffSmoother.target; }
    // Every filter's cutoff jumps to its target and the biquad's level dip ends: a voice starting from
    // silence, whose reset follows, starts at its note's cutoff and level.
    void settleCutoff();
    // 1 to 11.
    void setResonance(float r);
    // 0 to 1; the drive gain target becomes twice that.
    void setDrive(float d);
    // Values outside 0..14 behave as type 0 (and are stored as given).
    void setFilterType(int type);
    void setDriveOn(bool on);

    // The per-sample coefficient update of the active filter, as
    // activeFilter->updateCoefficients() but without the virtual call.
    void updateCoefficients();
    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    // Finishes the enable fade and resets every filter, active or not.
    void reset();
    // A reset that also zeroes the stages the Korg-35 and diode filters keep through one.
    void clear();
    void setDomain(gam::Domain& d);

    int getFilterType() const { return filterType; }

    // The ladder may run in lanes (LadderVoiceLanes) on frames with equal channels: it is the active
    // filter, enabled with the fade at its end, and the drive is off.
    bool ladderFitsLanes() const
    {
        return family == Family::ladder && enabled && !enableFader.isRamping() &&
               enableFader.getPosition() == 1.0f && !moog.driveOn;
    }
    // Both ladder channels hold the same state, so equal inputs keep them so.
    bool ladderChannelsLinked() const { return ladderLinked || ladderChannelsEqual(); }
    // The state of a linked run of frames, to both channels.
    void setLinkedLadderState(const std::array<float, 4>& z)
    {
        moog.setLinkedState(z);
        ladderLinked = true;
    }

    QMVantrelizedBiquad vantrelizedBiquad;
    QMVantrelKorgThreeFiveFilter korg35;
    QMVantrelTBFilter tb;
    QMVantrelMoogFilter moog;
    QMVantrelSEMFilter sem;
    QMVantrelBase* activeFilter = &vantrelizedBiquad;
    // The output is the input minus the filtered signal.
    bool invert = false;
    // Owners update the active filter's coefficients per sample only while set.
    bool enabled = true;
    QMSwitchedCrossfader enableFader{0.01f};

private:
    enum class Family
    {
        biquad,
        korg,
        diode,
        ladder,
        stateVariable
    };

    bool bypassed() const { return !enableFader.isRamping() && enableFader.getPosition() == 0.0f; }
    StereoFrame runActive(StereoFrame in);
    // The ladder on a frame whose channels, and the ladder's two channel states, are equal bit for bit
    // runs one channel and copies it to the other: the same operations on the same values.
    [[gnu::always_inline]] StereoFrame runLadder(StereoFrame in);
    // The rare paths out of line, so that the common one stays small.
    [[gnu::noinline]] StereoFrame runLadderApart(StereoFrame in);
    [[gnu::noinline]] bool ladderChannelsEqual() const;
    float runActive(float x);

    int filterType = 0;
    // The active filter's family, so per-sample calls go to the concrete class.
    Family family = Family::biquad;
    // Set while the ladder's right channel state is known to equal its left bit for bit (a frame with equal
    // channels left it so); cleared by a frame that ran the channels apart. The ladder's stereo channels
    // run only through the bank, so nothing else moves them apart.
    bool ladderLinked = false;
};
