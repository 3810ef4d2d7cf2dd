/*
 * Builds sliders, buttons and combo boxes for a modulator, for an effect, for no owner and for an
 * unrelated listener, then reads back the lists in which an owner records them. The constructors
 * do the registering, so the expected order follows the order of the declarations in a test. A
 * modulator keeps its controls in one mixed layout list; an effect puts the combo box in a header
 * list instead and holds its mix slider at the end. Owners are declared before their controls and
 * so outlive them.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectMonoPolyButton.h"
#include "modulation/EffectSlider.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"

using namespace modcontrols_test;

namespace
{
class ControlRegistrationFixture : public ControlsFixture
{
};

// Each call makes a new parameter, so no two combo boxes here share one.
QMParameterComboBox* choices()
{
    auto* p = new QMParameterComboBox("Mode", 0.0f, 3, "xml");
    for (int i = 0; i < 3; ++i)
        p->setItemText(i, juce::String(i));
    return p;
}

QMParameter* generic(const char* name)
{
    return new QMParameter(name, 0.5f, identityMap, identityMap, "", "xml");
}
} // namespace

TEST_F(ControlRegistrationFixture, AModulatorListsItsControlsAndPanelControlsInOrder)
{
    ComboModulator modulator(row(), nullptr);
    ModulationSlider amp("AMP", "", identityMap, identityMap, 0.5f, &modulator, rowPointer(), "xml");
    ModulationButton gate("Gate", "", 0.0f, 20, 20, &modulator, rowPointer(), "xml", false);
    ModulationComboBox mode("Mode", choices(), &modulator, rowPointer());
    EffectTempoSyncButton sync(&modulator, rowPointer());

    // The base's own "AMP" and mono/poly switch come first.
    auto* baseAmp = modulator.amplitudeSlider.get();
    auto* baseMono = modulator.getMonoPolyButton();
    EXPECT_EQ(modulator.sliders, juce::Array<ModulationSlider*>({baseAmp, &amp}));
    EXPECT_EQ(modulator.buttons, juce::Array<ModulationButton*>({baseMono, &gate, &sync}));
    EXPECT_EQ(modulator.comboBoxes, juce::Array<ModulationComboBox*>({&mode}));
    // The only modulator list that mixes the kinds, so it alone shows that mode sits between gate
    // and sync, as declared.
    EXPECT_EQ(modulator.layoutControls,
              juce::Array<juce::Component*>({baseAmp, baseMono, &amp, &gate, &mode, &sync}));
    EXPECT_TRUE(amp.knob->isVisible());
    EXPECT_FALSE(amp.getPin()->isEffectParameter);
    EXPECT_FALSE(amp.getPin()->isMono());
}

TEST_F(ControlRegistrationFixture, AnEffectListsItsControlsAndKeepsMixLast)
{
    TestEffect effect;
    ModulationSlider* mix = &effect.getMixSlider();
    EffectSlider drive("DRIVE", generic("Drive"), &effect, rowPointer());
    ModulationButton hard("Hard", "", 0.0f, 20, 20, &effect, rowPointer(), "xml", true);
    ModulationComboBox mode("Mode", choices(), &effect, rowPointer());

    EXPECT_EQ(effect.sliders, (std::vector<ModulationSlider*>{mix, &drive}));
    EXPECT_EQ(effect.buttons, (std::vector<ModulationButton*>{&hard}));
    EXPECT_EQ(effect.comboBoxes, (std::vector<ModulationComboBox*>{&mode}));
    // Mix was there before drive and hard, so it leads in sliders, yet each later control is
    // placed ahead of it here. The combo box is absent because it goes to headerItems.
    EXPECT_EQ(effect.layoutList, (std::vector<juce::Component*>{&drive, &hard, mix}));
    EXPECT_EQ(effect.headerItems, (std::vector<juce::Component*>{&mode}));
    EXPECT_TRUE(drive.getPin()->isEffectParameter);
    EXPECT_TRUE(drive.getPin()->isMono()) << "an effect hides the pin's marker";
}

TEST_F(ControlRegistrationFixture, ControlsWithoutAnOwnerOrManagerStandAlone)
{
    // Gives the null a listener type, which a bare nullptr would not have when the constructor is
    // chosen.
    juce::Slider::Listener* noOwner = nullptr;
    ModulationSlider slider("RATE", "", identityMap, identityMap, 0.5f, noOwner, nullptr, "xml");
    EXPECT_EQ(slider.getPin(), nullptr);
    EXPECT_EQ(slider.knob->getCompanion(), nullptr);
    // The synchronous notification runs the listeners before setValue returns, so the parameter
    // can be read on the next line.
    slider.knob->setValue(0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(slider.getParameter()->getValue(), 0.25f);
    slider.setMinimised(true, false);
    EXPECT_FALSE(slider.knob->isVisible());

    ModulationButton button("Gate", "", 0.0f, 20, 20, nullptr, nullptr, "xml", true);
    button.button->setToggleState(true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(button.getParameter()->getValue(), 1.0f);

    ModulationComboBox combo("Mode", choices(), nullptr, nullptr);
    combo.comboBox->setSelectedItemIndex(2, juce::sendNotificationSync);
    // Index 2 of three items is the last one: 2 / (3 - 1) = 1.0.
    EXPECT_FLOAT_EQ(combo.getParameter()->getValue(), 1.0f);

    // A listener that is neither a modulator nor an effect registers nowhere.
    struct Stranger : juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override {}
    } stranger;
    ModulationSlider lone("LONE", "", identityMap, identityMap, 0.5f, &stranger, rowPointer(), "xml");
    // The pin does not depend on a known owner: with the row passed as manager it exists even for
    // this listener.
    EXPECT_NE(lone.getPin(), nullptr);
}
