/*
 * Plays one oscillator section as several copies, each in its own bank, spread in pitch, controls
 * and pan and summed. Base frequencies come from writeFrequencies; updateControls steps the
 * control smoothers and, unless controlsHold finds the inputs unchanged, spreads the values over
 * the copies. renderSpan then takes one of three paths: lanes for several mono Classic copies,
 * tick spans for a single copy, or renderCopies frame by frame. While lanesLive is set the lanes
 * hold the running state, so leaveLanes must hand it back before the kinds are reset, replaced or
 * run.
 */
#include "synth/ZeziUnisonOscillator.h"

#include "dsp/utilities/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZeziUnisonOscillator::ZeziUnisonOscillator()
{
    levelSmoother.jumpTo(1.0f);
}

void ZeziUnisonOscillator::setMode(int mode)
{
    // Banks past unisonCount keep their older mode. A new kind needs the lanes emptied first and
    // its base frequency written anew; a different number for the same kind, such as 40 after 0,
    // both Classic, only updates the bank.
    for (int i = 0; i < unisonCount; ++i)
    {
        auto& bank = banks[static_cast<size_t>(i)];
        if (&bank.kindForMode(mode) != bank.selected)
        {
            leaveLanes();
            frequenciesWritten = false;
        }
        else if (bank.mode == mode)
            continue;
        bank.setMode(mode);
    }
}

void ZeziUnisonOscillator::leaveLanes()
{
    if (!lanesLive)
        return;
    applied.valid = false;
    // The kinds take over whole states: the lanes' skips resume side by side first.
    lanes.resumeAll();
    // lanes.copies is the number loaded, which can differ from the count now in use.
    lanes.store(banks.data(), lanes.copies);
    lanesLive = false;
}

bool ZeziUnisonOscillator::lanesFit(int copies) const
{
    if (!vectorised || stereo || copies < 2 || !ClassicUnisonLanes::available())
        return false;
    for (int i = 0; i < copies; ++i)
    {
        const auto& bank = banks[static_cast<size_t>(i)];
        // Compares kinds, not mode numbers, since an out-of-range mode also selects Classic.
        if (bank.selected != &bank.classic)
            return false;
    }
    return true;
}

void ZeziUnisonOscillator::setUnisonCount(int count)
{
    if (std::clamp(count, 1, maxCopies) != unisonCount)
    {
        leaveLanes();
        frequenciesWritten = false;
    }
    unisonCount = std::clamp(count, 1, maxCopies);
    // Also divides the detune, control and pan spreads into steps per copy.
    unisonGain = 1.0f / static_cast<float>(unisonCount);
}

void ZeziUnisonOscillator::setSkipUnheard(bool on)
{
    applied.valid = false;
    // Covers every bank, so copies added later have the setting too; live lanes must then reload
    // it.
    for (auto& bank : banks)
        bank.classic.skipUnheard = on;
    if (lanesLive)
        lanes.loadControls(banks.data(), lanes.copies);
}

void ZeziUnisonOscillator::setOscillatorFlag(bool drift)
{
    for (int i = 0; i < unisonCount; ++i)
        banks[static_cast<size_t>(i)].selected->driftEnabled = drift;
}

void ZeziUnisonOscillator::writeFrequencies(float f, int copies)
{
    // Remembers what the frequencies were written for; setMode and setUnisonCount lower the flag
    // when that stops being true.
    frequenciesWritten = true;
    writtenFrequency = f;
    writtenDetune = detune;
    writtenCopies = copies;
    banks[0].selected->baseFrequency = f;
    if (copies == 1)
        return;
    // f (1 + i detune^2 / count): every copy at or above the main pitch.
    const float k = detune * f * detune * unisonGain;
    // At f = 440, detune = 0.5 and four copies, k is 27.5, giving 440, 467.5, 495 and 522.5.
    for (int i = 1; i < copies; ++i)
        banks[static_cast<size_t>(i)].selected->baseFrequency = f + static_cast<float>(i) * k;
}

