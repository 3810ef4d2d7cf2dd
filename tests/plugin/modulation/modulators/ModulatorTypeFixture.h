#pragma once

// One processor at 48 kHz for a suite; each test gets the default row with frame 3 turned into the type
// under test, its modulator at hand.
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

class ModulatorTypeFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int testFrame = 3;

    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(sampleRate, 512);
    }
    static void TearDownTestSuite() { processor.reset(); }

    // Frame 3 becomes the type; returns its modulator.
    template <typename Type> Type& useType(int type)
    {
        row().resetModulators();
        row().getFrame(testFrame)->getController()->setModulatorType(type, nullptr);
        row().refreshAllFrames();
        row().beginBlock();
        row().collectRetiredSources();
        auto* m = dynamic_cast<Type*>(row().getFrame(testFrame)->getModulator());
        EXPECT_NE(m, nullptr);
        return *m;
    }

    static ModulationManager& row() { return *processor->modulationManager; }
    static ModulationComponent& frame() { return *row().getFrame(testFrame); }

    // The first plain synthesizer-parameter pin of the row.
    static PinComponent* parameterPin()
    {
        for (auto* pin : row().getPins())
            if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput && !pin->isEffectParameter &&
                pin->getParameterXmlName().isNotEmpty())
                return pin;
        return nullptr;
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
    ModulationInput input;
};
