/*
 * Exposes the processor's macro parameters as a row of titled knobs and copies their plain values
 * to the outputs. The constructor binds knob i to parameter i, and the mono audio call then reads
 * the parameters through the knobs. On the message thread, setMinimised() works out from the
 * frame's connections which knobs are visible and where they sit. Titles are saved with the
 * modulator's state, while the parameter locks are kept as they were across a read.
 */
#include "modulation/modulators/MacroModulator.h"

#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationOutput.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/RingIcon.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterModulation.h"

#include <cstring>

namespace
{
constexpr int numRings = 5;

// A white disc with three faders.
const char* const iconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
    R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
    R"(<path d="M13 10 V34 M22 10 V34 M31 10 V34" stroke="#000000" stroke-width="2"/>)"
    R"(<rect x="10" y="25" width="6" height="4" fill="#000000"/>)"
    R"(<rect x="19" y="14" width="6" height="4" fill="#000000"/>)"
    R"(<rect x="28" y="20" width="6" height="4" fill="#000000"/></svg>)";

// Titles count from 1 while indices count from 0, so index 0 gives "Macro 1".
juce::String defaultTitle(int index)
{
    return "Macro " + juce::String(index + 1);
}
} // namespace

MacroModulator::MacroModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    // The amplitude slider leaves the panel but must stay alive: its right edge places the first
    // knob below, and its parameter still supplies the main value on the audio thread.
    amplitudeSlider->setVisible(false);
    removeChildComponent(amplitudeSlider.get());
    layoutControls.removeFirstMatchingValue(amplitudeSlider.get());

    setNumOutputSlots(numMacros);
    int x = amplitudeSlider->getRight();
    for (int i = 0; i < numMacros; ++i)
    {
        // Can be null when the processor has no matching macro parameter, which is why the code
        // that later reads a knob's parameter checks it first.
        auto* parameter = macroParameter(i);
        const auto title = defaultTitle(i);
        knobs[(size_t)i] = std::make_unique<ModulationSlider>(title, parameter, this, &m, true);
        auto& knob = *knobs[(size_t)i];
        // The parameter follows asynchronously unless a state read sets the knob first.
        knob.knob->setValue(0.0, juce::sendNotificationAsync);
        knob.knob->setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
        knob.knob->getProperties().set("macroIndex", i);
        knob.setTopLeftPosition(x, knobY);
        knob.knob->setTooltip(title);
        addAndMakeVisible(knob);
        x = knob.getRight();
        outputNames[(size_t)i] = juce::String(i + 1);
        outputHelpTexts[(size_t)i] = {};
    }
    setSize(x + rightMargin, getHeight());

    id = "macro";
    name = "Macro";
    icon = juce::Drawable::createFromImageData(iconSvg, std::strlen(iconSvg));
    shown.fill(true);
    applyColours();
    removeMonoPolyButton();
    // Runs the first real layout, which replaces the shown flags, the width and the visible knobs'
    // x positions set above. The knobs keep their y of knobY.
    setMinimised(false, true);
}

MacroModulator::~MacroModulator() = default;

// Expects macro i at position i of the processor's parameter list and confirms it by the
// parameter's own macroIndex. A parameter of another type, or one with a different index, gives
// null instead of a wrong binding.
QMParameter* MacroModulator::macroParameter(int index) const
{
    const auto& list = getManager().getProcessor().parameters;
    if (index < 0 || index >= (int)list.size())
        return nullptr;
    auto* p = dynamic_cast<QMParameterModulation*>(list[(size_t)index]);
    return p != nullptr && p->macroIndex == index ? p : nullptr;
}

// --- audio thread ----------------------------------------------------------------------------------------

float MacroModulator::getNextValue(QMVoiceRecord&)
{
    // Outputs carry the parameters' own values without modulation, and a knob without a parameter
    // gives 0. Only the returned main value is modulated.
    for (int i = 0; i < numMacros; ++i)
    {
        const auto* p = knobs[(size_t)i]->getParameter();
        outputValues[(size_t)i] = p != nullptr ? p->getValue() : 0.0f;
    }
    return value = amplitudeSlider->getParameter()->getModulatedValue();
}

// Leaves the outputs alone: they are filled by the mono call only.
float MacroModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    return value = amplitudeSlider->getParameter()->getModulatedValueForVoice(voice);
}

// --- message thread --------------------------------------------------------------------------------------

std::array<bool, MacroModulator::numMacros>
MacroModulator::shownKnobs(const std::array<bool, numMacros>& connected) noexcept
{
    std::array<bool, numMacros> result{};
    // The first test also guards the index i - 1, which is never evaluated for the first four
    // knobs. If only index 5 is connected, indices 0 to 3, 5 and 6 are shown and 4 stays hidden.
    // Connecting index 3 reveals index 4, so a further knob becomes available.
    for (int i = 0; i < numMacros; ++i)
        result[(size_t)i] = i < alwaysShown || connected[(size_t)i] || connected[(size_t)(i - 1)];
    return result;
}

void MacroModulator::refreshControls()
{
    Modulator::refreshControls();
    for (auto& knob : knobs)
        if (const auto* p = knob->getParameter())
        {
            const auto highlight = p->getModulationHighlight();
            // Repaints only when the flag or the colour changed.
            knob->knob->setHighlight(highlight.on, juce::Colour(highlight.colour));
        }
}