void ZeziUnisonOscillator::updateKindPitch(QMOscBase& kind) const
{
    if (stereo)
        kind.updatePitchStereo();
    else
        kind.updatePitch();
}

// True when applying the controls would repeat the last pass. It leans towards false: only mono
// Classic copies without drift qualify, and the gain, rate, controls, spreads and base frequencies
// must all match the remembered ones.
bool ZeziUnisonOscillator::controlsHold(int copies) const
{
    if (!reuseControls || !applied.valid || stereo || lanesLive != applied.lanesLive ||
        copies != applied.copies || !sameBits(unisonGain, applied.gain) || subSmoother.spu() != applied.rate)
        return false;
    // Comparing bits lets an unchanged NaN count as equal and keeps 0 and -0 apart.
    const std::array<float, 4> spreads{subSpread, p1Spread, p2Spread, p3Spread};
    // Byte equality of the floats is bit equality.
    if (std::memcmp(currentControls.data(), applied.controls.data(), sizeof(applied.controls)) != 0 ||
        std::memcmp(spreads.data(), applied.spreads.data(), sizeof(applied.spreads)) != 0)
        return false;
    for (int i = 0; i < copies; ++i)
    {
        const auto& bank = banks[static_cast<size_t>(i)];
        if (bank.selected != &bank.classic || bank.classic.driftEnabled ||
            !sameBits(bank.classic.baseFrequency, applied.frequencies[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

// Belongs after applyControls: the finiteness test reads the subRatio just written.
void ZeziUnisonOscillator::rememberControls(int copies)
{
    // A sub generator set to a non-finite pitch takes it up anew at every update.
    applied.valid = true;
    for (int i = 0; i < copies; ++i)
    {
        const auto& kind = *banks[static_cast<size_t>(i)].selected;
        applied.valid = applied.valid && std::isfinite(kind.frequency * kind.subRatio);
    }
    applied.lanesLive = lanesLive;
    applied.copies = copies;
    applied.gain = unisonGain;
    applied.rate = subSmoother.spu();
    applied.controls = currentControls;
    applied.spreads = {subSpread, p1Spread, p2Spread, p3Spread};
    for (int i = 0; i < copies; ++i)
        applied.frequencies[static_cast<size_t>(i)] = banks[static_cast<size_t>(i)].selected->baseFrequency;
}

void ZeziUnisonOscillator::updateControls()
{
    // Stepped before the reuse test, so the smoothers advance once per call even when nothing is
    // written.
    currentControls = {subSmoother.getNextValue(), p1Smoother.getNextValue(), p2Smoother.getNextValue(),
                       p3Smoother.getNextValue()};
    const int copies = copiesInUse();
    // The same inputs would write the same controls, increments and lane settings again.
    if (controlsHold(copies))
        return;
    applyControls(copies);
    rememberControls(copies);
}

void ZeziUnisonOscillator::applyControls(int copies)
{
    const auto& c = currentControls;

    auto& main = *banks[0].selected;
    main.subRatio = c[0];
    main.param1 = c[1];
    main.param2 = c[2];
    main.param3 = c[3];
    updateKindPitch(main);

    if (copies == 1)
        return;
    // The parameter steps share out the room left up to 1: c[1] = 0.2, p1Spread = 1 and four
    // copies give a step of 0.2, so the copies get 0.2, 0.4, 0.6 and 0.8. The sub ratio has no
    // such ceiling and rises by the squared spread over the count.
    controlSteps = {subSpread * subSpread * unisonGain, (1.0f - c[1]) * p1Spread * unisonGain,
                    (1.0f - c[2]) * p2Spread * unisonGain, (1.0f - c[3]) * p3Spread * unisonGain};
    const auto& d = controlSteps;
    for (int j = 1; j < copies; ++j)
    {
        auto& kind = *banks[static_cast<size_t>(j)].selected;
        const auto fj = static_cast<float>(j);
        kind.subRatio = c[0] + fj * d[0];
        kind.param1 = c[1] + fj * d[1];
        kind.param2 = c[2] + fj * d[2];
        kind.param3 = c[3] + fj * d[3];
        updateKindPitch(kind);
    }
    if (lanesLive)
        lanes.loadControls(banks.data(), lanes.copies);
}

// Recomputes pitch from the controls already in the kinds, without stepping a smoother.
void ZeziUnisonOscillator::updatePitch()
{
    const int copies = copiesInUse();
    for (int i = 0; i < copies; ++i)
        updateKindPitch(*banks[static_cast<size_t>(i)].selected);
    if (lanesLive)
        lanes.loadControls(banks.data(), lanes.copies);
}

void ZeziUnisonOscillator::setControlSmoothing(int n)
{
    // A smoother stepped once every n frames needs its time cut by n to keep the same pace: n = 4
    // gives 0.0025. The max keeps n = 0 from dividing by zero.
    const float time = 0.01f / static_cast<float>(std::max(n, 1));
    subSmoother.setTime(time);
    p1Smoother.setTime(time);
    p2Smoother.setTime(time);
    p3Smoother.setTime(time);
}

void ZeziUnisonOscillator::renderSpan(float* left, float* right, int frames)
{
    // Disabled, the buffers are still overwritten with silence, while phases and smoothers stand
    // still.
    if (!enabled)
    {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    // Counts, kinds and stereo change only between spans, at parameter updates.
    const int copies = copiesInUse();
    // A span that leaves the lanes here is rendered by the kinds; the lanes can load again at the
    // next span at the earliest, since the second test runs only when they were not live.
    if (lanesLive && (copies != lanes.copies || stereo))
        leaveLanes();
    else if (!lanesLive && lanesFit(copies))
    {
        lanes.load(banks.data(), copies);
        lanesLive = true;
        // Makes the next updateControls write everything again, now into the lanes too.
        applied.valid = false;
    }
    if (!lanesLive && copies == 1 && !stereo && vectorised)
    {
        renderSingleSpan(left, right, frames);
        return;
    }
    if (!lanesLive)
    {
        for (int f = 0; f < frames; ++f)
        {
            const auto frame = renderCopies(copies);
            left[f] = frame.left;
            right[f] = frame.right;
        }
        return;
    }
    for (int start = 0; start < frames; start += maxSpan)
    {
        const int length = std::min(maxSpan, frames - start);
        std::array<float, maxSpan> pans, steps;
        // A settled smoother's step leaves its value as it is: its value is taken once for the span.
        if (panSmoother.isSettled() && panSpreadSmoother.isSettled())
        {
            std::fill_n(pans.begin(), length, panSmoother.current);
            std::fill_n(steps.begin(), length, panSpreadSmoother.current * unisonGain);
        }
        else
            for (int f = 0; f < length; ++f)
            {
                pans[(size_t)f] = panSmoother.getNextValue();
                steps[(size_t)f] = panSpreadSmoother.getNextValue() * unisonGain;
            }
        float* l = left + start;
        float* r = right + start;
        lanes.render(banks.data(), pans.data(), steps.data(), length, l, r);
        if (levelSmoother.isSettled())
            scaleSpan(l, r, length, levelSmoother.current);
        else
            for (int f = 0; f < length; ++f)
            {
                const float v = levelSmoother.getNextValue();
                // Same order of multiplication as in renderCopies, so the scaling rounds alike on
                // both paths.
                l[f] = l[f] * v * unisonGain;
                r[f] = r[f] * v * unisonGain;
            }
    }
}

void ZeziUnisonOscillator::renderSingleSpan(float* left, float* right, int frames)
{
    // A kind's ticks do not depend on the pan or level, so a span of them comes first.
    auto& main = banks[0];
    std::array<float, maxSpan> values;
    for (int start = 0; start < frames; start += maxSpan)
    {
        const int length = std::min(maxSpan, frames - start);
        main.selected->tickSpan(values.data(), length);
        for (int f = 0; f < length; ++f)
        {
            main.setPan(panSmoother.getNextValue());
            const float v = levelSmoother.getNextValue();
            left[start + f] = values[static_cast<size_t>(f)] * main.leftGain * v;
            right[start + f] = values[static_cast<size_t>(f)] * main.rightGain * v;
        }
    }
}

void ZeziUnisonOscillator::scaleSpan(float* left, float* right, int frames, float level) const
{
    // Held in a local: a write through left or right could alias a float member and force a reload
    // in each pass.
    const float gain = unisonGain;
    for (int f = 0; f < frames; ++f)
    {
        left[f] = left[f] * level * gain;
        right[f] = right[f] * level * gain;
    }
}

StereoFrame ZeziUnisonOscillator::renderCopies(int copies)
{
    const float p = panSmoother.getNextValue();
    auto& main = banks[0];
    main.setPan(p);
    // One copy needs neither the pan spread nor unisonGain, and panSpreadSmoother does not step.
    if (copies == 1)
    {
        const float v = levelSmoother.getNextValue();
        const auto f = stereo ? main.renderStereoPanned() : main.renderMonoPanned();
        return {f.left * v, f.right * v};
    }

    const float step = panSpreadSmoother.getNextValue() * unisonGain;
    StereoFrame sum;
    for (int i = 0; i < copies; ++i)
    {
        auto& bank = banks[static_cast<size_t>(i)];
        // With p = 0.5 and a step of 0.25, copies 0 to 3 get 0.5, 0.75, 1 and 1.25 held to 1; past
        // 1, setPan's left gain would turn negative.
        bank.setPan(std::clamp(static_cast<float>(i) * step + p, -1.0f, 1.0f));
        StereoFrame f;
        if (stereo)
            f = bank.renderStereoPanned();
        else if (bank.selected == &bank.classic)
        {
            // The default kind called directly, so its tick folds into this loop.
            const float v = bank.classic.QMOscClassic::tick();
            f = {v * bank.leftGain, v * bank.rightGain};
        }
        else
            f = bank.renderMonoPanned();
        sum.left += f.left;
        sum.right += f.right;
    }
    const float v = levelSmoother.getNextValue();
    return {sum.left * v * unisonGain, sum.right * v * unisonGain};
}

void ZeziUnisonOscillator::resetPhases()
{
    leaveLanes();
    applied.valid = false;
    for (size_t i = 0; i < banks.size(); ++i)
    {
        // The first copy starts at phase 0 even with random phases on. Every later bank draws, in
        // use or not, so the number of draws does not depend on the count.
        const float phase = i == 0 || !randomPhase ? 0.0f : phaseGenerator.uniform();
        banks[i].selected->setPhase(phase);
    }
}

void ZeziUnisonOscillator::reset()
{
    // The lanes go first: a later store would write their old state over the reset kinds.
    leaveLanes();
    applied.valid = false;
    for (int i = 0; i < unisonCount; ++i)
        banks[static_cast<size_t>(i)].selected->resetState();
    panSpreadSmoother.reset();
    subSmoother.reset();
    p1Smoother.reset();
    p2Smoother.reset();
    p3Smoother.reset();
    levelSmoother.reset();
    panSmoother.reset();
    resetPhases();
    // Last, so the kinds get the reset smoothers' values before the next frame.
    updateControls();
}

void ZeziUnisonOscillator::clear()
{
    leaveLanes();
    for (auto& bank : banks)
        bank.clear();
    // After the banks: bank.clear puts every kind at phase 0, which would wipe the random phases
    // that reset draws.
    reset();
}

void ZeziUnisonOscillator::setDomain(gam::Domain& d)
{
    // The kinds must hold the running state again before they take the new rate.
    leaveLanes();
    applied.valid = false;
    panSpreadSmoother.setDomain(d);
    subSmoother.setDomain(d);
    p1Smoother.setDomain(d);
    p2Smoother.setDomain(d);
    p3Smoother.setDomain(d);
    levelSmoother.setDomain(d);
    panSmoother.setDomain(d);
    for (auto& bank : banks)
        bank.setDomain(d);
}
