// The touch-controller modulator over the fake device backend: the selector, connecting and uploading,
// touches per mode, mode events and labels, unplugging the linked block, and the release backend's empty
// list with the state round trip.
#include "blocks/FakeTopologySource.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/LightpadModulator.h"
#include "modulation/modulators/QMBlocksProgram.h"
#include "processor/ZeziAudioProcessor.h"

#include "plugin/modulation/modulators/ModulatorRowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Touch = blocks::TouchSurface::Touch;

// Tests drive the modulator from the device side. `fake` plugs and unplugs blocks, touch() and
// setMode() deliver what a block would send, and outputs() ticks the modulator and reads its four
// values. A test calls addWithFake() before it uses `fake`, and connect() before it expects
// touches to arrive.
class Lightpad : public ModulatorRowFixture
{
protected:
    // The factory is shared by all LightpadModulators and its lambda captures this fixture, so it
    // must be cleared before the fixture goes. Otherwise a later test would call into a destroyed
    // object.
    void TearDown() override { LightpadModulator::setTopologyFactory(nullptr); }

    LightpadModulator& addWithFake()
    {
        // The factory must be set before the modulator is added, since that is when the source
        // gets made.
        LightpadModulator::setTopologyFactory(
            [this]
            {
                auto source = std::make_unique<blocks::FakeTopologySource>();
                // The raw pointer is taken before ownership leaves with the return. `fake` never
                // owns the source and must not be used once the source is gone.
                fake = source.get();
                return source;
            });
        return add();
    }
    LightpadModulator& add()
    {
        // This add() hides the base class template of the same name, so the call has to be
        // qualified.
        auto& m = ModulatorRowFixture::add<LightpadModulator>();
        // Full amplitude lets the outputs show the touch values unscaled.
        m.amplitudeSlider->getParameter()->setValue(1.0f);
        return m;
    }
    void connect(LightpadModulator& pad)
    {
        // The synchronous notification means the link has been attempted by the time connect()
        // returns.
        pad.getConnectButton().button->setToggleState(true, juce::sendNotificationSync);
    }
    std::array<float, 4> outputs(LightpadModulator& pad)
    {
        // One mono tick brings the four outputs up to date before they are read.
        pad.getNextValue(input);
        return {pad.getOutputValue(0), pad.getOutputValue(1), pad.getOutputValue(2), pad.getOutputValue(3)};
    }
    static void touch(blocks::Block& block, int index, float x, float y, float z, bool start = false,
                      bool end = false)
    {
        block.getTouchSurface()->deliver(Touch{index, x, y, z, start, end});
    }
    // All three values carry the mode, so these tests do not show which of them the modulator
    // reads.
    static void setMode(blocks::Block& block, int mode) { block.deliverProgramEvent({{mode, mode, mode}}); }

    blocks::FakeTopologySource* fake = nullptr;
};
} // namespace

