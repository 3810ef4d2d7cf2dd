// A replaced effect hands its controls' sources to the new effect's controls. Whatever leaves the row later
// must leave every source list with it, so no published row names a freed pin.
#include "EffectTestSupport.h"

#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"

#include <algorithm>

using namespace effects_test;

TEST_F(RowFixture, ARemovedModulatorLeavesNoSourceOnTheControlsOfAReplacedEffect)
{
    auto& manager = *processor->modulationManager;
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    auto* effectFrame = row().getFrame(row().getNumFrames() - 1);
    manager.addModulator(1);
    auto* modulatorFrame = manager.getFrame(manager.getNumFrames() - 1);
    ASSERT_NE(modulatorFrame, nullptr);
    auto* source = modulatorFrame->getOutputSource(0);
    auto* mixPin = effectFrame->getEffect()->getMixSlider().getPin();
    ASSERT_NE(mixPin, nullptr);
    manager.connectPins(source, mixPin);

    // Each type has a mix control under the same key, so the new effect's takes the source over.
    effectFrame->getController().changeEffectType(EffectTypeTable::combFilter);
    manager.removeModulator(modulatorFrame);
    flush();
    manager.collectRetiredSources();

    const auto& pins = manager.getPins();
    for (const auto* pin : pins)
        for (const auto* s : pin->getSources())
            EXPECT_NE(std::find(pins.begin(), pins.end(), s), pins.end())
                << pin->getParameterXmlName() << " keeps a source that left the row";
}
