#include "synth/ZeziVoice.h"

#include "dsp/utilities/SameBits.h"
#include "modulation/ModulationManager.h"
#include "modulation/PublishedModulationRow.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ValueChangeMark.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "synth/QMInstrument.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace I = ZeziParameterIndex;

ZeziVoice::ZeziVoice(QMPluginProcessor& p, int index) : QMInstrumentVoice(p, index)
{
    glide.setTime(0.5f);
    if (p.oversampledDomain != nullptr)
        ZeziVoice::setDomain(*p.oversampledDomain);
}

ZeziVoice::~ZeziVoice() = default;

int ZeziVoice::whole(int index) const
{
    // Modes and counts are small: a value outside the int range cannot come from the parameters.
    const float v = std::trunc(parameter(index));
    return std::fabs(v) < 1.0e6f ? static_cast<int>(v) : 0;
}

void ZeziVoice::setDomain(gam::Domain& domain)
{
    QMInstrumentVoice::setDomain(domain);
    oscillator1.setDomain(domain);
    oscillator2.setDomain(domain);
    mixer.setDomain(domain);
    filter.setDomain(domain);
    panner.setDomain(domain);
}

namespace
{
constexpr ZeziVoice::SectionKeys section1Keys{
    I::osc1UniNum, I::osc1Mode,  I::sub1Tune,   I::osc1Ctrl1,   I::osc1Ctrl2,  I::osc1Ctrl3,
    I::gain1,      I::osc1Pan,   I::osc1Drift,  I::osc1UniTune, I::osc1UniSub, I::osc1UniP1,
    I::osc1UniP2,  I::osc1UniP3, I::osc1UniPan, I::osc1Stereo,  I::osc1Enable};
constexpr ZeziVoice::SectionKeys section2Keys{
    I::osc2UniNum, I::osc2Mode,  I::sub2Tune,   I::osc2Ctrl1,   I::osc2Ctrl2,  I::osc2Ctrl3,
    I::gain2,      I::osc2Pan,   I::osc2Drift,  I::osc2UniTune, I::osc2UniSub, I::osc2UniP1,
    I::osc2UniP2,  I::osc2UniP3, I::osc2UniPan, I::osc2Stereo,  I::osc2Enable};

// A settled ramp: its step returns at once and changes nothing.
bool holds(const QMInterpolatorLinear& s)
{
    return s.rampFinished && s.target == s.rampTarget;
}
} // namespace

void ZeziVoice::applySectionParameters(ZeziUnisonOscillator& section, const SectionKeys& keys,
                                       bool randomPhase)
{
    section.setUnisonCount(whole(keys.unisonCount) + 1);
    section.setMode(whole(keys.mode));
    section.subSmoother.setTarget(parameter(keys.sub));
    section.p1Smoother.setTarget(parameter(keys.ctrl1));
    section.p2Smoother.setTarget(parameter(keys.ctrl2));
    section.p3Smoother.setTarget(parameter(keys.ctrl3));
    section.setLevel(parameter(keys.gain));
    section.setPan(parameter(keys.pan));
    section.setOscillatorFlag(flag(keys.drift));
    section.detune = parameter(keys.uniTune);
    section.subSpread = parameter(keys.uniSub);
    section.p1Spread = parameter(keys.uniP1);
    section.p2Spread = parameter(keys.uniP2);
    section.p3Spread = parameter(keys.uniP3);
    section.panSpreadSmoother.setTarget(parameter(keys.uniPan));
    section.randomPhase = randomPhase;
    section.setStereo(flag(keys.stereo));
    section.setEnabled(flag(keys.enable));
}

