/*
 * Links a modulator panel to a touch pad device and puts the pad's four values on its outputs. The
 * topology source reports the devices, the selector lists the pads, and CONNECT attaches a program
 * on the chosen pad to the shared store. The audio methods only read atomics from that store,
 * while the linking and listing work on the message side. Losing the device or choosing another
 * one drops the link and switches CONNECT off. The store also carries a mode, which selects the
 * output labels and the icon.
 */
#include "modulation/modulators/LightpadModulator.h"

#include "blocks/NullTopologySource.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "modulation/modulators/QMBlocksProgram.h"
#include "processor/parameters/QMParameter.h"

#include <array>

namespace
{
constexpr float iconStroke = 4.5f;
constexpr float iconFrame = 80.0f;
constexpr float iconFrameInset = 10.0f;
constexpr float iconCorner = 10.0f;
constexpr juce::uint32 iconGrey = 0xff7f7f7f;

const char* const connectHelp = "Connect: Click to connect to the selected ROLI Lightpad.";
const char* const selectorHelp = "Select a ROLI Lightpad to connect to.";
const char* const modulatorHelp =
    "ROLI Lightpad: This modulator connects to ROLI's Lightpad and Lightpad M Blocks, hardware devices with "
    "several dimensions of control and an informative display.";
const std::array<const char*, 4> xyzLabels{"X", "Y", "Z", "On"};
const std::array<const char*, 4> numberLabels{"1", "2", "3", "4"};

LightpadModulator::TopologyFactory& topologyFactory()
{
    // The function-local static is built on first use, so a factory can be set at any point of
    // start-up. It begins empty, which the constructor handles.
    static LightpadModulator::TopologyFactory factory;
    return factory;
}
} // namespace

void LightpadModulator::setTopologyFactory(TopologyFactory factory)
{
    // Only modulators constructed afterwards use the new factory.
    topologyFactory() = std::move(factory);
}

LightpadModulator::LightpadModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    // Both a missing factory and one that returns null end in the null source, so the rest of the
    // class can use the topology without a check.
    topology = topologyFactory() ? topologyFactory()() : nullptr;
    if (topology == nullptr)
        topology = std::make_unique<blocks::NullTopologySource>();
    topology->setActive(true);
    topology->addListener(this);

    connectButton = std::make_unique<EffectButtonModulated>("CONNECT", "", 0.0f, this, &m, false, "CONNECT");
    connectButton->setHelpText(TRANS(connectHelp));
    connectButton->getProperties().set("customSpacing", true);
    // CONNECT stands centred over the device selector, which is wide enough for the names it lists.
    connectButton->setTopLeftPosition(
        amplitudeSlider->getRight() + (selectorWidth - connectButton->getWidth()) / 2, connectY);
    addAndMakeVisible(*connectButton);

    deviceSelector = std::make_unique<juce::ComboBox>("Lightpad");
    deviceSelector->setTooltip(TRANS(selectorHelp));
    // The two centring steps cancel out: apart from integer rounding, the selector's left edge
    // lands on the amplitude knob's right edge.
    deviceSelector->setBounds(connectButton->getX() + connectButton->getWidth() / 2 - selectorWidth / 2,
                              selectorY, selectorWidth, selectorHeight);
    deviceSelector->addListener(this);
    addAndMakeVisible(*deviceSelector);

    setNumOutputSlots(numPadOutputs);
    for (size_t i = 0; i < xyzLabels.size(); ++i)
        outputNames[i] = xyzLabels[i];
    removeMonoPolyButton();
    placeDeviceSelector();
    ModulatorPanelKit::endPanelAfter(*this, *deviceSelector, panelEndMargin);
    refreshOutputLabels();
    // This needs both the selector and the button, as it fills the one and enables or disables the
    // other.
    rebuildDeviceList();

    id = "lightpad";
    name = "ROLI Lightpad";
    helpText = TRANS(modulatorHelp);
    // The icon is drawn after the device list is built because createIcon looks at whether CONNECT
    // is enabled.
    icon = std::make_unique<juce::DrawableImage>(createIcon(juce::Colours::white));
    applyColours();
}

LightpadModulator::~LightpadModulator()
{
    // The listener goes first so that no topology change arrives while the controls are being torn
    // down. The link and the block list are then released before the source they came from.
    topology->removeListener(this);
    disconnect();
    blockList.clear();
    topology.reset();
    deviceSelector->removeListener(this);
    deviceSelector.reset();
    connectButton.reset();
}

