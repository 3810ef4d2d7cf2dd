#pragma once

#include "effects/Effect.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace modcontrols_test
{
// The smallest concrete modulator: the base's "AMP" and mono/poly switch, a value of 0.
class TestModulator : public Modulator
{
public:
    using Modulator::Modulator;
    float getNextValue(QMVoiceRecord&) override { return 0.0f; }
    juce::Image createIcon(juce::Colour) override { return {}; }
};

// A modulator panel that also listens to combo boxes, as the panels with choice boxes do.
class ComboModulator : public TestModulator, public juce::ComboBox::Listener
{
public:
    using TestModulator::TestModulator;
    void comboBoxChanged(juce::ComboBox*) override { ++comboChanges; }
    int comboChanges = 0;
};

// An effect panel outside any row: the base's MIX slider and the registration lists.
class TestEffect : public Effect
{
public:
    TestEffect() : Effect(nullptr, nullptr) {}
    StereoFrame processStereoFrame(StereoFrame input) override { return input; }
    float processMonoSample(float input) override { return input; }
};

// One processor for a suite: its row owns the pins, its scheme colours the controls.
class ControlsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override { processor->colourScheme.setDarkMode(true); }

    static ModulationManager& row() { return *processor->modulationManager; }
    static ModulationManager* rowPointer() { return processor->modulationManager.get(); }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};

// A control's saved element: <controls><control name=... attributes.../></controls>.
inline std::unique_ptr<juce::XmlElement>
savedChild(const juce::String& name, std::initializer_list<std::pair<const char*, const char*>> attrs)
{
    auto root = std::make_unique<juce::XmlElement>("controls");
    auto* child = root->createNewChildElement("control");
    child->setAttribute("name", name);
    for (const auto& [key, value] : attrs)
        child->setAttribute(key, value);
    return root;
}

inline float identityMap(float x)
{
    return x;
}
} // namespace modcontrols_test