void ZeziVoice::updateParameters()
{
    lastRead.valid = false;
    pitchWritten = false;
    mixer.setMode(whole(I::mixMode));
    mixer.blend.setTarget(parameter(I::mixSpecial));
    oscillator1Tune = parameter(I::osc1Tune);
    oscillator2Tune = parameter(I::osc2Tune);
    const bool randomPhase = processor.randomUnisonPhaseParameter != nullptr &&
                             processor.randomUnisonPhaseParameter->getModulatedValue() != 0.0f;
    applySectionParameters(oscillator1, section1Keys, randomPhase);
    applySectionParameters(oscillator2, section2Keys, randomPhase);

    updateVelocityGain(false);
    panner.pan.setTarget(parameter(I::pan));

    filter.setCutoff(parameter(I::cutoff));
    filter.setResonance(parameter(I::resonance));
    filter.setDrive(parameter(I::drive));
    filter.setFilterType(whole(I::filterMode));
    const bool filterOn = flag(I::filterEnable);
    filter.enableFader.switchTo(filterOn ? 1.0f : 0.0f);
    filter.enabled = filterOn;
    filter.invert = flag(I::filterInvert);
    filter.setDriveOn(flag(I::driveOn));

    mixer.on = oscillator1.enabled && oscillator2.enabled;

    if (legato && processor.legatoParameter != nullptr)
    {
        if (processor.instrument != nullptr)
            glide.setConstantRate(processor.instrument->legatoRate.load(std::memory_order_relaxed));
        const float legatoValue = processor.legatoParameter->getModulatedValue();
        glide.setTime(legatoValue * legatoValue);
    }

    stepSectionControls();
}

void ZeziVoice::stepSectionControls()
{
    const int interval = modulationManager != nullptr ? modulationManager->voiceTickInterval() : 16;
    for (auto* section : {&oscillator1, &oscillator2})
        if (section->enabled)
        {
            section->setControlSmoothing(interval);
            section->updateControls();
        }
    takenPitch = writtenPitch;
}

void ZeziVoice::refreshParameters()
{
    // Taken before the reads: a write during them raises the mark past it, and the next refresh reads again.
    const auto mark = ValueChangeMark::current();
    const auto* row = modulationManager != nullptr ? modulationManager->getAudioRow() : nullptr;
    const ReadStamp stamp{true,
                          mark,
                          row,
                          row != nullptr ? row->serial : 0u,
                          modulationManager != nullptr ? modulationManager->voiceTickInterval() : 16,
                          voiceIndex};
    // The glide's settings come from outside the parameters.
    if (reuseReads && !legato && lastRead.valid && lastRead.mark == stamp.mark && lastRead.row == stamp.row &&
        lastRead.rowSerial == stamp.rowSerial && lastRead.interval == stamp.interval &&
        lastRead.voice == stamp.voice)
    {
        pitchWritten = false;
        stepSectionControls();
        return;
    }
    updateParameters();
    if (!legato)
        lastRead = stamp;
}

void ZeziVoice::noteStarted()
{
    QMInstrumentVoice::noteStarted();
    // The parameter read above updated the kinds' pitch before the note's frequency was known: without
    // this the first 100 samples of a note would sound at the previous note's pitch.
    voicePitch = getTunedFrequency();
    writeFrequencies();
    takePitch();
}

StereoFrame ZeziVoice::renderNextFrame()
{
    return renderFrame();
}

StereoFrame ZeziVoice::renderFrame()
{
    if (finished)
        return {};
    pressure.getNextValue();
    timbre.getNextValue();
    if (modulationManager != nullptr)
    {
        const auto steps = modulationManager->voiceSteps(voiceIndex);
        if (modulationManager->tickVoice(voiceRecord, voiceIndex))
            refreshParameters();
        else if (modulationManager->voiceSteps(voiceIndex) != steps && movedSinceRead())
            refreshAtStep();
    }
    if (envelope.done)
    {
        finished = true;
        return {};
    }
    frameControls();
    const auto o2 = oscillator2.renderFrame();
    const auto o1 = oscillator1.renderFrame();
    const float g = velocityGain.getNextValue();
    const float e = envelope.process();
    return finishFrame(o1, o2, g, e);
}

