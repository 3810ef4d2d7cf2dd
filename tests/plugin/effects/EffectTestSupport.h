#pragma once

#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "processor/ZeziAudioProcessor.h"

#include "gam/DomainScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace effects_test
{
constexpr double rate = 48000.0;

// An effect outside any row whose own processing inverts its input, so dry and wet differ.
class InvertingEffect : public Effect
{
public:
    InvertingEffect() : Effect(nullptr, nullptr)
    {
        finishPanel();
        id = "inverter";
        updateParameters();
    }
    StereoFrame processStereoFrame(StereoFrame in) override { return {-in.left, -in.right}; }
    float processMonoSample(float in) override { return -in; }
};

// A domain at a fixed rate for effects built outside a processor.
struct RateScope
{
    gam::Domain domain;
    std::unique_ptr<gam::DomainScope> scope;
    RateScope()
    {
        domain.spu(rate);
        scope = std::make_unique<gam::DomainScope>(domain);
    }
};

// Effects built outside a row, at the test rate.
struct RateFixture : ::testing::Test
{
    RateScope scope;
};

// The parameter behind a control of an effect under test.
template <class Control> auto& parameterOf(const std::unique_ptr<Control>& control)
{
    return *control->getParameter();
}

// One processor for a suite; each test starts from an empty row.
class RowFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(rate, 256);
    }
    static void TearDownTestSuite() { processor.reset(); }
    void SetUp() override
    {
        processor->nonRealtime = false;
        row().clearRow();
        // What earlier tests left fading finishes and leaves.
        run((int)(0.25 * rate));
        flush();
    }

    static EffectRow& row() { return *processor->effectRow; }
    static Effect* effectAt(int i) { return row().getFrame(i)->getEffect(); }
    // As the audio thread's block start, then the message thread's timer.
    static void flush()
    {
        for (int i = 0; i < 4; ++i)
        {
            row().updateProcessingList();
            row().collectRetired();
        }
    }
    // Runs n samples of a constant frame through the row; returns the last output.
    static StereoFrame run(int n, StereoFrame in = {0.5f, -0.25f})
    {
        row().updateProcessingList();
        row().updateEffectParameters();
        StereoFrame out{};
        for (int i = 0; i < n; ++i)
            out = row().processStereo(in, 0.0f);
        row().endBlock();
        return out;
    }
    static juce::XmlElement state()
    {
        juce::XmlElement root("ZARNSETTINGS");
        row().writeToXml(root);
        return root;
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};

// The parameters of every control the effect registered: sliders, buttons, radio combos and combo boxes,
// in that order.
inline std::vector<QMParameter*> controlParameters(Effect& e)
{
    std::vector<QMParameter*> all;
    for (auto* s : e.sliders)
        all.push_back(s->getParameter());
    for (auto* b : e.buttons)
        all.push_back(b->getParameter());
    for (auto* r : e.radioCombos)
        all.push_back(r->getParameter());
    for (auto* c : e.comboBoxes)
        all.push_back(c->getParameter());
    std::erase(all, nullptr);
    return all;
}
} // namespace effects_test
