/*
 * Runs one of five filters per sample and fades between the dry input and its output. Cutoff,
 * resonance and drive go to all five, so a type change finds the new filter holding the current
 * targets. setFilterType sets activeFilter, for virtual calls, and family, on which the per-sample
 * switches pick a concrete class; the two must change together. Stereo ladder frames go through
 * runLadder, which keeps ladderLinked in step with the channel states.
 */
#include "dsp/filters/ZeziFilterBank.h"

#include "dsp/utilities/SameBits.h"

namespace
{

// Moog output mode of types 6 to 11 and SEM mode of types 12 to 14.
constexpr int moogModes[] = {QMVantrelMoogFilter::lp12, QMVantrelMoogFilter::lp24, QMVantrelMoogFilter::hp12,
                             QMVantrelMoogFilter::hp24, QMVantrelMoogFilter::bp12, QMVantrelMoogFilter::bp24};
constexpr int semModes[] = {QMVantrelSEMFilter::lowPassMode, QMVantrelSEMFilter::highPassMode,
                            QMVantrelSEMFilter::bandPassMode};
} // namespace

ZeziFilterBank::ZeziFilterBank()
{
    // The fade starts finished at the filtered end; at rest at 0, bypassed() would hold and the
    // input would pass through.
    enableFader.switchTo(1.0f);
    enableFader.reset();
}

void ZeziFilterBank::setCutoff(float hz)
{
    // Only the targets move here; the glide happens in updateCoefficients. The casts give the list
    // a single element type.
    for (QMVantrelBase* f : {static_cast<QMVantrelBase*>(&vantrelizedBiquad),
                             static_cast<QMVantrelBase*>(&korg35), static_cast<QMVantrelBase*>(&tb),
                             static_cast<QMVantrelBase*>(&moog), static_cast<QMVantrelBase*>(&sem)})
        f->cutoffSmoother.setTarget(hz);
}

void ZeziFilterBank::settleCutoff()
{
    // Call this after setCutoff: each smoother jumps to the target it holds at that moment.
    for (QMVantrelBase* f : {static_cast<QMVantrelBase*>(&vantrelizedBiquad),
                             static_cast<QMVantrelBase*>(&korg35), static_cast<QMVantrelBase*>(&tb),
                             static_cast<QMVantrelBase*>(&moog), static_cast<QMVantrelBase*>(&sem)})
        f->cutoffSmoother.reset();
    vantrelizedBiquad.dip.jumpTo(1.0f);
}

void ZeziFilterBank::setResonance(float r)
{
    vantrelizedBiquad.setResonance(r);
    korg35.setResonance(r);
    tb.setResonance(r);
    moog.setResonance(r);
    sem.setResonance(r);
}

void ZeziFilterBank::setDrive(float d)
{
    for (QMVantrelBase* f : {static_cast<QMVantrelBase*>(&vantrelizedBiquad),
                             static_cast<QMVantrelBase*>(&korg35), static_cast<QMVantrelBase*>(&tb),
                             static_cast<QMVantrelBase*>(&moog), static_cast<QMVantrelBase*>(&sem)})
        f->driveSmoother.setTarget(2.0f * d);
}

void ZeziFilterBank::setDriveOn(bool on)
{
    vantrelizedBiquad.driveOn = korg35.driveOn = tb.driveOn = moog.driveOn = sem.driveOn = on;
}

void ZeziFilterBank::setFilterType(int type)
{
    // A repeated type must not reach the reset below while the filter sounds. The raw value is
    // compared, so going from 20 to 0 does reset, though both select the biquad low-pass.
    if (type == filterType)
        return;
    filterType = type;

    if (type >= 3 && type <= 4)
    {
        korg35.lowPassMode = type == 3;
        activeFilter = &korg35;
        family = Family::korg;
    }
    else if (type == 5)
    {
        activeFilter = &tb;
        family = Family::diode;
    }
    else if (type >= 6 && type <= 11)
    {
        activeFilter = &moog;
        family = Family::ladder;
        const int mode = moogModes[type - 6];
        // A new mode needs new coefficients even at an unchanged cutoff, so lastCutoff is made
        // stale to force the update to recompute. Type 9, for example, takes moogModes[3], hp24.
        if (mode != moog.mode)
        {
            moog.mode = mode;
            moog.lastCutoff = QMVantrelBase::staleCutoff;
            moog.updateCoefficients();
        }
    }
    else if (type >= 12 && type <= 14)
    {
        sem.mode = semModes[type - 12];
        activeFilter = &sem;
        family = Family::stateVariable;
    }
    else
    {
        activeFilter = &vantrelizedBiquad;
        family = Family::biquad;
        // Type 0 and every value outside 0 to 14 end up as the low-pass.
        vantrelizedBiquad.biquad.type(type == 1 ? gam::HIGH_PASS
                                                : (type == 2 ? gam::BAND_PASS_UNIT : gam::LOW_PASS));
    }
    activeFilter->reset();
}

