#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "synth/ClassicUnisonLanes.h"
#include "synth/OscGenerators.h"
#include "synth/QMOscBase.h"

#include "gam/RNGMulCon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

// A main and a SUB generator plus a swarm of up to seven symmetrically detuned pairs of the same shape,
// blended against the primary pair. Pairs fade in and out through their own gates, so turning OSCS never
// clicks; the swarm draws fresh random phases at every phase reset. Its own unison, so the section's is off.
template <class Generator> class QMSuperOscBase : public QMOscBase
{
public:
    static constexpr int swarmSize = 14;
    static constexpr int pairCount = 7;

    QMSuperOscBase()
    {
        controlLabels = {"TUNE", "SUB", "OSCS", "DEPTH", "BLEND"};
        controlHelp[2] = "Set the number of active oscillators in the swarm.";
        controlHelp[3] = "Set the frequency variation between the swarm oscillators.";
        controlHelp[4] = "Crossfade between the primary + SUB oscillators and the swarm oscillators.";
        centredControls[3] = true;
        supportsUnison = false;
        setAllFrequencies(440.0f);
        randomiseSwarmPhases();
    }

    float tick() override
    {
        mainMix = mixPrimary();
        float sum = 0.0f;
        for (int i = 0; i < pairCount; ++i)
        {
            float g;
            if (!gateLevel(i, g))
                continue;
            sum += (oscgen::tick(swarm[i]) + oscgen::tick(swarm[i + pairCount])) * g;
        }
        return blendSwarm(sum);
    }

    // A swarm of saws or squares ticks in vector lanes, as tick() would frame by frame.
    void tickSpan(float* out, int frames) override
    {
        if constexpr (buzzLanes)
            if (ClassicUnisonLanes::available())
            {
                tickLanesSpan(out, frames);
                return;
            }
        QMOscBase::tickSpan(out, frames);
    }

    StereoFrame tickStereo() override
    {
        mainMix = mixPrimary();
        stereoMainMix = {mainMix, mainMix};
        const float tStep = panSmoother.getNextValue();
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < pairCount; ++i)
        {
            float g;
            if (!gateLevel(i, g))
                continue;
            const float a = oscgen::tick(swarm[i]);
            const float b = oscgen::tick(swarm[i + pairCount]);
            // Higher pairs spread further: the upward generator to the left, the downward one to the right.
            const float t = static_cast<float>(i) * tStep;
            left += a * g * (t + 0.5f) + b * g * (0.5f - t);
            right += a * g * (0.5f - t) + b * g * (t + 0.5f);
        }
        const float divisor = countSmoother.getNextValue();
        stereoSwarmSum = {left / divisor, right / divisor};
        swarmFade.position.setTarget(param3);
        const float w = swarmFade.position.getNextValue();
        swarmFade.lastOutput = {mainMix + (stereoSwarmSum.left - mainMix) * w,
                                mainMix + (stereoSwarmSum.right - mainMix) * w};
        return swarmFade.lastOutput;
    }

    void setPhase(float phase) override
    {
        oscgen::setPhase(mainGenerator, phase);
        oscgen::setPhase(subGenerator, phase);
        randomiseSwarmPhases();
    }

    void updatePitch() override { updateSwarm(false); }
    void updatePitchStereo() override { updateSwarm(true); }

    void setDomain(gam::Domain& d) override
    {
        QMOscBase::setDomain(d);
        mainGenerator.domain(d);
        subGenerator.domain(d);
        for (auto& g : swarm)
            g.domain(d);
        swarmFade.setDomain(d);
        // The gates and smoothers follow the voice's rate too, so their 10 ms hold at any oversampling.
        for (auto& gate : swarmGates)
            gate.setDomain(d);
        countSmoother.setDomain(d);
        panSmoother.setDomain(d);
        mainSwitch.setDomain(d);
    }

    void resetState() override
    {
        for (auto& gate : swarmGates)
            gate.reset();
        countSmoother.reset();
        panSmoother.reset();
    }

    void clear() override
    {
        for (auto& gate : swarmGates)
            gate.clear();
        countSmoother.jumpTo(1.0f);
        panSmoother.jumpTo(0.0f);
        mainSwitch.clear();
        swarmFade.clear();
        subActive = false;
        oscgen::clear(mainGenerator);
        oscgen::clear(subGenerator);
        for (auto& g : swarm)
            oscgen::clear(g);
    }

    void setAllFrequencies(float hz)
    {
        oscgen::setFrequency(mainGenerator, hz);
        oscgen::setFrequency(subGenerator, hz);
        for (auto& g : swarm)
            oscgen::setFrequency(g, hz);
    }

    // Seeded from the clock; tests seed it themselves and then reset the phase.
    gam::RNGMulCon phaseRandom;
    float mainMix = 0.0f;
    StereoFrame stereoMainMix;
    float swarmSum = 0.0f;
    StereoFrame stereoSwarmSum;
    // One per pair; a pair sounds while its gate's ramp is above 0.
    std::array<QMSwitchedCrossfader, pairCount> swarmGates;
    // Divides the swarm sum: the number of sounding pairs (half of it in stereo).
    QMInterpolator countSmoother{0.01f, 1.0f};
    // Stereo spread step between pairs.
    QMInterpolator panSmoother{0.01f, 0.0f};
    // 0: main alone, 1: mean of main and SUB.
    QMSwitchedCrossfader mainSwitch{0.01f};
    QMInterpolatedCrossfader swarmFade{0.01f, 0.0f};
    bool subActive = false;
    Generator mainGenerator;
    Generator subGenerator;
    // Generator i of the first half is detuned upwards, generator i + pairCount downwards by as much.
    std::array<Generator, swarmSize> swarm;

