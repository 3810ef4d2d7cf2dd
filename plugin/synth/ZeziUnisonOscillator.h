#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/StereoFrame.h"
#include "synth/ClassicUnisonLanes.h"
#include "synth/ZeziOscillatorBank.h"

#include "gam/RNGMulCon.h"

#include <array>

// One oscillator section of a voice: up to eight copies of the selected kind, one per bank, detuned
// upwards, with their controls spread towards 1, fanned out to the right of the pan position and summed.
// With one copy, or a kind without unison, only the first bank sounds. Mono Classic copies run side by side
// in vector lanes where the CPU has them; other kinds, and stereo, tick copy by copy. Audio thread only.
class ZeziUnisonOscillator
{
public:
    static constexpr int maxCopies = 8;

    ZeziUnisonOscillator();

    ZeziUnisonOscillator(const ZeziUnisonOscillator&) = delete;
    ZeziUnisonOscillator& operator=(const ZeziUnisonOscillator&) = delete;

    // The kind of banks 0 .. count-1; the others follow when the count grows and the mode is set again.
    void setMode(int mode);
    // Base frequencies of the copies; the kinds take them up at their next pitch update. Called every
    // sample: the same pitch for the same kinds would write the same values again, so it returns at once.
    void setFrequency(float f)
    {
        const int copies = copiesInUse();
        if (frequenciesWritten && f == writtenFrequency && detune == writtenDetune && copies == writtenCopies)
            return;
        writeFrequencies(f, copies);
    }
    // A section that is off costs no call.
    StereoFrame renderFrame()
    {
        if (!enabled)
            return {};
        StereoFrame f;
        renderSpan(&f.left, &f.right, 1);
        return f;
    }
    // Consecutive frames into left and right, as many renderFrame() calls would give them; nothing but the
    // section's own smoothers may change between them.
    void renderSpan(float* left, float* right, int frames);
    // Steps the control smoothers once and hands the controls and a pitch update to the copies.
    void updateControls();
    // The copies take up their base frequencies without moving the controls.
    void updatePitch();
    // Control smoothing of 0.01 / n s: stepped once per parameter update, each update moves the controls as
    // far as one sample at the domain rate would.
    void setControlSmoothing(int n);
    void resetPhases();
    void reset();
    // Zeroes the memory of every kind of every copy, selected or not, before a reset.
    void clear();
    void setDomain(gam::Domain& d);

    // 1..8; the unison gain follows as 1 / count. Out-of-range counts are clamped.
    void setUnisonCount(int count);
    void setLevel(float level) { levelSmoother.setTarget(level); }
    void setPan(float pan) { panSmoother.setTarget(pan); }
    void setEnabled(bool on) { enabled = on; }
    void setStereo(bool on)
    {
        if (on != stereo)
            leaveLanes();
        stereo = on;
    }
    // Whether the Classic kinds skip the generators a crossfade leaves unheard (QMOscClassic::skipUnheard);
    // on unless a test compares against the fully computed render.
    void setSkipUnheard(bool on);
    // The drift flag of the selected kind of every active bank.
    void setOscillatorFlag(bool drift);

    std::array<ZeziOscillatorBank, maxCopies> banks;
    int unisonCount = 1;
    float unisonGain = 1.0f;
    float detune = 0.0f;
    float subSpread = 0.0f;
    float p1Spread = 0.0f;
    float p2Spread = 0.0f;
    float p3Spread = 0.0f;
    QMInterpolator panSpreadSmoother{0.01f, 0.0f};
    QMInterpolator subSmoother{0.01f, 0.0f};
    QMInterpolator p1Smoother{0.01f, 0.0f};
    QMInterpolator p2Smoother{0.01f, 0.0f};
    QMInterpolator p3Smoother{0.01f, 0.0f};
    QMInterpolator levelSmoother{0.01f, 1.0f};
    QMInterpolator panSmoother{0.01f, 0.0f};
    bool stereo = false;
    bool enabled = true;
    std::array<float, 4> currentControls{};
    std::array<float, 4> controlSteps{};
    bool randomPhase = false;
    gam::RNGMulCon phaseGenerator;
    // False: every kind ticks copy by copy (the reference the lanes must match).
    bool vectorised = true;
    // False: every control update works the copies' controls and pitch out anew (the reference for an
    // update that finds its inputs as the last one left them and changes nothing).
    bool reuseControls = true;

    // Hands the lanes' running state back to the kinds; the next frame takes it up again.
    void leaveLanes();

private:
    bool lanesFit(int copies) const;

    // The copies in use: the count, or 1 when the selected kind plays alone.
    int copiesInUse() const { return unisonCount > 1 && banks[0].selected->supportsUnison ? unisonCount : 1; }
    void updateKindPitch(QMOscBase& kind) const;
    void writeFrequencies(float f, int copies);
    // One copy in mono: the selected kind's span of ticks, then its pan and level frame by frame.
    void renderSingleSpan(float* left, float* right, int frames);
    // Frames times a level that holds, and the unison gain, in the order the per-frame product takes.
    void scaleSpan(float* left, float* right, int frames, float level) const;
    // One frame copy by copy.
    StereoFrame renderCopies(int copies);
    static constexpr int maxSpan = 128;

    // Whether the copies and the lanes already hold what updateControls would work out from the controls
    // just stepped: every copy a Classic kind without drift (whose pitch update is then a function of the
    // base frequency, the sub ratio and the rate), and every input bit-equal to the last full update's.
    bool controlsHold(int copies) const;
    void rememberControls(int copies);
    // The controls to the copies, their pitch updates and the lanes' settings.
    void applyControls(int copies);
    struct AppliedControls
    {
        bool valid = false;
        bool lanesLive = false;
        int copies = 0;
        float gain = 0.0f;
        double rate = 0.0;
        std::array<float, 4> controls{};
        std::array<float, 4> spreads{};
        std::array<float, maxCopies> frequencies{};
    };
    AppliedControls applied;

    ClassicUnisonLanes lanes;
    bool lanesLive = false;
    // What setFrequency last wrote, and into which copies.
    bool frequenciesWritten = false;
    float writtenFrequency = 0.0f;
    float writtenDetune = 0.0f;
    int writtenCopies = 0;
};