void MacroModulator::setMinimised(bool shouldBeMinimised, bool)
{
    // Laid out on every call: the frame's outputs sit right of their knobs, so the knobs move whenever an
    // output is added or removed, and a connection made or restored shows its knob at once.
    minimised = shouldBeMinimised;
    auto* frame = getFrame();
    // Without a frame these stay empty, which leaves knobs 1 to 4 when expanded and knob 1 when
    // collapsed.
    std::array<bool, numMacros> connected{};
    std::array<int, numMacros> outputsOf{};
    if (frame != nullptr)
    {
        for (int i = 0; i < numMacros; ++i)
            connected[(size_t)i] = frame->isIndexConnected(i);
        for (auto* output : frame->getOutputs())
            if (const int i = output->getMacroIndex(); i >= 0 && i < numMacros)
                ++outputsOf[(size_t)i];
    }
    // Updated in the collapsed state too, so isShown() reports the expanded panel's set, not what
    // is visible at the moment.
    shown = shownKnobs(connected);

    int x = 0;
    for (int i = 0; i < numMacros; ++i)
    {
        auto& knob = *knobs[(size_t)i];
        // The knobs themselves stay full size even when the panel is collapsed; collapsing only
        // hides some of them.
        knob.setMinimised(false, true);
        const bool visible = minimised ? (connected[(size_t)i] || i == 0) : shown[(size_t)i];
        knob.setVisible(visible);
        if (!visible)
            continue;
        knob.setTopLeftPosition(x, knob.getY());
        x += knob.getWidth();
        // Leaves one column per output to the right of its knob: two outputs on knob 1 push knob 2
        // right by two column widths. The collapsed panel packs its knobs without these gaps.
        if (!minimised)
            x += outputsOf[(size_t)i] * ModulationOutput::columnWidth;
    }
    setSize(x, getHeight());
    for (auto& knob : knobs)
        knob->shortLabel.setText(knob->nameLabel.getText().substring(0, 1), juce::dontSendNotification);
}

juce::Image MacroModulator::createIcon(juce::Colour colour)
{
    return RingIcon::draw(colour, numRings);
}

juce::String MacroModulator::getTitle(int index) const
{
    return getKnob(index).nameLabel.getText();
}

// The label, tooltip and one-letter short label are set together so that they agree. getKnob()
// limits the index, so an index of 40 would rename the last knob.
void MacroModulator::setTitle(int index, const juce::String& title)
{
    auto& knob = getKnob(index);
    knob.nameLabel.setText(title, juce::dontSendNotification);
    knob.knob->setTooltip(title);
    knob.shortLabel.setText(title.substring(0, 1), juce::dontSendNotification);
}

void MacroModulator::writeToXml(juce::XmlElement& element)
{
    Modulator::writeToXml(element);
    auto* titles = element.createNewChildElement("macroTitles");
    // Attribute names count from 0, "macro0" to "macro31", and readFromXml() builds the same
    // names. Changing them would lose the titles in saved states.
    for (int i = 0; i < numMacros; ++i)
        titles->setAttribute("macro" + juce::String(i), getTitle(i));
}

void MacroModulator::readFromXml(juce::XmlElement& element)
{
    // The knobs' parameters are the processor's: their locks come with the processor's own state.
    std::array<bool, numMacros> locks{};
    for (int i = 0; i < numMacros; ++i)
        if (auto* p = knobs[(size_t)i] != nullptr ? knobs[(size_t)i]->getParameter() : nullptr)
            locks[(size_t)i] = p->locked;
    // The locks have to be copied before this call and put back after it, because the base read
    // may change them.
    Modulator::readFromXml(element);
    for (int i = 0; i < numMacros; ++i)
        if (auto* p = knobs[(size_t)i] != nullptr ? knobs[(size_t)i]->getParameter() : nullptr)
            p->locked = locks[(size_t)i];
    if (const auto* titles = element.getChildByName("macroTitles"))
        for (int i = 0; i < numMacros; ++i)
        {
            const auto title = titles->getStringAttribute("macro" + juce::String(i));
            // A missing attribute reads as an empty string, so that knob keeps its current title,
            // as do all knobs when the whole element is absent.
            if (title.isNotEmpty())
                setTitle(i, title);
        }
}

// Compares by address and gives -1 for a slider that is not a macro knob, which the drag callbacks
// then ignore.
int MacroModulator::indexOfKnob(const juce::Slider* slider) const noexcept
{
    for (int i = 0; i < numMacros; ++i)
        if (knobs[(size_t)i] != nullptr && knobs[(size_t)i]->knob.get() == slider)
            return i;
    return -1;
}

// Opens a change gesture that sliderDragEnded() closes, so the host sees the drag as one edit. The
// two must stay paired and resolve the knob the same way.
void MacroModulator::sliderDragStarted(juce::Slider* slider)
{
    if (const int i = indexOfKnob(slider); i >= 0)
        if (auto* p = knobs[(size_t)i]->getParameter())
            p->beginChangeGesture();
}

void MacroModulator::sliderDragEnded(juce::Slider* slider)
{
    if (const int i = indexOfKnob(slider); i >= 0)
        if (auto* p = knobs[(size_t)i]->getParameter())
            p->endChangeGesture();
}