void ZeziVoice::frameControls()
{
    envelope.setSustainLevel(sustainLevel.target);
    if (legato)
    {
        baseFrequency = glide.getNextValue();
        notePitchbendChanged();
        if (isActive() && currentlyPlayingNote.keyState == juce::MPENote::off)
            idle = true;
    }
    voicePitch = getTunedFrequency();
    if (!pitchWritten || voicePitch != writtenPitch)
        writeFrequencies();
}

inline void ZeziVoice::mixFrame(StereoFrame o1, StereoFrame o2)
{
    if (mixer.on)
    {
        const float left = mixer.mix(o1.left, o2.left);
        const float right = o1.left == o1.right && o2.left == o2.right ? left : mixer.mix(o1.right, o2.right);
        mixer.lastOutput = {left, right};
        mixedFrame = mixer.lastOutput;
    }
    else
        mixedFrame = {o1.left + o2.left, o1.right + o2.right};
}

inline StereoFrame ZeziVoice::finishMixed(float g, float e)
{
    const auto f = filter.processStereo(mixedFrame);
    amplifiedFrame = {f.left * e * g, f.right * e * g};
    return panner.process(amplifiedFrame);
}

StereoFrame ZeziVoice::finishFrame(StereoFrame o1, StereoFrame o2, float g, float e)
{
    if (filter.enabled)
        filter.updateCoefficients();
    mixFrame(o1, o2);
    return finishMixed(g, e);
}

void ZeziVoice::renderNextBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (!spans)
    {
        addFrames(output, startSample, numSamples, [this] { return renderFrame(); });
        return;
    }
    if (!isActive() || output.getNumChannels() < 2)
        return;
    auto* left = output.getWritePointer(0, startSample);
    auto* right = output.getWritePointer(1, startSample);
    // Spans of frames: first every frame's controls (the row's clock, the envelope, the gains, the pitch),
    // then both sections' frames in one go, then the frames' mix, filter, gain and pan. Nothing the
    // sections play changes inside a span: a parameter read ends it, and the frame that asked for the read
    // begins the next one.
    int done = 0;
    while (done < numSamples && !finished)
    {
        const int frames = controlSpan(std::min(numSamples - done, maxSpan));
        oscillator2.renderSpan(o2Left.data(), o2Right.data(), frames);
        oscillator1.renderSpan(o1Left.data(), o1Right.data(), frames);
        for (int f = 0; f < frames; ++f)
        {
            const auto k = static_cast<size_t>(f);
            const auto frame =
                finishFrame({o1Left[k], o1Right[k]}, {o2Left[k], o2Right[k]}, gains[k], levels[k]);
            left[done + f] += frame.left;
            right[done + f] += frame.right;
        }
        done += frames;
    }
    // A finished voice adds silence, as its frames would.
    for (; done < numSamples; ++done)
    {
        left[done] += 0.0f;
        right[done] += 0.0f;
    }
}

