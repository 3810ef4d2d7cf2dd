#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/ModulationController.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/LightpadModulator.h"

using namespace modcontrols_test;

namespace
{
class PlaceholderModulatorTest : public ControlsFixture
{
};

// A frame element as an older or newer build wrote it for a type still kept as a stand-in.
std::unique_ptr<juce::XmlElement> envelopeElement()
{
    // The element mixes three owners: index, bipolar and the outputs belong to the frame, AMP and
    // disabled to the live modulator, and attack, curve, LOOP, SHAPE and the envelope to nobody
    // here. The extra locked attribute on ATTACK shows whether entries are carried whole or
    // rebuilt from name and value.
    return juce::parseXML(R"(<mod_2 index="2" bipolar="1" tempoSync="0" minimized="0" type="lightpad"
                                 attack="0.25" curve="exp" disabled="1">
        <outputs><out_0 scale="0.5"/></outputs>
        <sliders>
          <slider name="AMP" value="0.875" scaledValue="75"/>
          <slider name="ATTACK" value="0.3" scaledValue="0.3" locked="1"/>
          <slider name="DECAY" value="0.6" scaledValue="0.6"/>
        </sliders>
        <buttons>
          <button name="M" value="1" scaledValue="1"/>
          <button name="LOOP" value="1" scaledValue="1"/>
        </buttons>
        <combos><combo name="SHAPE" value="2" namedValue="Log"/></combos>
        <envelope points="3"><point x="0" y="0"/><point x="0.5" y="1"/></envelope>
      </mod_2>)");
}
} // namespace

TEST_F(PlaceholderModulatorTest, KeepsEverythingItDoesNotOwnThroughARoundTrip)
{
    const auto original = envelopeElement();
    ASSERT_NE(original, nullptr);
    ModulationController controller(row(), nullptr, 10);
    // The controller gets a copy that is destroyed before saving, so whatever it carries must be
    // its own; a kept pointer into the source would dangle by the time writeToXml runs.
    auto restoredFrom = std::make_unique<juce::XmlElement>(*original);
    controller.restoreFromXml(*restoredFrom);
    restoredFrom.reset();

    auto* m = controller.getModulator();
    ASSERT_NE(dynamic_cast<LightpadModulator*>(m), nullptr);
    EXPECT_FLOAT_EQ(m->amplitudeSlider->getParameter()->getValue(), 0.875f);
    EXPECT_TRUE(m->isMono());
    EXPECT_TRUE(m->isDisabled());

    // The user unmutes and moves the amplitude; both must win over the restored element.
    m->setDisabled(false);
    m->amplitudeSlider->getParameter()->setValue(0.25f);

    juce::XmlElement saved("mod_2");
    saved.setAttribute("index", 2);
    controller.writeToXml(saved);

    EXPECT_EQ(saved.getStringAttribute("type"), "lightpad");
    // An enabled modulator is saved by the absence of the attribute, so the restored disabled="1"
    // must not be copied back with the unknown ones.
    EXPECT_FALSE(saved.hasAttribute("disabled"));
    EXPECT_EQ(saved.getStringAttribute("attack"), "0.25");
    EXPECT_EQ(saved.getStringAttribute("curve"), "exp");
    EXPECT_EQ(saved.getIntAttribute("index"), 2);
    EXPECT_FALSE(saved.hasAttribute("bipolar")) << "the frame writes its own attributes";
    EXPECT_EQ(saved.getChildByName("outputs"), nullptr) << "the frame writes its own outputs";

    auto* envelope = saved.getChildByName("envelope");
    ASSERT_NE(envelope, nullptr);
    // The false makes the comparison strict about attribute order too, here and in the checks
    // below.
    EXPECT_TRUE(envelope->isEquivalentTo(original->getChildByName("envelope"), false));

    auto* sliders = saved.getChildByName("sliders");
    ASSERT_NE(sliders, nullptr);
    EXPECT_DOUBLE_EQ(sliders->getChildByAttribute("name", "AMP")->getDoubleAttribute("value"), 0.25);
    for (const char* name : {"ATTACK", "DECAY"})
    {
        SCOPED_TRACE(name);
        auto* entry = sliders->getChildByAttribute("name", name);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEquivalentTo(
            original->getChildByName("sliders")->getChildByAttribute("name", name), false));
    }
    // The count is needed because getChildByAttribute stops at the first match: a stale AMP entry
    // behind the live one would pass the value check above, but make four entries.
    EXPECT_EQ(sliders->getNumChildElements(), 3) << "AMP once, the others unchanged";
    auto* buttons = saved.getChildByName("buttons");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->getNumChildElements(), 2);
    EXPECT_NE(buttons->getChildByAttribute("name", "LOOP"), nullptr);
    auto* combos = saved.getChildByName("combos");
    ASSERT_NE(combos, nullptr);
    EXPECT_TRUE(combos->getChildByAttribute("name", "SHAPE")
                    ->isEquivalentTo(original->getChildByName("combos")->getFirstChildElement(), false));

    // A second round trip gives the same element.
    ModulationController again(row(), nullptr, 10);
    again.restoreFromXml(saved);
    juce::XmlElement savedAgain("mod_2");
    // index is set before writeToXml, as in the first save, because the final comparison depends
    // on attribute order.
    savedAgain.setAttribute("index", 2);
    again.writeToXml(savedAgain);
    EXPECT_TRUE(savedAgain.isEquivalentTo(&saved, false)) << savedAgain.toString() << saved.toString();
}

TEST_F(PlaceholderModulatorTest, ATypeSwitchDoesNotCarryTheOldTypesContent)
{
    const auto original = envelopeElement();
    ModulationController controller(row(), nullptr, 10);
    controller.restoreFromXml(*original);
    // Type 11 is the one saved as "saw". The restored element is still alive here, so only the
    // switch itself can have dropped its content.
    controller.switchModulatorType(11);
    juce::XmlElement saved("mod_2");
    controller.writeToXml(saved);
    EXPECT_EQ(saved.getStringAttribute("type"), "saw");
    EXPECT_FALSE(saved.hasAttribute("attack"));
    EXPECT_EQ(saved.getChildByName("envelope"), nullptr);
    // The sliders element must still be there for the new type's own controls; only the carried
    // entries are gone from it.
    for (const char* name : {"ATTACK", "DECAY"})
        EXPECT_EQ(saved.getChildByName("sliders")->getChildByAttribute("name", name), nullptr) << name;
    EXPECT_FLOAT_EQ(controller.getModulator()->amplitudeSlider->getParameter()->getValue(), 0.875f)
        << "the shared amplitude carries over";
}