TEST_F(Lightpad, ReleaseBackendListsNoneAndRoundTrips)
{
    auto& pad = add();
    EXPECT_STREQ(pad.getTopologySource().getBackendName(), "None");
    // With no devices the list still holds one entry, the "None" placeholder, and the connect
    // button is disabled.
    EXPECT_EQ(pad.getDeviceSelector().getNumItems(), 1);
    EXPECT_EQ(pad.getDeviceSelector().getItemText(0), "None");
    EXPECT_EQ(pad.getDeviceSelector().getSelectedId(), LightpadModulator::noneId);
    EXPECT_FALSE(pad.getConnectButton().isEnabled());
    EXPECT_EQ(pad.getMonoPolyButton(), nullptr);
    EXPECT_EQ(pad.getNumOutputs(), 4);
    EXPECT_EQ(pad.getOutputName(3), "On");
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{0, 0, 0, 0}));

    // add() sets every new modulator to 1, so 0.3 in the second one can only come from the saved
    // element.
    pad.amplitudeSlider->getParameter()->setValue(0.3f);
    juce::XmlElement saved("mod");
    pad.writeToXml(saved);
    auto& other = add();
    other.readFromXml(saved);
    EXPECT_FLOAT_EQ(other.amplitudeSlider->getParameter()->getValue(), 0.3f);
    EXPECT_EQ(outputs(other), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(Lightpad, SelectorListsOnlyLightpadsByPosition)
{
    auto& pad = addWithFake();
    ASSERT_NE(fake, nullptr);
    fake->plug(blocks::Block::lightPadBlock);
    fake->plug(blocks::Block::otherBlock);
    fake->plug(blocks::Block::lightPadBlock);
    auto& selector = pad.getDeviceSelector();
    ASSERT_EQ(selector.getNumItems(), 2);
    EXPECT_EQ(selector.getItemText(0), "LP 1");
    EXPECT_EQ(selector.getItemId(0), 1);
    EXPECT_EQ(selector.getItemText(1), "LP 2");
    // The id is the block's position in the whole device list plus one, so the third block has id
    // 3 although it is the second entry shown.
    EXPECT_EQ(selector.getItemId(1), 3);
    EXPECT_TRUE(pad.getConnectButton().isEnabled());
    // A block that is not a touch controller, or an index outside the list, links nothing.
    pad.connectToBlock(1);
    pad.connectToBlock(7);
    pad.connectToBlock(-1);
    EXPECT_FALSE(pad.isLinked());
}

TEST_F(Lightpad, TouchesPerMode)
{
    auto& pad = addWithFake();
    auto block = fake->plug(blocks::Block::lightPadBlock);
    connect(pad);
    ASSERT_TRUE(pad.isProgramLinked());
    ASSERT_NE(dynamic_cast<QMBlocksProgram*>(block->getProgram()), nullptr);

    // Mode 0: first finger only.
    touch(*block, 1, 1.0f, 1.0f, 0.5f, true);
    // The surface runs from 0 to 2 on both axes with y downwards. Mode 0 sends x - 1, 1 - y, the
    // pressure and an on flag, so the centre gives 0, 0 and the top left corner -1, 1.
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{0.0f, 0.0f, 0.5f, 1.0f}));
    touch(*block, 1, 0.0f, 0.0f, 0.25f);
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{-1.0f, 1.0f, 0.25f, 1.0f}));
    // Finger 2 arrives while finger 1 is down and must change nothing.
    touch(*block, 2, 2.0f, 2.0f, 1.0f);
    EXPECT_EQ(outputs(pad)[0], -1.0f);
    touch(*block, 1, 0.0f, 0.0f, 0.0f, false, true);
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{0, 0, 0, 0}));

    // Mode 1: faders by column.
    setMode(*block, 1);
    // The output names follow the device's mode; the refresh then updates the last shown mode.
    pad.refreshControls();
    EXPECT_EQ(pad.getOutputName(0), "1");
    EXPECT_EQ(pad.getLastShownMode(), 1);
    // Four columns, each 0.5 wide: x 0.3 falls in the first and 1.9 in the fourth. The value is 1
    // - y / 2, so the top gives 1, the middle 0.5 and the bottom 0.
    touch(*block, 1, 0.3f, 0.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(outputs(pad)[0], 1.0f);
    touch(*block, 1, 0.3f, 2.0f, 0.5f, false, true);
    EXPECT_FLOAT_EQ(outputs(pad)[0], 0.0f);
    touch(*block, 1, 1.9f, 1.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(outputs(pad)[3], 0.5f);

    // Mode 2: toggles on touch start only.
    setMode(*block, 2);
    // The pads form a 2 x 2 grid counted by rows: x 1.5, y 0.5 is column 1, row 0, so output 1.
    // The move that follows stays on that pad and must not toggle it; only the second start does.
    touch(*block, 1, 1.5f, 0.5f, 0.5f, true);
    EXPECT_FLOAT_EQ(outputs(pad)[1], 1.0f);
    touch(*block, 1, 1.6f, 0.4f, 0.5f);
    EXPECT_FLOAT_EQ(outputs(pad)[1], 1.0f);
    touch(*block, 1, 1.5f, 0.5f, 0.5f, true);
    EXPECT_FLOAT_EQ(outputs(pad)[1], 0.0f);

    // Mode 3: a finger sliding into another pad lets go of the first.
    setMode(*block, 3);
    // Column 0 of row 1 is output 2, and it carries the pressure. Sliding to column 1 must clear
    // it and move the new pressure to output 3.
    touch(*block, 2, 0.5f, 1.5f, 0.8f, true);
    EXPECT_FLOAT_EQ(outputs(pad)[2], 0.8f);
    touch(*block, 2, 1.5f, 1.5f, 0.6f);
    const auto o = outputs(pad);
    EXPECT_FLOAT_EQ(o[2], 0.0f);
    EXPECT_FLOAT_EQ(o[3], 0.6f);

    // Odd touches and modes stay bounded.
    touch(*block, 9, std::numeric_limits<float>::quiet_NaN(), 1e9f, -4.0f, true);
    setMode(*block, 77);
    touch(*block, 1, 1.0f, 1.0f, 1.0f, true);
    for (float v : outputs(pad))
        EXPECT_TRUE(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
}

TEST_F(Lightpad, ReconnectingLinksTheRunningProgramWithoutUpload)
{
    auto& pad = addWithFake();
    auto block = fake->plug(blocks::Block::lightPadBlock);
    connect(pad);
    // Kept to compare addresses: the same object after reconnecting means nothing was uploaded
    // again.
    auto* first = block->getProgram();
    pad.getConnectButton().button->setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(pad.isLinked());
    touch(*block, 1, 1.0f, 1.0f, 1.0f, true);
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{0, 0, 0, 0})) << "an unlinked program writes nowhere";
    connect(pad);
    EXPECT_EQ(block->getProgram(), first);
    // No touch is delivered after reconnecting, so the on flag comes from what the program kept
    // while it was unlinked.
    EXPECT_FLOAT_EQ(outputs(pad)[3], 1.0f);

    // A failed upload links the block but no program.
    auto refusing = fake->plug(blocks::Block::lightPadBlock);
    refusing->acceptsPrograms = false;
    // Position 1 is the refusing block. The link moves over to it even though the upload fails,
    // and the outputs drop to 0 instead of keeping the first block's touch.
    pad.connectToBlock(1);
    EXPECT_TRUE(pad.isLinked());
    EXPECT_FALSE(pad.isProgramLinked());
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(Lightpad, UnpluggingTheLinkedBlockReturnsToDisconnected)
{
    auto& pad = addWithFake();
    fake->plug(blocks::Block::lightPadBlock);
    auto block = fake->plug(blocks::Block::lightPadBlock);
    // The second block is chosen so that unplugging it leaves another one in the list, to which
    // the selection must fall back.
    pad.getDeviceSelector().setSelectedItemIndex(1, juce::sendNotificationSync);
    connect(pad);
    ASSERT_TRUE(pad.isProgramLinked());
    touch(*block, 1, 2.0f, 2.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(outputs(pad)[3], 1.0f);
    // The fake deletes the program before it reports the change.
    fake->unplug(block);
    EXPECT_FALSE(pad.isLinked());
    EXPECT_EQ(outputs(pad), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(pad.getConnectButton().button->getToggleState());
    EXPECT_EQ(pad.getDeviceSelector().getSelectedItemIndex(), 0);
    EXPECT_EQ(pad.getDeviceSelector().getNumItems(), 1);
    // The test's own reference to the block goes too, and one more tick then shows that the
    // modulator no longer reaches for it.
    block.reset();
    outputs(pad);
}

TEST_F(Lightpad, ModulatorGoingFirstLeavesTheProgramHarmless)
{
    auto& pad = addWithFake();
    auto block = fake->plug(blocks::Block::lightPadBlock);
    connect(pad);
    auto* program = block->getProgram();
    ASSERT_NE(program, nullptr);
    // The test still holds the block, so the block and its program outlive the modulator.
    // Collecting the retired sources next drops what the row may still keep, before the program
    // gets another event.
    row().resetModulators(); // the frame and its modulator go
    row().collectRetiredSources();
    // The touch and the mode event now reach a program whose modulator is gone; they must be
    // handled without it, and the program stays on the block.
    touch(*block, 1, 1.0f, 1.0f, 1.0f, true);
    setMode(*block, 2);
    EXPECT_EQ(block->getProgram(), program);
}