bool ZeziVoice::beginPhased(int numSamples, LadderVoiceLanes& lanes, int lane)
{
    phased = {};
    phased.active = isActive();
    if (!phased.active)
        return false;
    const auto& moog = filter.moog;
    // Pan law 1 scales in double; the others are the frame times the pan's factors.
    if (lane >= 0 && filter.ladderFitsLanes() && filter.ladderChannelsLinked() && panner.getPanLaw() != 1)
    {
        phased.lane = lane;
        phased.inLane = true;
        phased.invert = filter.invert;
        // The first frame takes the coefficients.
        phased.computations = moog.computations - 1u;
        phased.clears = moog.clears;
        auto& l = lanes.lanes[static_cast<size_t>(lane)];
        l.events = ladderEvents.data();
        l.eventCount = 0;
        l.frames = 0;
        for (int i = 0; i < 4; ++i)
            l.state[static_cast<size_t>(i)] = moog.state(i);
    }
    float* const inputs = phased.inLane ? lanes.input(lane) : nullptr;
    // As renderNextBlock, but a frame in the lane stops before its ladder and keeps what it needs after.
    int done = 0;
    while (done < numSamples && !finished)
    {
        const int frames = controlSpan(std::min(numSamples - done, maxSpan));
        oscillator2.renderSpan(o2Left.data(), o2Right.data(), frames);
        oscillator1.renderSpan(o1Left.data(), o1Right.data(), frames);
        // Only a parameter read at the span's start changes the filter's settings.
        if (phased.inLane && !(filter.ladderFitsLanes() && filter.invert == phased.invert))
            leaveLane(lanes, done);
        for (int f = 0; f < frames; ++f)
        {
            // After a span's first frame nothing but the smoothers moves the filter and the pan.
            if (f == 1 && phased.inLane)
            {
                f = settledLaneFrames(inputs, done, f, frames);
                if (f == frames)
                    break;
            }
            const auto k = static_cast<size_t>(f);
            const auto at = static_cast<size_t>(done + f);
            StereoFrame frame;
            if (phased.inLane)
            {
                // The bank's update of its active ladder.
                filter.moog.updateCoefficients();
                mixFrame({o1Left[k], o1Right[k]}, {o2Left[k], o2Right[k]});
                const bool moved =
                    filter.moog.computations != phased.computations || filter.moog.clears != phased.clears;
                if (sameBits(mixedFrame.left, mixedFrame.right) && (!moved || recordLadder(lanes, done + f)))
                {
                    inputs[at * LadderVoiceLanes::maxLanes] = mixedFrame.left;
                    const auto pan = panner.process({1.0f, 1.0f});
                    frameLevels[at] = levels[k];
                    frameGains[at] = gains[k];
                    frameLeft[at] = pan.left;
                    frameRight[at] = pan.right;
                    continue;
                }
                leaveLane(lanes, done + f);
                frame = finishMixed(gains[k], levels[k]);
            }
            else
                frame = finishFrame({o1Left[k], o1Right[k]}, {o2Left[k], o2Right[k]}, gains[k], levels[k]);
            frameLeft[at] = frame.left;
            frameRight[at] = frame.right;
        }
        done += frames;
    }
    phased.frames = done;
    if (phased.inLane)
    {
        phased.laneFrames = done;
        lanes.lanes[static_cast<size_t>(lane)].frames = done;
    }
    return phased.lane >= 0;
}

namespace
{
// mix() of a switched-off mixer.
struct SumMix
{
    float operator()(float x, float y) const { return x + y; }
#if defined(__SSE2__)
    __m128 operator()(__m128 x, __m128 y) const
    {
        return _mm_add_ps(x, y);
    }
#endif
};

// The lane's inputs for frames [from, frames) of a span (`to` at frame 0): each frame's mix of the sections'
// channels, up to the first frame whose mixed channels differ. Returns that frame, or frames.
template <typename Mix>
int mixMonoFrames(const Mix& mix, const float* o1Left, const float* o1Right, const float* o2Left,
                  const float* o2Right, float* to, int from, int frames)
{
    constexpr auto stride = static_cast<size_t>(LadderVoiceLanes::maxLanes);
    int f = from;
#if defined(__SSE2__)
    for (; f + 4 <= frames; f += 4)
    {
        const auto k = static_cast<size_t>(f);
        const __m128 left = mix(_mm_loadu_ps(o1Left + k), _mm_loadu_ps(o2Left + k));
        const __m128 right = mix(_mm_loadu_ps(o1Right + k), _mm_loadu_ps(o2Right + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(left), _mm_castps_si128(right))) != 0xffff)
            break;
        alignas(16) float sums[4];
        _mm_store_ps(sums, left);
        float* const at = to + k * stride;
        at[0] = sums[0];
        at[stride] = sums[1];
        at[2 * stride] = sums[2];
        at[3 * stride] = sums[3];
    }
#endif
    for (; f < frames; ++f)
    {
        const auto k = static_cast<size_t>(f);
        const float left = mix(o1Left[k], o2Left[k]);
        if (!sameBits(left, mix(o1Right[k], o2Right[k])))
            break;
        to[k * stride] = left;
    }
    return f;
}
} // namespace

