// What a knob's value text says: a value typed into it shows as typed, and a text follows the value it
// stands for after presets, randomising, resets and turns.
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "gui/controls/QMParameterLabel.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ValueTexts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(48000.0, 256);
    }
    static void TearDownTestSuite() { processor.reset(); }

    static EffectRow& effects() { return *processor->effectRow; }
    static ModulationManager& modulators() { return *processor->modulationManager; }

    static Effect& newEffect(int type)
    {
        effects().clearRow();
        for (int i = 0; i < 4; ++i)
        {
            effects().updateProcessingList();
            effects().collectRetired();
        }
        effects().addEffectOfType(type);
        return *effects().getFrame(effects().getNumFrames() - 1)->getEffect();
    }

    static ModulationSlider* sliderNamed(const std::vector<ModulationSlider*>& sliders,
                                         const juce::String& name)
    {
        for (auto* s : sliders)
            if (s->nameLabel.getText() == name)
                return s;
        return nullptr;
    }

    // Types a text into the knob's value label as a user does, and returns what the label shows then.
    static juce::String type(ModulationSlider& slider, const juce::String& text)
    {
        slider.valueLabel.showEditor();
        if (auto* editor = slider.valueLabel.getCurrentTextEditor())
            editor->setText(text, false);
        slider.valueLabel.hideEditor(false);
        return slider.valueLabel.getText();
    }

    // Every value a knob shows, typed back in, shows the same text (where the text is a number).
    static juce::StringArray textsThatChangeWhenTyped(const juce::String& owner,
                                                      const std::vector<ModulationSlider*>& sliders)
    {
        juce::StringArray found;
        for (auto* slider : sliders)
        {
            auto* p = slider->getParameter();
            if (p == nullptr)
                continue;
            for (int step = 0; step <= 40; ++step)
            {
                p->setValue((float)step / 40.0f);
                slider->refreshValueText();
                const auto shown = slider->valueLabel.getText();
                if (!QMParameterLabel::isNumberText(shown))
                    continue;
                const auto again = type(*slider, shown);
                if (again != shown)
                    found.add(owner + " " + slider->nameLabel.getText() + ": typed \"" + shown +
                              "\" shows \"" + again + "\"");
            }
            p->setValue(p->getDefaultValue());
            slider->refreshValueText();
        }
        return found;
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};

TEST_F(ValueTexts, EveryKnobShowsATypedValueAsTyped)
{
    juce::StringArray found;
    for (int t = 1; t <= 44; ++t)
    {
        auto& effect = newEffect(t);
        found.addArray(textsThatChangeWhenTyped(effect.getDisplayName(), effect.getSliders()));
    }
    effects().clearRow();
    for (int t = 1; t <= 24; ++t)
    {
        modulators().resetModulators();
        modulators().beginBlock();
        modulators().collectRetiredSources();
        modulators().addModulator(t);
        auto& m = *modulators().getFrame(modulators().getNumFrames() - 1)->getModulator();
        found.addArray(textsThatChangeWhenTyped(m.getName(), {m.sliders.begin(), m.sliders.end()}));
    }
    modulators().resetModulators();
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts:\n" << found.joinIntoString("\n");
}

// The cases musicians met, each as the panel shows it.
TEST_F(ValueTexts, TextsTheMusiciansMet)
{
    // A typed cutoff of 1000 Hz reads 1.00kHz, not 999Hz, on the synthesizer's panel and an effect's.
    auto* cutoff = dynamic_cast<QMParameter*>(processor->getParameters()[0]);
    for (auto* p : processor->getParameters())
        if (auto* q = dynamic_cast<QMParameter*>(p); q != nullptr && q->xmlKey == "Cutoff")
            cutoff = q;
    ASSERT_NE(cutoff, nullptr);
    ASSERT_EQ(cutoff->xmlKey, "Cutoff");
    for (const char* typed : {"1000", "440", "1k"})
    {
        cutoff->setValueFromText(typed);
        EXPECT_EQ(cutoff->getCurrentValueText(3), juce::String(typed) == "440" ? "440Hz" : "1.00kHz")
            << typed;
    }
    auto& filter = newEffect(21);
    auto* frequency = sliderNamed(filter.getSliders(), "CUTOFF");
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(type(*frequency, "1000"), "1.00kHz");

    // A new Deep Reverb's TIME: 0.1 + 359.9 x 0.25 = 90.075 s, shown with two decimals.
    auto& deep = newEffect(41);
    ASSERT_EQ(deep.getId(), "deepverb");
    auto* time = sliderNamed(deep.getSliders(), "TIME");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->valueLabel.getText(), "90.08 s");
    EXPECT_EQ(type(*time, "90"), "90.00 s");

    // The 3-Band EQ's gains read as gains unless UNITY is on, whatever came before: its own randomize,
    // a reset, a turn of the wheel.
    auto& eq = newEffect(29);
    ASSERT_EQ(eq.getId(), "eq3");
    auto* low = sliderNamed(eq.getSliders(), "LOW");
    ASSERT_NE(low, nullptr);
    ModulationButton* unity = nullptr;
    for (auto* b : eq.getButtons())
        if (b->getParameter()->xmlKey == "UNITY")
            unity = b;
    ASSERT_NE(unity, nullptr);
    auto shows = [&]
    {
        eq.refreshControls();
        return low->valueLabel.getText();
    };
    for (int i = 0; i < 20; ++i)
    {
        eq.randomize();
        const bool unityOn = unity->getParameter()->getValue() > 0.5f;
        const auto text = shows();
        EXPECT_EQ(text.endsWith("%"), unityOn) << text;
        EXPECT_EQ(text.endsWith(" x"), !unityOn) << text;
    }
    eq.resetToDefaults();
    EXPECT_EQ(shows(), "1.00 x");
    // A turn of the wheel moves the knob a step from where it stands.
    low->knob->setValue(0.5, juce::dontSendNotification);
    low->knob->setValue(0.49, juce::sendNotificationSync);
    EXPECT_EQ(shows(), "0.98 x");
    unity->getParameter()->setValue(1.0f);
    EXPECT_EQ(shows(), "32.9%"); // 0.49 of 0.49 + 0.5 + 0.5
}
} // namespace