private:
    float mixPrimary()
    {
        const float m = oscgen::tick(mainGenerator);
        return mixPrimary(m, oscgen::tick(subGenerator));
    }
    // The main generator's value m alone, or its mean with the SUB's s.
    float mixPrimary(float m, float s) { return mainSwitch.mix(m, (s + m) * 0.5f); }

    // The mono output from the swarm's gated sum, against the main mix.
    float blendSwarm(float sum)
    {
        swarmSum = sum / countSmoother.getNextValue();
        swarmFade.position.setTarget(param3);
        const float w = swarmFade.position.getNextValue();
        return mainMix + (swarmSum - mainMix) * w;
    }

    // Advances pair i's gate; false when the pair is silent (its generators then stand still).
    bool gateLevel(int i, float& g)
    {
        g = swarmGates[static_cast<size_t>(i)].ramp();
        if (g < 0.0f)
            return false;
        g = std::min(g, 1.0f);
        return g != 0.0f;
    }

    static constexpr bool squareLanes = std::is_same_v<Generator, QMGamSquare>;
    static constexpr bool buzzLanes = std::is_same_v<Generator, QMGamSaw> || squareLanes;

    // The generators' lanes: the swarm's, then the main and the SUB generator.
    template <class Visit> void forEachLane(Visit&& visit)
    {
        for (int k = 0; k < swarmSize; ++k)
            visit(k, swarm[static_cast<size_t>(k)]);
        visit(swarmSize, mainGenerator);
        visit(swarmSize + 1, subGenerator);
    }

    void tickLanesSpan(float* out, int frames)
    {
        static_assert(swarmSize + 2 == ClassicUnisonLanes::BuzzLanes::size);
        constexpr int lanes = ClassicUnisonLanes::BuzzLanes::size;
        constexpr int chunk = 64;
        ClassicUnisonLanes::BuzzLanes state;
        forEachLane(
            [&](int k, Generator& g)
            {
                const auto j = static_cast<size_t>(k);
                state.phase[j] = g.phase();
                state.increment[j] = g.phaseInc();
                if constexpr (squareLanes)
                {
                    state.kernel[j] = g.evenBound;
                    state.scale[j] = g.normaliser;
                }
                else
                {
                    state.kernel[j] = g.kernelFactor;
                    state.scale[j] = g.amplitude;
                }
                state.peak[j] = g.peakValue;
                state.integrator[j] = g.integrator;
            });
        alignas(64) std::array<std::int32_t, chunk * lanes> hold;
        alignas(64) std::array<float, chunk * lanes> values;
        std::array<float, chunk * pairCount> gains;
        for (int start = 0; start < frames; start += chunk)
        {
            const int n = std::min(chunk, frames - start);
            // The gates move on whatever the generators do; a silent pair's generators stand still. Gates
            // at rest give the same levels every frame: one row serves the whole chunk.
            const bool gatesRest = std::none_of(swarmGates.begin(), swarmGates.end(),
                                                [](const QMSwitchedCrossfader& g) { return g.isRamping(); });
            const int rows = gatesRest ? 1 : n;
            for (int f = 0; f < rows; ++f)
            {
                std::int32_t* h = hold.data() + f * lanes;
                for (int i = 0; i < pairCount; ++i)
                {
                    float g;
                    const bool sounds = gateLevel(i, g);
                    gains[static_cast<size_t>(f * pairCount + i)] = g;
                    h[i] = h[i + pairCount] = sounds ? 0 : -1;
                }
                h[swarmSize] = h[swarmSize + 1] = 0;
            }
            const int rowStride = gatesRest ? 0 : 1;
            ClassicUnisonLanes::tickBuzz(state, squareLanes, hold.data(), rowStride * lanes, values.data(),
                                         n);
            for (int f = 0; f < n; ++f)
            {
                const float* v = values.data() + f * lanes;
                const std::int32_t* h = hold.data() + f * rowStride * lanes;
                const float* g = gains.data() + f * rowStride * pairCount;
                mainMix = mixPrimary(v[swarmSize], v[swarmSize + 1]);
                float sum = 0.0f;
                for (int i = 0; i < pairCount; ++i)
                    if (h[i] == 0)
                        sum += (v[i] + v[i + pairCount]) * g[i];
                out[start + f] = blendSwarm(sum);
            }
        }
        forEachLane(
            [&](int k, Generator& g)
            {
                g.phase(state.phase[static_cast<size_t>(k)]);
                g.integrator = state.integrator[static_cast<size_t>(k)];
            });
    }

    void randomiseSwarmPhases()
    {
        for (auto& g : swarm)
            oscgen::setPhase(g, phaseRandom.uniform());
    }

    static float clampFrequency(float hz) { return std::clamp(hz, lowestFrequency, highestFrequency); }

    // OSCS 0..1 gives 0..7 pairs, rounded half away from zero; a control beyond its range stays within it.
    static int pairsFor(float oscs)
    {
        const long n = std::lround(static_cast<float>(pairCount) * oscs);
        return static_cast<int>(std::clamp(n, 0L, static_cast<long>(pairCount)));
    }

    void updateSwarm(bool stereo)
    {
        const float f = applyDrift();
        oscgen::setFrequency(mainGenerator, f);
        subActive = subRatio != 1.0f;
        if (subActive)
            oscgen::setFrequency(subGenerator, clampFrequency(f * subRatio));
        mainSwitch.switchTo(subActive ? 1.0f : 0.0f);

        const int count = pairsFor(param1);
        float d = 0.0f;
        if (count >= 1)
        {
            const auto c = static_cast<float>(count);
            countSmoother.setTarget(stereo ? c * 0.5f : c);
            if (stereo)
                panSmoother.setTarget(0.5f / c);
            d = f * 0.5f * (param2 * param2 * param2) / c;
        }
        for (int i = 0; i < pairCount; ++i)
        {
            swarmGates[static_cast<size_t>(i)].switchTo(i < count ? 1.0f : 0.0f);
            const float offset = static_cast<float>(i + 1) * d;
            oscgen::setFrequency(swarm[static_cast<size_t>(i)], clampFrequency(f + offset));
            oscgen::setFrequency(swarm[static_cast<size_t>(i + pairCount)], clampFrequency(f - offset));
        }
    }
};