// --- audio thread --------------------------------------------------------------------------------------

float LightpadModulator::readValues(float amplitude, float* row) noexcept
{
    // The four values are independent, so relaxed loads are enough; a row may mix values from
    // before and after an update. The first output also becomes the modulator's single value.
    for (size_t i = 0; i < (size_t)numPadOutputs; ++i)
        row[i] = amplitude * store->values[i].load(std::memory_order_relaxed);
    value = row[0];
    return value;
}

float LightpadModulator::getNextValue(QMVoiceRecord&)
{
    return readValues(amplitudeSlider->getParameter()->getModulatedValue(), outputValues.data());
}

float LightpadModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    const int v = juce::jlimit(0, numVoices - 1, voice);
    // The pad values are the same for every voice, and only the amplitude differs. Mono and voice
    // calls fill the same row, so it holds the result of the latest call.
    return readValues(amplitudeSlider->getParameter()->getModulatedValueForVoice(v), outputValues.data());
}

// --- devices -------------------------------------------------------------------------------------------

void LightpadModulator::setConnectOff()
{
    // The toggle changes without a notification, so buttonClicked does not run and the link stays
    // as it is. Callers that want it dropped call disconnect themselves.
    connectButton->getParameter()->setValue(0.0f);
    connectButton->button->setToggleState(false, juce::dontSendNotification);
}

void LightpadModulator::rebuildDeviceList()
{
    blockList = topology->getBlocks();
    int n = 0;
    // The item id is the position in blockList plus 1, because a ComboBox reserves id 0 for no
    // selection, while the label counts pads only. If the list holds another device followed by
    // two pads, "LP 1" gets id 2 and "LP 2" gets id 3. Items are appended, so the selector must be
    // empty on entry.
    for (size_t j = 0; j < blockList.size(); ++j)
        if (blockList[j] != nullptr && blockList[j]->getType() == blocks::Block::lightPadBlock)
            deviceSelector->addItem("LP " + juce::String(++n), (int)j + 1);
    if (n == 0)
    {
        deviceSelector->addItem("None", noneId);
        connectButton->setEnabled(false);
        setConnectOff();
        selectedIndex = 0;
    }
    else
        connectButton->setEnabled(true);
    // selectedIndex is a row of the selector, not an id or a place in blockList.
    deviceSelector->setSelectedItemIndex(selectedIndex, juce::dontSendNotification);
}

void LightpadModulator::topologyChanged()
{
    // A link to a device that has gone is dropped first, so the next test treats it like having
    // had no link. A link that is still alive keeps its selection and its button state.
    if (linkedBlock != nullptr && !linkedBlock->isConnected())
        disconnect();
    if (linkedBlock == nullptr)
    {
        disconnect();
        selectedIndex = 0;
        setConnectOff();
    }
    // The notification is asynchronous on purpose: when it reaches comboBoxChanged the list is
    // full again and, if the selected row still exists, the index matches and nothing happens. A
    // synchronous one would report index -1 there and drop a live link.
    deviceSelector->clear(juce::sendNotificationAsync);
    rebuildDeviceList();
    refreshOutputLabels();
}

void LightpadModulator::connectToBlock(int index)
{
    // With nothing selected the ComboBox reports id 0, which arrives here as -1 and is turned
    // away.
    if (index < 0 || index >= (int)blockList.size())
        return;
    auto block = blockList[(size_t)index];
    if (block == nullptr || block->getType() != blocks::Block::lightPadBlock)
        return;
    // Clearing the store before attaching keeps the previous pad's values from showing up under
    // the new link.
    disconnect();
    linkedBlock = block;
    // A program of the right type that is already on the pad is used again. Otherwise a new one is
    // handed over, and the pointer is read back from the block because ownership has moved to it.
    auto* running = dynamic_cast<QMBlocksProgram*>(block->getProgram());
    if (running == nullptr && block->setProgram(std::make_unique<QMBlocksProgram>(*block)))
        running = dynamic_cast<QMBlocksProgram*>(block->getProgram());
    linkedProgram = running;
    if (linkedProgram != nullptr)
        linkedProgram->attach(store);
    refreshOutputLabels();
}