int ZeziVoice::settledLaneFrames(float* inputs, int done, int from, int frames)
{
    // A settled smoother's step leaves it as it is, so the cutoff stays within the ladder's tolerance, no
    // coefficients are computed and every frame's pan factors are the last ones.
    const auto& cutoff = filter.moog.cutoffSmoother;
    if (!panner.pan.isSettled() || !cutoff.isSettled() ||
        !(std::fabs(cutoff.current - filter.moog.lastCutoff) < 0.001f))
        return from;
    float* const to = inputs + static_cast<size_t>(done) * LadderVoiceLanes::maxLanes;
    const auto mixFrames = [&](const auto& mix)
    {
        const int f = mixMonoFrames(mix, o1Left.data(), o1Right.data(), o2Left.data(), o2Right.data(), to,
                                    from, frames);
        if (f > from)
        {
            const auto last = static_cast<size_t>(f - 1);
            mixedFrame = {mix(o1Left[last], o2Left[last]), mix(o1Right[last], o2Right[last])};
        }
        return f;
    };
    // While the blend holds, a crossfade is the same function of the sections' frames in every frame.
    int f = from;
    switch (mixer.heldMix())
    {
    case ZeziOscillatorMixer::heldSum:
        f = mixFrames(SumMix{});
        break;
    case ZeziOscillatorMixer::heldLinear:
        f = mixFrames(MixerLinearFade{mixer.blend.current});
        break;
    case ZeziOscillatorMixer::heldEqual:
        f = mixFrames(MixerEqualFade(mixer.blend.current));
        break;
    case ZeziOscillatorMixer::heldNone:
        return from;
    }
    // A mixer that is on keeps its last frame, as mixStereo() does.
    if (mixer.on)
        mixer.lastOutput = mixedFrame;
    if (f == from)
        return f;
    const auto pan = panner.process({1.0f, 1.0f});
    std::copy(levels.begin() + from, levels.begin() + f, frameLevels.begin() + done + from);
    std::copy(gains.begin() + from, gains.begin() + f, frameGains.begin() + done + from);
    std::fill(frameLeft.begin() + done + from, frameLeft.begin() + done + f, pan.left);
    std::fill(frameRight.begin() + done + from, frameRight.begin() + done + f, pan.right);
    return f;
}

bool ZeziVoice::recordLadder(LadderVoiceLanes& lanes, int frame)
{
    const auto& moog = filter.moog;
    auto& lane = lanes.lanes[static_cast<size_t>(phased.lane)];
    if (lane.eventCount == maxLadderEvents)
        return false;
    ladderEvents[static_cast<size_t>(lane.eventCount++)] = {frame, moog.clears != phased.clears,
                                                            moog.coefficients()};
    phased.computations = moog.computations;
    phased.clears = moog.clears;
    return true;
}

void ZeziVoice::leaveLane(LadderVoiceLanes& lanes, int frame)
{
    auto& lane = lanes.lanes[static_cast<size_t>(phased.lane)];
    phased.inLane = false;
    phased.laneFrames = frame;
    lane.frames = frame;
    if (frame > 0)
    {
        lanes.run(1u << phased.lane);
        takeLaneState(lane);
    }
    lane.frames = 0;
}

void ZeziVoice::takeLaneState(const LadderVoiceLanes::Lane& lane)
{
    filter.setLinkedLadderState(lane.state);
    // A clear since the lane's last frame comes after them.
    if (filter.moog.clears != phased.clears)
        filter.moog.clear();
}

