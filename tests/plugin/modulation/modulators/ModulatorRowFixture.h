#pragma once

#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// One prepared processor per suite; each test starts from the default row and adds the modulators it needs.
class ModulatorRowFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;

    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(sampleRate, 512);
    }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        row().resetModulators();
        row().beginBlock();
        row().collectRetiredSources();
    }

    static ModulationManager& row() { return *processor->modulationManager; }

    // A new frame of the type at the row's end, and its modulator.
    template <typename T> T& add()
    {
        row().addModulator(T::typeNumber);
        auto* m = dynamic_cast<T*>(row().getFrame(row().getNumFrames() - 1)->getModulator());
        EXPECT_NE(m, nullptr);
        return *m;
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
    ModulationInput input;
};