void LightpadModulator::disconnect()
{
    // The program stays on the device; it only stops writing here.
    store->clear();
    // The block owns its program, so the program pointer is cleared before the block reference is
    // let go.
    linkedProgram = nullptr;
    linkedBlock = nullptr;
}

void LightpadModulator::refreshOutputLabels()
{
    const int mode = store->mode.load(std::memory_order_acquire);
    // The refresh may be called often, and it stops here unless the mode has changed since the
    // labels were last set.
    if (mode == lastShownMode)
        return;
    lastShownMode = mode;
    // Mode 0 names the outputs X, Y, Z and On; any other mode numbers them 1 to 4.
    const auto& labels = mode != 0 ? numberLabels : xyzLabels;
    for (size_t i = 0; i < labels.size(); ++i)
        outputNames[i] = labels[i];
    icon = std::make_unique<juce::DrawableImage>(createIcon(juce::Colours::white));
    if (auto* frame = getFrame())
        frame->updateOutputNames();
}

// --- message thread ------------------------------------------------------------------------------------

void LightpadModulator::refreshControls()
{
    Modulator::refreshControls();
    // The mode lives in the shared store and sends no notice here, so it is checked on each
    // refresh of the controls.
    refreshOutputLabels();
}

void LightpadModulator::buttonClicked(juce::Button* button)
{
    Modulator::buttonClicked(button);
    if (connectButton == nullptr || button != connectButton->button.get())
        return;
    // The subtraction undoes the plus 1 of the item ids and gives the place in blockList.
    if (button->getToggleState())
        connectToBlock(deviceSelector->getSelectedId() - 1);
    else
        disconnect();
}

void LightpadModulator::comboBoxChanged(juce::ComboBox* box)
{
    if (box != deviceSelector.get() || box->getSelectedItemIndex() == selectedIndex)
        return;
    // An index of -1, for a cleared selection, does not replace the remembered row.
    if (box->getSelectedItemIndex() >= 0)
        selectedIndex = box->getSelectedItemIndex();
    // Choosing another pad does not link it: the old link ends and CONNECT has to be pressed
    // again.
    disconnect();
    setConnectOff();
}

void LightpadModulator::setMinimised(bool shouldBeMinimised, bool force)
{
    Modulator::setMinimised(shouldBeMinimised, force);
    // The base may be collapsed before these two controls exist, and there is then nothing to
    // hide.
    if (connectButton == nullptr || deviceSelector == nullptr)
        return;
    // Neither is a modulation target: a collapsed panel has no room for them.
    connectButton->setVisible(!minimised);
    deviceSelector->setVisible(!minimised);
    placeDeviceSelector();
}

void LightpadModulator::placeDeviceSelector()
{
    deviceSelector->setBounds(connectButton->getBounds().getCentreX() - selectorWidth / 2, selectorY,
                              selectorWidth, selectorHeight);
}

juce::Image LightpadModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    g.setColour(colour);
    g.drawRoundedRectangle(iconFrameInset, iconFrameInset, iconFrame, iconFrame, iconCorner, iconStroke);
    // Without a pad to connect to, the icon is the bare frame.
    if (connectButton == nullptr || !connectButton->isEnabled())
        return image;
    if (lastShownMode == 1)
    {
        // Each entry is left edge, top and height. Tops and heights add up to 70 (50 + 20, 38 +
        // 32, 26 + 44, 14 + 56), so the bars rise from one common base line.
        const std::array<std::array<float, 3>, 4> bars{
            {{10, 50, 20}, {27, 38, 32}, {44, 26, 44}, {61, 14, 56}}};
        for (const auto& b : bars)
            g.fillRect(b[0], b[1], 7.0f, b[2]);
    }
    else if (lastShownMode == 2 || lastShownMode == 3)
    {
        // Both modes fill two diagonal squares of a two by two grid, and mode 3 adds the other
        // diagonal in grey.
        g.fillRect(10.0f, 10.0f, 25.0f, 25.0f);
        g.fillRect(45.0f, 45.0f, 25.0f, 25.0f);
        if (lastShownMode == 3)
        {
            g.setColour(juce::Colour(iconGrey));
            g.fillRect(45.0f, 10.0f, 25.0f, 25.0f);
            g.fillRect(10.0f, 45.0f, 25.0f, 25.0f);
        }
    }
    return image;
}
