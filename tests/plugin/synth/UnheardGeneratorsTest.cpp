#include "synth/ZeziUnisonOscillator.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

// A section that skips the generators its crossfades leave unheard, against one that computes every
// generator, driven alike. While a group is unheard they agree but for the rounding of the blend's end;
// once it is heard again the difference must stay below -80 dBFS and fall below 1e-6 within 50 ms.
enum class Event
{
    none,
    pitchChange,
    phaseReset,
    // 5 ms after the group is heard again, while a long skip's correction runs.
    pitchChangeAfterResume,
    phaseResetAfterResume
};

enum class Group
{
    // SAW SQR from 0: the square comes back.
    square,
    // SAW SQR from 1: the saw comes back.
    saw,
    // BLEND from 0: saw and square come back.
    sub,
    // BLEND from 1: the main pair comes back.
    main
};

struct UnheardCase
{
    double rate;
    int copies;
    float frequency;
    // Frames before the group is heard again: fewer than a replay, or many more.
    int skipFrames;
    Group group;
    Event event;
    bool lanes;
};

struct Measured
{
    double whileUnheard = 0.0;
    double afterResume = 0.0;
    double after50ms = 0.0;
};

std::string nameOf(const UnheardCase& c)
{
    const char* groups[] = {"Square", "Saw", "Sub", "Main"};
    const char* events[] = {"", "PitchChange", "PhaseReset", "PitchChangeAfterResume",
                            "PhaseResetAfterResume"};
    return std::string(groups[static_cast<int>(c.group)]) + "After" + std::to_string(c.skipFrames) + "At" +
           std::to_string(static_cast<int>(c.rate)) + "Hz" + std::to_string(c.copies) + "Copies" +
           std::to_string(static_cast<int>(c.frequency)) + "Hz" + events[static_cast<int>(c.event)] +
           (c.lanes ? "Lanes" : "Scalar");
}

Measured measure(const UnheardCase& c)
{
    gam::Domain domain(c.rate);
    auto skipping = std::make_unique<ZeziUnisonOscillator>();
    auto full = std::make_unique<ZeziUnisonOscillator>();
    full->setSkipUnheard(false);
    const bool blendMoves = c.group == Group::sub || c.group == Group::main;
    const float blendFrom = c.group == Group::main ? 1.0f : (c.group == Group::sub ? 0.0f : 1.0f);
    const float shapeFrom = c.group == Group::saw ? 1.0f : 0.0f;
    for (auto* s : {skipping.get(), full.get()})
    {
        s->setDomain(domain);
        s->vectorised = c.lanes;
        s->setUnisonCount(c.copies);
        s->setMode(0);
        s->detune = 0.3f;
        s->subSmoother.jumpTo(0.5f);
        s->p1Smoother.jumpTo(0.4f);
        s->p2Smoother.jumpTo(blendFrom);
        s->p3Smoother.jumpTo(shapeFrom);
        s->randomPhase = true;
        s->phaseGenerator.seed(7);
        s->setControlSmoothing(16);
        s->setFrequency(c.frequency);
        s->reset();
        // The kinds' crossfades start where the controls are, so the weights are exactly 0.
        for (auto& bank : s->banks)
            for (auto* fade : {&bank.classic.shapeFade, &bank.classic.subShapeFade, &bank.classic.blendFade})
                fade->position.jumpTo(fade == &bank.classic.blendFade
                                          ? blendFrom
                                          : (fade == &bank.classic.shapeFade ? 0.4f : shapeFrom));
    }
    Measured m;
    double* into = &m.whileUnheard;
    int sinceResume = -1;
    const auto render = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The controls move at the voices' rate of parameter reads.
            if (i % 100 == 0)
                for (auto* s : {skipping.get(), full.get()})
                    s->updateControls();
            const auto a = skipping->renderFrame();
            const auto b = full->renderFrame();
            const double d = std::max(std::fabs(double(a.left) - double(b.left)),
                                      std::fabs(double(a.right) - double(b.right)));
            *into = std::max(*into, d);
            if (sinceResume >= 0 && ++sinceResume == static_cast<int>(0.05 * c.rate))
                into = &m.after50ms;
        }
    };
    // The case's event, if it is one of these: the pitch moves by the ratio, or the phases reset.
    const auto happen = [&](Event pitchChange, Event phaseReset, float ratio)
    {
        for (auto* s : {skipping.get(), full.get()})
            if (c.event == pitchChange)
            {
                s->setFrequency(c.frequency * ratio);
                s->updatePitch();
            }
            else if (c.event == phaseReset)
                s->resetPhases();
    };
    render(c.skipFrames / 2);
    happen(Event::pitchChange, Event::phaseReset, 1.5f);
    render(c.skipFrames - c.skipFrames / 2);

    for (auto* s : {skipping.get(), full.get()})
    {
        if (blendMoves)
            s->p2Smoother.setTarget(0.5f);
        else
            s->p3Smoother.setTarget(0.5f);
    }
    into = &m.afterResume;
    sinceResume = 0;
    const int soon = static_cast<int>(0.005 * c.rate);
    render(soon);
    happen(Event::pitchChangeAfterResume, Event::phaseResetAfterResume, 0.75f);
    render(static_cast<int>(0.3 * c.rate) - soon);
    return m;
}

class UnheardGeneratorsTest : public ::testing::TestWithParam<UnheardCase>
{
};

