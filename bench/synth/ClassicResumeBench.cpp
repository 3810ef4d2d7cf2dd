// What the Classic kind's unheard SUB square costs where it is heard again: sixteen sections of eight
// copies at 65 to 160 Hz (48 kHz, SAW SQR 0 and BLEND 1, so the square skips) render blocks of 64 frames
// while the square is unheard, then SAW SQR moves and the square resumes in the next block. Times per
// block, each the median over the iterations: `resume_ms` the block the square comes back in, `next_ms`
// the block after it, `skipping_ms` a block while it skips and `computed_ms` the same block with the
// square computed throughout (skipping off). The argument is the number of frames skipped: 128 and 200
// replay them bit for bit at once (200 costs less so than the settled values of these low squares), 2000
// starts from the settled integrator and replays the skip over the next 30 ms, 30000 its last 2048 samples.
#include "synth/ZeziUnisonOscillator.h"

#include "gam/Domain.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr int sections = 16;
constexpr int blockFrames = 64;

struct Sections
{
    std::array<std::unique_ptr<ZeziUnisonOscillator>, sections> all;

    Sections(gam::Domain& domain, bool skip)
    {
        for (int i = 0; i < sections; ++i)
        {
            auto& s = all[static_cast<size_t>(i)];
            s = std::make_unique<ZeziUnisonOscillator>();
            s->setDomain(domain);
            s->setSkipUnheard(skip);
            s->setUnisonCount(8);
            s->setMode(0);
            s->detune = 0.3f;
            s->subSmoother.jumpTo(1.0f);
            s->p1Smoother.jumpTo(0.4f);
            s->p2Smoother.jumpTo(1.0f);
            s->p3Smoother.jumpTo(0.0f);
            s->randomPhase = true;
            s->phaseGenerator.seed(static_cast<unsigned>(i + 1));
            s->setControlSmoothing(16);
            s->setFrequency(65.0f + 95.0f * static_cast<float>(i) / (sections - 1));
            s->reset();
            for (auto& bank : s->banks)
            {
                bank.classic.blendFade.position.jumpTo(1.0f);
                bank.classic.subShapeFade.position.jumpTo(0.0f);
            }
        }
    }

    // One block of every section, with a control update first as a voice's parameter read would do.
    double block(bool update)
    {
        std::array<float, blockFrames> left{}, right{};
        const auto start = std::chrono::steady_clock::now();
        for (auto& s : all)
        {
            if (update)
                s->updateControls();
            s->renderSpan(left.data(), right.data(), blockFrames);
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    void run(int frames)
    {
        for (int f = 0; f < frames; f += blockFrames)
            block(f % (2 * blockFrames) == 0);
    }

    void bringSquareBack()
    {
        for (auto& s : all)
            s->p3Smoother.setTarget(0.5f);
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void classicSquareResume(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int skipped = static_cast<int>(state.range(0));
    gam::Domain domain(48000.0);
    std::vector<double> resume, next, skipping, computed;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto skip = std::make_unique<Sections>(domain, true);
        auto full = std::make_unique<Sections>(domain, false);
        skip->run(skipped - blockFrames);
        full->run(skipped - blockFrames);
        skipping.push_back(skip->block(false));
        computed.push_back(full->block(false));
        skip->bringSquareBack();
        state.ResumeTiming();
        resume.push_back(skip->block(true));
        state.PauseTiming();
        next.push_back(skip->block(false));
        state.ResumeTiming();
    }
    state.counters["resume_ms"] = median(resume);
    state.counters["next_ms"] = median(next);
    state.counters["skipping_ms"] = median(skipping);
    state.counters["computed_ms"] = median(computed);
}

} // namespace

BENCHMARK(classicSquareResume)
    ->Arg(128)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(30000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