void ZeziVoice::endPhased(juce::AudioBuffer<float>& output, int startSample, int numSamples,
                          LadderVoiceLanes& lanes)
{
    if (!phased.active)
        return;
    if (phased.inLane && phased.laneFrames > 0)
        takeLaneState(lanes.lanes[static_cast<size_t>(phased.lane)]);
    auto* left = output.getWritePointer(0, startSample);
    auto* right = output.getWritePointer(1, startSample);
    int f = 0;
    if (phased.laneFrames > 0)
    {
        // The rest of processStereo at the fade's end, then finishMixed's gains and pan.
        const float* x = lanes.input(phased.lane);
        const float* y = lanes.output(phased.lane);
#if defined(__SSE2__)
        // Four frames at a time, each with the operations of the frame below.
        constexpr auto stride = static_cast<size_t>(LadderVoiceLanes::maxLanes);
        const auto strided = [](const float* v)
        {
            return _mm_setr_ps(v[0], v[stride], v[2 * stride], v[3 * stride]);
        };
        for (; f + 4 <= phased.laneFrames; f += 4)
        {
            const auto at = static_cast<size_t>(f);
            const auto i = at * stride;
            __m128 filtered = strided(y + i);
            if (phased.invert)
                filtered = _mm_sub_ps(strided(x + i), filtered);
            const __m128 amplified = _mm_mul_ps(_mm_mul_ps(filtered, _mm_loadu_ps(&frameLevels[at])),
                                                _mm_loadu_ps(&frameGains[at]));
            _mm_storeu_ps(left + f, _mm_add_ps(_mm_loadu_ps(left + f),
                                               _mm_mul_ps(amplified, _mm_loadu_ps(&frameLeft[at]))));
            _mm_storeu_ps(right + f, _mm_add_ps(_mm_loadu_ps(right + f),
                                                _mm_mul_ps(amplified, _mm_loadu_ps(&frameRight[at]))));
        }
#endif
        for (; f < phased.laneFrames; ++f)
        {
            const auto at = static_cast<size_t>(f);
            const auto i = at * LadderVoiceLanes::maxLanes;
            const float filtered = phased.invert ? x[i] - y[i] : y[i];
            const float amplified = filtered * frameLevels[at] * frameGains[at];
            left[f] += amplified * frameLeft[at];
            right[f] += amplified * frameRight[at];
        }
    }
    for (; f < phased.frames; ++f)
    {
        left[f] += frameLeft[static_cast<size_t>(f)];
        right[f] += frameRight[static_cast<size_t>(f)];
    }
    // A finished voice adds silence, as its frames would.
    for (; f < numSamples; ++f)
    {
        left[f] += 0.0f;
        right[f] += 0.0f;
    }
}

int ZeziVoice::controlSpan(int most)
{
    // Nothing between the frames of a span sets the pressure's or timbre's targets, the velocity gain's or
    // the envelope's settings but a read at its first frame (a read asked for later ends the span), and
    // nothing that runs between them reads the gain or the envelope: a settled ramp is not stepped, the
    // gains and levels come after the clock, and without legato the pitch and sustain are set at the first
    // frame, after its read, as every later frame would set them again.
    const bool inputsHeld = holds(pressure) && holds(timbre);
    const bool open = envelope.staysOpen();
    // The clock's ticks that only count are counted together, before the next tick that may step or
    // refresh and when the span ends.
    int quiet = modulationManager != nullptr ? modulationManager->quietVoiceTicks(voiceIndex) : 0;
    int counted = 0;
    int frames = 0;
    // Frames after the first whose clock only counts, with the inputs held, an open envelope and no glide,
    // do nothing else: they are counted together.
    const bool countOnly = inputsHeld && open && !legato;
    for (; frames < most; ++frames)
    {
        if (countOnly && quiet > 0 && frames > 0)
        {
            const int n = std::min(quiet, most - frames);
            quiet -= n;
            counted += n;
            frames += n - 1;
            continue;
        }
        if (refreshPending)
        {
            // The frame whose clock asked for a read after the last span: its read comes now.
            refreshPending = false;
            refreshParameters();
        }
        else if (stepPending)
        {
            // The frame whose step found the cutoff or the pitch moved, after the last span.
            stepPending = false;
            refreshAtStep();
        }
        else
        {
            if (!inputsHeld)
            {
                pressure.getNextValue();
                timbre.getNextValue();
            }
            if (quiet > 0)
            {
                --quiet;
                ++counted;
            }
            else if (modulationManager != nullptr)
            {
                if (counted > 0)
                    modulationManager->countQuietVoiceTicks(voiceIndex, counted);
                counted = 0;
                const auto steps = modulationManager->voiceSteps(voiceIndex);
                const bool read = modulationManager->tickVoice(voiceRecord, voiceIndex);
                quiet = modulationManager->quietVoiceTicks(voiceIndex);
                // A step that finds the cutoff or the pitch moved ends the span as a read does: the frames
                // before it keep what they had.
                const bool moved =
                    !read && modulationManager->voiceSteps(voiceIndex) != steps && movedSinceRead();
                if (read || moved)
                {
                    if (frames > 0)
                    {
                        (read ? refreshPending : stepPending) = true;
                        break;
                    }
                    if (read)
                        refreshParameters();
                    else
                        refreshAtStep();
                }
            }
        }
        if (envelope.done)
        {
            finished = true;
            break;
        }
        if (legato || frames == 0)
            frameControls();
        if (!open)
            levels[static_cast<size_t>(frames)] = envelope.process();
    }
    if (counted > 0)
        modulationManager->countQuietVoiceTicks(voiceIndex, counted);
    if (velocityGain.isSettled())
        std::fill(gains.begin(), gains.begin() + frames, velocityGain.current);
    else
        for (int f = 0; f < frames; ++f)
            gains[static_cast<size_t>(f)] = velocityGain.getNextValue();
    if (open)
        envelope.processSpan(levels.data(), frames);
    return frames;
}