TEST_P(UnheardGeneratorsTest, ResumeCloseToTheFullyComputedRender)
{
    const auto m = measure(GetParam());
    // The measured differences go to the XML report (--gtest_output=xml).
    const auto record = [](const char* name, double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3g", value);
        RecordProperty(name, text);
    };
    record("whileUnheard", m.whileUnheard);
    record("afterResume", m.afterResume);
    record("after50ms", m.after50ms);
    // While unheard only the blend's end rounds differently.
    EXPECT_LT(m.whileUnheard, 1.0e-6);
    EXPECT_LT(m.afterResume, 1.0e-4);
    EXPECT_LT(m.after50ms, 1.0e-6);
}

const UnheardCase unheardCases[] = {
    // Skips of at most 128 samples replay bit for bit, and so do longer ones no longer than a replay
    // (2048 samples or more) where the settled values would cost more: at low pitches (the SUB generators
    // sound an octave down).
    {48000.0, 1, 41.2f, 100, Group::square, Event::none, false},
    {48000.0, 8, 65.4f, 128, Group::sub, Event::none, true},
    {44100.0, 1, 41.2f, 200, Group::square, Event::none, false},
    {22050.0, 1, 55.0f, 700, Group::saw, Event::none, false},
    {48000.0, 1, 41.2f, 1000, Group::square, Event::none, false},
    {48000.0, 8, 41.2f, 1000, Group::square, Event::phaseReset, true},
    {96000.0, 5, 30.0f, 2000, Group::sub, Event::pitchChange, true},
    {384000.0, 1, 41.2f, 2000, Group::square, Event::none, false},
    // The others start from the settled integrator and replay from their starts.
    {48000.0, 8, 880.0f, 200, Group::square, Event::none, true},
    {22050.0, 1, 220.0f, 700, Group::saw, Event::none, false},
    {48000.0, 8, 440.0f, 700, Group::sub, Event::phaseReset, true},
    {44100.0, 1, 220.0f, 2000, Group::saw, Event::pitchChange, false},
    {96000.0, 5, 130.0f, 2000, Group::sub, Event::none, true},
    {48000.0, 8, 65.4f, 2000, Group::square, Event::none, true},
    {44100.0, 1, 1760.0f, 2000, Group::square, Event::none, false},
    // Long skips replay from the settled integrator.
    {44100.0, 1, 41.2f, 30000, Group::square, Event::none, false},
    {44100.0, 8, 65.4f, 30000, Group::square, Event::none, true},
    {48000.0, 1, 1760.0f, 30000, Group::square, Event::pitchChange, false},
    {48000.0, 8, 110.0f, 30000, Group::sub, Event::phaseReset, true},
    {22050.0, 1, 55.0f, 30000, Group::saw, Event::none, false},
    {96000.0, 5, 30.0f, 50000, Group::sub, Event::pitchChange, true},
    {384000.0, 1, 41.2f, 60000, Group::square, Event::none, false},
    // A pitch change or phase reset while the long skip's correction runs ends it at once.
    {48000.0, 8, 65.4f, 30000, Group::square, Event::pitchChangeAfterResume, true},
    {44100.0, 1, 98.0f, 30000, Group::square, Event::pitchChangeAfterResume, false},
    {22050.0, 8, 41.2f, 30000, Group::sub, Event::phaseResetAfterResume, true},
    {48000.0, 8, 220.0f, 700, Group::square, Event::pitchChangeAfterResume, true},
    {44100.0, 1, 98.0f, 2000, Group::square, Event::phaseResetAfterResume, false},
    // The main pair holds no state: it comes back exactly.
    {48000.0, 8, 220.0f, 30000, Group::main, Event::none, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnheardGeneratorsTest, ::testing::ValuesIn(unheardCases),
                         [](const ::testing::TestParamInfo<UnheardCase>& info)
                         { return nameOf(info.param); });

// Skipping leaves the kinds' state as ticking would: once every skip has resumed, the generators of a
// section that skipped and one that did not hold the same phases, and integrators within the bound.
TEST(UnheardGenerators, HandsBackTheStateTickingWouldHaveLeft)
{
    gam::Domain domain(48000.0);
    ZeziUnisonOscillator skipping, full;
    full.setSkipUnheard(false);
    for (auto* s : {&skipping, &full})
    {
        s->setDomain(domain);
        s->setUnisonCount(8);
        s->setMode(0);
        s->p2Smoother.jumpTo(1.0f);
        s->p3Smoother.jumpTo(0.0f);
        s->setFrequency(98.0f);
        s->reset();
        for (auto& bank : s->banks)
        {
            bank.classic.blendFade.position.jumpTo(1.0f);
            bank.classic.subShapeFade.position.jumpTo(0.0f);
        }
        for (int i = 0; i < 2000; ++i)
            s->renderFrame();
        // Short of a replay: bit for bit.
        s->leaveLanes();
    }
    for (size_t i = 0; i < 8; ++i)
    {
        const auto& a = skipping.banks[i].classic.subSquare;
        const auto& b = full.banks[i].classic.subSquare;
        EXPECT_EQ(a.skip.samples, 0) << i;
        EXPECT_EQ(a.phase(), b.phase()) << i;
        EXPECT_EQ(a.integrator, b.integrator) << i;
    }
}

} // namespace