void ZeziFilterBank::updateCoefficients()
{
    if (family == Family::ladder)
    {
        moog.updateCoefficients();
        return;
    }
    switch (family)
    {
    case Family::korg:
        korg35.updateCoefficients();
        break;
    case Family::diode:
        tb.updateCoefficients();
        break;
    case Family::ladder:
        moog.updateCoefficients();
        break;
    case Family::stateVariable:
        sem.updateCoefficients();
        break;
    case Family::biquad:
        vantrelizedBiquad.updateCoefficients();
        break;
    }
}

StereoFrame ZeziFilterBank::runActive(StereoFrame in)
{
    switch (family)
    {
    case Family::korg:
        return korg35.processStereo(in);
    case Family::diode:
        return tb.processStereo(in);
    case Family::ladder:
        // Calling moog.processStereo directly here could move the channels apart while
        // ladderLinked still says they are equal.
        return runLadder(in);
    case Family::stateVariable:
        return sem.processStereo(in);
    case Family::biquad:
        break;
    }
    return vantrelizedBiquad.processStereo(in);
}

bool ZeziFilterBank::ladderChannelsEqual() const
{
    // Two comparisons per stage. 0.0 and -0.0 count as different, since only identical bits make
    // the one-channel shortcut exact.
    bool same = true;
    for (const auto* stage : {&moog.stage1, &moog.stage2, &moog.stage3, &moog.stage4})
        same = same && sameBits(stage->z1L, stage->z1R) && sameBits(stage->feedbackL, stage->feedbackR);
    return same;
}

StereoFrame ZeziFilterBank::runLadderApart(StereoFrame in)
{
    // Channels that ran apart may differ from now on, so the next frame with equal inputs compares
    // the states again.
    ladderLinked = false;
    return moog.processStereo(in);
}

inline StereoFrame ZeziFilterBank::runLadder(StereoFrame in)
{
    // The full state comparison runs only when the inputs match and the flag is unset. Equal
    // inputs over unequal states still run apart until the states meet bit for bit.
    if (!sameBits(in.left, in.right) || !(ladderLinked || ladderChannelsEqual()))
        return runLadderApart(in);

    // The left channel runs alone and the right one takes its state: the feedback values are equal and
    // a tick leaves them alone.
    ladderLinked = true;
    const float y = moog.processLeft(in.left);
    for (auto* stage : {&moog.stage1, &moog.stage2, &moog.stage3, &moog.stage4})
        stage->z1R = stage->z1L;
    return {y, y};
}

float ZeziFilterBank::runActive(float x)
{
    switch (family)
    {
    case Family::korg:
        return korg35.processMono(x);
    case Family::diode:
        return tb.processMono(x);
    case Family::ladder:
        return moog.processMono(x);
    case Family::stateVariable:
        return sem.processMono(x);
    case Family::biquad:
        break;
    }
    return vantrelizedBiquad.processMono(x);
}

StereoFrame ZeziFilterBank::processStereo(StereoFrame in)
{
    // With the fade at rest at 0 the filter does not run and its state stands still; during a fade
    // it still runs.
    if (bypassed())
        return in;
    // The fade advances before the filter runs; neither reads the other's state.
    const float position = enableFader.nextPosition();
    StereoFrame filtered = family == Family::ladder ? runLadder(in) : runActive(in);
    // Inverting before the blend makes the fade end at the final signal: input 0.8 and filtered
    // 0.5 give 0.3.
    if (invert)
        filtered = {in.left - filtered.left, in.right - filtered.right};
    return QMSwitchedCrossfader::blendStereo(in, filtered, position);
}

float ZeziFilterBank::processMono(float x)
{
    if (bypassed())
        return x;
    float filtered = runActive(x);
    if (invert)
        filtered = x - filtered;
    return enableFader.mix(x, filtered);
}

void ZeziFilterBank::reset()
{
    enableFader.reset();
    vantrelizedBiquad.reset();
    korg35.reset();
    moog.reset();
    sem.reset();
    tb.reset();
}

void ZeziFilterBank::clear()
{
    korg35.clear();
    tb.clear();
    reset();
    // The reset dips the biquad's level while a cutoff glide was under way; a cleared filter starts level.
    vantrelizedBiquad.dip.reset();
}

void ZeziFilterBank::setDomain(gam::Domain& d)
{
    enableFader.setDomain(d);
    vantrelizedBiquad.setDomain(d);
    korg35.setDomain(d);
    tb.setDomain(d);
    moog.setDomain(d);
    sem.setDomain(d);
}