void ZeziVoice::killVoice()
{
    if (!envelope.done && envelope.output != 0.0f)
    {
        // Keeps the envelope's level: a note started next on this voice attacks from there.
        clearCurrentNote();
        envelope.cancelRelease();
        envelope.trigger(false);
        idle = true;
        return;
    }
    clearCurrentNote();
    envelope.cancelRelease();
    envelope.trigger(true);
    idle = true;
    oscillator1.resetPhases();
    oscillator2.resetPhases();
    timbre.jumpTo(0.0f);
    pressure.jumpTo(0.0f);
    updateParameters();
    oscillator1.reset();
    oscillator2.reset();
    filter.reset();
    mixer.settle();
    panner.reset();
    timbre.jumpTo(0.0f);
    pressure.jumpTo(0.0f);
}

void ZeziVoice::clearVoice()
{
    QMInstrumentVoice::clearVoice();
    // The present parameters first, so the smoothers snap to them and no filter reset dips its gain.
    updateParameters();
    oscillator1.clear();
    oscillator2.clear();
    filter.clear();
    mixer.clear();
    amplifiedFrame = mixedFrame = {};
    // The kinds take up the pitch at the reset's control update, as a fresh voice's do.
    voicePitch = baseFrequency;
    writeFrequencies();
    resetVoice();
}

void ZeziVoice::readStartedNote(bool reset)
{
    // The note's start reads every parameter: nothing waits for a read or a step.
    refreshPending = stepPending = false;
    updateParameters();
    if (!reset)
        return;
    // From silence the filter starts at the note's own cutoff and level: the reset clears its state.
    filter.settleCutoff();
    resetState();
}

bool ZeziVoice::movedSinceRead() const
{
    return writtenPitch != takenPitch || parameter(I::cutoff) != filter.getCutoffTarget();
}

void ZeziVoice::refreshAtStep()
{
    filter.setCutoff(parameter(I::cutoff));
    if (writtenPitch != takenPitch)
        takePitch();
}

void ZeziVoice::takePitch()
{
    for (auto* section : {&oscillator1, &oscillator2})
        if (section->enabled)
            section->updatePitch();
    takenPitch = writtenPitch;
}

void ZeziVoice::resetVoice()
{
    updateParameters();
    resetState();
}

void ZeziVoice::resetState()
{
    oscillator1.reset();
    oscillator2.reset();
    filter.reset();
    mixer.settle();
    panner.reset();
    timbre.jumpTo(0.0f);
    pressure.jumpTo(0.0f);
}
