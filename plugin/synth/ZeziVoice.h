#pragma once

#include "dsp/utilities/QMPanner.h"
#include "dsp/filters/LadderVoiceLanes.h"
#include "dsp/filters/ZeziFilterBank.h"
#include "synth/QMInstrumentVoice.h"
#include "synth/ZeziOscillatorMixer.h"
#include "synth/ZeziUnisonOscillator.h"

class QMPluginProcessor;

// The synthesizer voice: two unison oscillator sections, combined by the mixer while both are enabled,
// through the multimode filter, scaled by the amplitude envelope and the velocity gain, then panned.
// Parameters are read per voice at note start (after the note's first modulation step), kill, reset and,
// when a value or modulation sum has changed, every 100 voice samples; the cutoff also at every modulation
// step that moves it, when the sections take a moved pitch as well; only "Transpose" is read every sample.
// Audio thread only, but for construction.
class ZeziVoice : public QMInstrumentVoice
{
public:
    // The parameter indices of one oscillator section.
    struct SectionKeys
    {
        int unisonCount, mode, sub, ctrl1, ctrl2, ctrl3, gain, pan, drift;
        int uniTune, uniSub, uniP1, uniP2, uniP3, uniPan, stereo, enable;
    };
    ZeziVoice(QMPluginProcessor& processor, int index);
    ~ZeziVoice() override;

    void noteStarted() override;
    void killVoice() override;
    StereoFrame renderNextFrame() override;
    void renderNextBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using QMInstrumentVoice::renderNextBlock;
    void setDomain(gam::Domain& domain) override;
    void updateParameters() override;
    void resetVoice() override;
    void readStartedNote(bool reset) override;
    void clearVoice() override;
    bool rendersPhased() const override { return spans; }
    bool beginPhased(int numSamples, LadderVoiceLanes& lanes, int lane) override;
    void endPhased(juce::AudioBuffer<float>& output, int startSample, int numSamples,
                   LadderVoiceLanes& lanes) override;

    ZeziUnisonOscillator oscillator1;
    ZeziUnisonOscillator oscillator2;
    ZeziOscillatorMixer mixer;
    ZeziFilterBank filter;
    float oscillator1Tune = 1.0f;
    float oscillator2Tune = 1.0f;
    float voicePitch = 440.0f;
    StereoFrame amplifiedFrame;
    StereoFrame mixedFrame;
    QMPanner panner;
    // False: blocks render frame by frame (the reference the spans must match), and not in phases.
    bool spans = true;
    // False: every read the clock asks for reads every parameter (the reference for a read skipped while
    // nothing changed).
    bool reuseReads = true;

private:
    static constexpr int maxSpan = 128;
    // Coefficient changes of a ladder in a lane per sub-block; a voice with more leaves the lane.
    static constexpr int maxLadderEvents = 256;

    // The parameter read the clock asks for. While no parameter value, modulation sum or row has changed
    // since the last one (ValueChangeMark), every read would give what it gave then and every setter would
    // leave its target as it is: only the sections' control smoothers step, as each read steps them.
    void refreshParameters();
    // The sections' step of a parameter read.
    void stepSectionControls();
    // Between the parameter reads, at a modulation step: the cutoff as the step left it, and the voice's
    // pitch (a bend, a glide) for the sections, which otherwise take it only at a read.
    bool movedSinceRead() const;
    void refreshAtStep();
    // The sections take the pitch last written to them.
    void takePitch();
    // resetVoice after its parameter read.
    void resetState();
    // What the clock's last full read saw; any other read leaves it invalid.
    struct ReadStamp
    {
        bool valid = false;
        std::uint64_t mark = 0;
        const void* row = nullptr;
        std::uint64_t rowSerial = 0;
        int interval = 0;
        int voice = 0;
    };
    ReadStamp lastRead;

    // One frame, as renderNextFrame gives it.
    StereoFrame renderFrame();
    // The controls of up to `most` frames of a span: the clock and parameter reads, the envelope's and
    // velocity gain's values (into levels and gains), the pitch. Returns the frames the span holds.
    int controlSpan(int most);
    // A frame's controls after its clock: sustain, glide and the pitch written to the sections.
    void frameControls();
    // A frame's mix, filter, gains and pan.
    StereoFrame finishFrame(StereoFrame o1, StereoFrame o2, float g, float e);
    // The sections' frames mixed, into mixedFrame.
    void mixFrame(StereoFrame o1, StereoFrame o2);
    // The mixed frame's filter, gains and pan.
    StereoFrame finishMixed(float g, float e);
    // Notes the ladder's coefficients (and a clear) for the lane from this frame on; false when the lane
    // can take no more changes.
    bool recordLadder(LadderVoiceLanes& lanes, int frame);
    // Frames [from, frames) of a span in the lane while the cutoff, the pan and the mix have settled (the
    // mixer off, or a crossfade at a settled blend): their inputs, levels, gains and pan factors, up to the
    // first frame whose channels differ. Returns that frame (or frames); from when the settings move.
    int settledLaneFrames(float* inputs, int done, int from, int frames);
    // Runs the lane's frames before `frame` here and goes on without the lane.
    void leaveLane(LadderVoiceLanes& lanes, int frame);
    // The ladder's state after the lane's frames, then any clear that came after them.
    void takeLaneState(const LadderVoiceLanes::Lane& lane);
    // Writes the voice pitch to both sections.
    void writeFrequencies()
    {
        oscillator1.setFrequency(voicePitch * oscillator1Tune);
        oscillator2.setFrequency(voicePitch * oscillator2Tune);
        writtenPitch = voicePitch;
        pitchWritten = true;
    }

    // The pitch the sections took last; stale once a parameter read may have changed their tunes, spreads,
    // counts or kinds. While it holds, writing the same pitch again would change nothing.
    float writtenPitch = 0.0f;
    bool pitchWritten = false;
    // The clock asked for a parameter read at the frame after the last span.
    bool refreshPending = false;
    // A modulation step found the cutoff or the pitch moved at the frame after the last span.
    bool stepPending = false;
    // The pitch written to the sections when they last took it.
    float takenPitch = 0.0f;
    std::array<float, maxSpan> o1Left{}, o1Right{}, o2Left{}, o2Right{}, gains{}, levels{};

    // A phased sub-block: frames [0, laneFrames) ran their ladder in lane `lane` and keep the envelope
    // level, the velocity gain and the pan factors; frames [laneFrames, frames) keep their output frame in
    // frameLeft and frameRight; the voice had finished by the rest.
    struct Phased
    {
        bool active = false;
        int frames = 0;
        int lane = -1;
        bool inLane = false;
        int laneFrames = 0;
        bool invert = false;
        // The ladder's counts of computations and clears that the lane has taken.
        std::uint32_t computations = 0, clears = 0;
    };
    Phased phased;
    std::array<float, LadderVoiceLanes::maxFrames> frameLevels{}, frameGains{}, frameLeft{}, frameRight{};
    std::array<LadderEvent, maxLadderEvents> ladderEvents{};
    // Some fifty reads at every parameter update: inline, as the read itself is.
    [[gnu::always_inline]] float parameter(int index) const { return getVoiceParameterValue(index); }
    bool flag(int index) const { return parameter(index) != 0.0f; }
    int whole(int index) const;
    void applySectionParameters(ZeziUnisonOscillator& section, const SectionKeys& keys, bool randomPhase);

    JUCE_DECLARE_NON_COPYABLE(ZeziVoice)
};
