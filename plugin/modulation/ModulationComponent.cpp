/*
 * Runs one modulator frame: a controller holding the modulator, and a list of outputs whose source
 * pins carry its values to connected targets. The interface side edits the output list and
 * publishes a copy of its pointers after each change; the audio side walks the published copy and
 * writes mono or per-voice values. Some types match outputs to modulator columns by macro index,
 * others by position, and stepping, rebuilding, naming and layout follow that split. Deleted
 * outputs go to the manager instead of being freed on the spot. State saving, cached cables, the
 * title menu and dragging build on these parts.
 */
#include "modulation/ModulationComponent.h"

#include "gui/QMMenuOptions.h"
#include "gui/controls/AutomatableQMSlider.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/MacroModulator.h"
#include "processor/QMColourScheme.h"
#include "processor/parameters/ValueChangeMark.h"

#include <algorithm>
#include <ranges>

namespace
{
bool hasId(const Modulator& m, const char* id)
{
    return m.getId() == id;
}

// A start hue from a randomly seeded generator; 1.0 itself stays just below the wrap.
juce::Colour randomStartColour()
{
    juce::Random random;
    auto hue = random.nextFloat();
    if (hue >= 1.0f)
        hue = 0.99999988f;
    return juce::Colour::fromHSV(hue, ModulationComponent::saturation, ModulationComponent::brightness, 1.0f);
}
} // namespace

ModulationComponent::ModulationComponent(ModulationManager& m, int type) : manager(m)
{
    setSize(startWidth, startHeight);
    controller = std::make_unique<ModulationController>(manager, this, type);
    controller->setSize(controller->getWidth(), getHeight());
    addAndMakeVisible(*controller);
    // Needs the controller in place, because the layout that follows reads its modulator.
    addOutput();
    colour = randomStartColour();
    // Presses on the controller's title label reach mouseDown too.
    removeMouseListener(this);
    addMouseListener(this, true);
    // A placeholder keeps each slot non-null, so restoreCachedConnections can copy it unchecked;
    // having no "connections" child, it restores nothing.
    for (auto& slot : stateCache)
        slot = std::make_unique<juce::XmlElement>("blank");
}

ModulationComponent::~ModulationComponent()
{
    removeMouseListener(this);
    animator.cancelAllAnimations(false);
    // Publishing an empty list before anything is freed means a later acquire no longer finds
    // these outputs.
    audioOutputs.publish({});
    // The controller and its modulator go first: their pins may hold the outputs' pins as sources.
    controller.reset();
    outputs.clear(true);
}

// --- audio thread --------------------------------------------------------------------------------------

void ModulationComponent::tickMono(QMVoiceRecord& input) noexcept
{
    stepMono(input, *controller->getModulator(), audioOutputs.acquire(), groupsByIndex());
}

void ModulationComponent::tickVoice(QMVoiceRecord& input, int voice) noexcept
{
    // A mono modulator is not stepped here, whatever the voice; its outputs get their values
    // through tickMono.
    auto* modulator = controller->getModulator();
    if (!modulator->isMono())
        stepVoice(input, voice, *modulator, audioOutputs.acquire(), groupsByIndex());
}

// Covers the whole list; the overload below takes chosen positions instead. Both share stepMonoAt,
// which indexes the list unchecked, so each position must lie inside it.
void ModulationComponent::stepMono(QMVoiceRecord& input, Modulator& modulator,
                                   const std::vector<ModulationOutput*>& list, bool byIndex) noexcept
{
    stepMonoAt(input, modulator, list, std::views::iota(0, (int)list.size()), byIndex);
}

void ModulationComponent::stepMono(QMVoiceRecord& input, Modulator& modulator,
                                   const std::vector<ModulationOutput*>& list,
                                   const std::vector<int>& positions, bool byIndex) noexcept
{
    stepMonoAt(input, modulator, list, positions, byIndex);
}

// Advances the modulator once, however many outputs there are, then hands out values in one of
// three ways: by macro index, by position in the table, or one shared value when there is no
// table. A disabled modulator is not advanced and its outputs get 0.
template <typename Positions>
void ModulationComponent::stepMonoAt(QMVoiceRecord& input, Modulator& modulator,
                                     const std::vector<ModulationOutput*>& list, const Positions& positions,
                                     bool byIndex) noexcept
{
    const bool disabled = modulator.isDisabled();
    const float value = disabled ? 0.0f : modulator.getNextValue(input);
    // Relaxed order is enough for a lone number; no other data may be assumed visible along with
    // it.
    lastValue.store(value, std::memory_order_relaxed);
    const int n = modulator.getNumOutputs();
    // With a table of 3 and 5 outputs, positions 0 to 2 are written and the loop ends at 3. Since
    // it returns instead of skipping, a caller's positions should ascend, or valid ones after the
    // first excess would be missed.
    for (const int i : positions)
    {
        // Ordinary modulators with a table fill only the outputs the table has.
        if (isBusy() || (!byIndex && n > 0 && i >= n))
            return;
        auto* output = list[(size_t)i];
        if (byIndex)
            output->setValue(disabled ? 0.0f : modulator.getOutputValue(output->getMacroIndex()));
        else if (n > 0)
            output->setValue(disabled ? 0.0f : modulator.getOutputValue(i));
        else
            output->setValue(value);
    }
}

void ModulationComponent::stepVoice(QMVoiceRecord& input, int voice, Modulator& modulator,
                                    const std::vector<ModulationOutput*>& list, bool byIndex) noexcept
{
    stepVoiceAt(input, voice, modulator, list, std::views::iota(0, (int)list.size()), byIndex);
}

void ModulationComponent::stepVoice(QMVoiceRecord& input, int voice, Modulator& modulator,
                                    const std::vector<ModulationOutput*>& list,
                                    const std::vector<int>& positions, bool byIndex) noexcept
{
    stepVoiceAt(input, voice, modulator, list, positions, byIndex);
}

// The per-voice twin of stepMonoAt: one advance for the given voice, then each output receives
// either its own table column or the shared value, stored under that voice.
template <typename Positions>
void ModulationComponent::stepVoiceAt(QMVoiceRecord& input, int voice, Modulator& modulator,
                                      const std::vector<ModulationOutput*>& list, const Positions& positions,
                                      bool byIndex) noexcept
{
    const bool disabled = modulator.isDisabled();
    const float value = disabled ? 0.0f : modulator.getNextValueForVoice(input, voice);
    lastValue.store(value, std::memory_order_relaxed);
    const bool table = modulator.getNumOutputs() != 0;
    for (const int i : positions)
    {
        if (isBusy())
            return;
        auto* output = list[(size_t)i];
        // A grouped output at position 4 with macro index 2 reads column 2; an ungrouped one at
        // position 4 reads column 4. A negative macro index falls back to the position.
        if (table)
        {
            // Ordinary modulators read the column of the output's position, as the mono step does.
            const int column = byIndex && output->getMacroIndex() >= 0 ? output->getMacroIndex() : i;
            output->setVoiceValue(modulator.getGridValue(column, voice), voice);
        }
        else
            output->setVoiceValue(value, voice);
    }
}

// For these two types several outputs may share one macro index, so the position alone does not
// tell which column an output reads. The audio steps, rebuildOutputs and updateOutputNames must
// agree on this answer.
bool ModulationComponent::groupsByIndex() const
{
    const auto* modulator = controller->getModulator();
    return hasId(*modulator, "macro") || hasId(*modulator, "midiin");
}

// Frames of these types get no duplicate, remove or lock entries in the menu and cannot be
// dragged.
bool ModulationComponent::isRowOwned() const
{
    const auto* modulator = controller->getModulator();
    return groupsByIndex() || hasId(*modulator, "masteradsr");
}

// --- mono switch ---------------------------------------------------------------------------------------

void ModulationComponent::setMono(bool mono)
{
    // Stored with release order before the row is told of the change, so a reader that acquires
    // the flag also sees the writes made before it.
    voiceStepOn.store(!mono, std::memory_order_release);
    manager.rowChanged();
    for (auto* output : outputs)
    {
        auto& pin = output->getSourcePin();
        // Pins already in the wanted mode are skipped, which spares them a repaint.
        if (pin.isMono() == mono)
            continue;
        pin.setMono(mono);
        pin.repaint();
    }
    ValueChangeMark::raise();
}

// --- outputs -------------------------------------------------------------------------------------------

std::unique_ptr<ModulationOutput> ModulationComponent::makeOutput(int outputIndex)
{
    auto output = std::make_unique<ModulationOutput>(manager, this, outputIndex);
    // The controller pointer is still null while the controller itself is being constructed, so an
    // output made then counts as mono.
    auto* modulator = controller != nullptr ? controller->getModulator() : nullptr;
    // A new pin is polyphonic only if the modulator has a mono/poly button and is currently not
    // mono; a type without the button counts as mono.
    const bool mono =
        modulator == nullptr || modulator->getMonoPolyButton() == nullptr || modulator->isMono();
    output->getSourcePin().setMono(mono);
    return output;
}

void ModulationComponent::insertOutput(int position, std::unique_ptr<ModulationOutput> output)
{
    // Ownership passes from the unique_ptr to the list here; the published copy holds plain
    // pointers only.
    auto* o = outputs.insert(position, output.release());
    addAndMakeVisible(o);
    publishOutputs();
}

void ModulationComponent::addOutput()
{
    // An index of -1 marks an output that belongs to no macro group yet; rebuildGroups deletes
    // such outputs.
    insertOutput(outputs.size(), makeOutput(-1));
    layoutOutputs();
}

void ModulationComponent::deleteOutput(int position)
{
    // A position outside the list yields null, and the call then does nothing.
    std::unique_ptr<ModulationOutput> output(outputs.removeAndReturn(position));
    if (output == nullptr)
        return;
    removeChildComponent(output.get());
    // Must precede the retirement: the next acquire has to get a list without this output before
    // the manager may let it go.
    publishOutputs();
    // The row frees it once no published row and no queued request can reach it.
    manager.retire(std::move(output));
}

void ModulationComponent::deleteAllOutputs()
{
    // Taking the last one each time avoids shifting the rest. Each removal publishes a new list.
    while (!outputs.isEmpty())
        deleteOutput(outputs.size() - 1);
}

void ModulationComponent::publishOutputs()
{
    audioOutputs.publish(std::vector<ModulationOutput*>(outputs.begin(), outputs.end()));
    manager.rowChanged();
}

void ModulationComponent::collectRetired()
{
    audioOutputs.collect();
}

bool ModulationComponent::isOutputConnected(const ModulationOutput& output) const
{
    return manager.isPinConnected(&output.getSourcePin());
}

void ModulationComponent::rebuildOutputs()
{
    // The column count picks the scheme. Grouped types go to rebuildGroups, a count of 0 means all
    // outputs share one value, and any other count gives one output per column.
    const int n = controller->getModulator()->getNumOutputs();
    if (groupsByIndex())
    {
        rebuildGroups(n);
        return;
    }
    if (n == 0)
    {
        rebuildSharedValue();
        layoutOutputs();
        return;
    }
    // Growing and shrinking happen at the end only, so outputs at positions below n keep their
    // place and their cables.
    while (outputs.size() < n)
        insertOutput(outputs.size(), makeOutput(-1));
    while (outputs.size() > n)
        deleteOutput(outputs.size() - 1);
    updateOutputNames();
    layoutOutputs();
}

// Keeps each connected output and one free output at the end, ready for the next cable. Connected,
// free, connected becomes connected, connected, free: the middle one is deleted, then a spare is
// appended because the last one is in use.
void ModulationComponent::rebuildSharedValue()
{
    for (int i = 0; i < outputs.size();)
    {
        auto* output = outputs[i];
        output->setMacroIndex(0);
        output->setLabelText({});
        const bool last = i == outputs.size() - 1;
        const bool connected = isOutputConnected(*output);
        if (!connected && !last)
        {
            deleteOutput(i);
            // The next output has moved into position i, so i must not advance.
            continue;
        }
        if (connected && last)
        {
            insertOutput(outputs.size(), makeOutput(-1));
            outputs.getLast()->setMacroIndex(0);
            // The output just appended is free and last, so nothing is left to check.
            break;
        }
        ++i;
    }
    if (outputs.isEmpty())
        insertOutput(0, makeOutput(0));
}

// Applies the spare-output idea within each macro index from 0 to n - 1. The list must stay sorted
// by macro index, since neighbours are compared to find where a group ends.
void ModulationComponent::rebuildGroups(int n)
{
    // Outputs without an index belong to no group. Going backwards keeps the positions still to be
    // visited valid.
    for (int i = outputs.size(); --i >= 0;)
        if (outputs[i]->getMacroIndex() < 0)
            deleteOutput(i);

    bool added = false;
    for (int s = 0; s < n; ++s)
    {
        bool anyConnected = false, previousConnected = false;
        int last = -1, k = 0;
        for (int i = 0; i < outputs.size();)
        {
            if (outputs[i]->getMacroIndex() != s)
            {
                ++i;
                continue;
            }
            ++k;
            const bool connected = isOutputConnected(*outputs[i]);
            anyConnected = anyConnected || connected;
            const bool nextSame = i + 1 < outputs.size() && outputs[i + 1]->getMacroIndex() == s;
            // The first output of a group stays even when free. A later free one goes unless it
            // ends the group right after a connected one: connected, free, free loses its middle
            // output and keeps the last as the spare. While restoring is set, none are removed.
            if (k >= 2 && !connected && !restoring && (nextSame || !previousConnected))
            {
                deleteOutput(i);
                continue;
            }
            previousConnected = connected;
            last = i++;
        }

        // The group's last output is in use, so a spare with the same index goes directly behind
        // it.
        if (last >= 0 && isOutputConnected(*outputs[last]))
        {
            insertOutput(last + 1, makeOutput(s));
            added = true;
        }
        else if (last < 0)
        {
            // An empty group gets one output, placed before the first higher index to keep the
            // order. With indices 0, 0, 2 and s = 1 it lands at position 2.
            int position = 0;
            while (position < outputs.size() && outputs[position]->getMacroIndex() <= s)
                ++position;
            insertOutput(position, makeOutput(s));
            added = true;
        }
        // The flags have room for numSourceIndices groups only, which can be fewer than n.
        if (s < numSourceIndices)
            indexConnected[(size_t)s] = anyConnected;
    }
    if (added)
        layoutOutputs();
    updateOutputNames();
    layoutOutputs();
}

// Labels follow the same column choice as the audio steps: macro index for grouped types, position
// for the others. With no table the loop does not run, and the labels emptied by
// rebuildSharedValue stay empty.
void ModulationComponent::updateOutputNames()
{
    const auto* modulator = controller->getModulator();
    const int n = modulator->getNumOutputs();
    auto name = [&](ModulationOutput& output, int source)
    {
        const auto help = modulator->getOutputHelpText(source);
        output.setLabelText(modulator->getOutputName(source));
        output.setHelpText(help);
        output.getDepthKnob().setTooltip(help);
    };
    if (groupsByIndex())
    {
        for (auto* output : outputs)
            name(*output, output->getMacroIndex());
        return;
    }
    for (int i = 0; i < n && i < outputs.size(); ++i)
        name(*outputs[i], i);
}

int ModulationComponent::countOutputsWithIndex(int outputIndex) const
{
    return (int)std::count_if(outputs.begin(), outputs.end(),
                              [outputIndex](const ModulationOutput* o)
                              { return o->getMacroIndex() == outputIndex; });
}

PinComponent* ModulationComponent::getOutputSource(int position) const
{
    // The list's index operator returns null outside its range, so a bad position leads to a null
    // pin.
    auto* output = outputs[position];
    return output != nullptr ? &output->getSourcePin() : nullptr;
}

// Counts from 1 and keeps 0 for "not found", while getOutputSource counts from 0; subtract 1
// before passing a result on.
int ModulationComponent::indexOfOutputSource(const PinComponent* source) const
{
    for (int i = 0; i < outputs.size(); ++i)
        if (&outputs[i]->getSourcePin() == source)
            return i + 1;
    return 0;
}

// --- layout --------------------------------------------------------------------------------------------

void ModulationComponent::layoutOutputs()
{
    auto* modulator = controller->getModulator();
    // Comes first because the panel width read next depends on the state set here.
    modulator->setMinimised(minimised, false);
    const int panelWidth = modulator->getWidth();
    int width = panelWidth;

    if (!hasId(*modulator, "macro"))
    {
        // Outputs line up to the right of the panel. If the panel were 100 wide, the gap 2 and two
        // outputs 30 wide each, they would sit at 102 and 132 and the frame would be 164 wide.
        int x = panelWidth + outputGap;
        for (auto* output : outputs)
        {
            output->updateLayout(minimised);
            output->setTopLeftPosition(x, outputY);
            x += output->getWidth();
        }
        width = x + outputGap;
    }
    else if (minimised)
    {
        for (auto* output : outputs)
        {
            output->hidden = true;
            output->setVisible(false);
        }
    }
    else
    {
        int x = 0, previousIndex = -1;
        // Outputs sit by the knob of their macro; the modulator's slider list starts with its hidden AMP
        // knob.
        auto* macro = dynamic_cast<MacroModulator*>(modulator);
        for (auto* output : outputs)
        {
            // Stays null when the cast failed or the macro is not shown, and the output is then
            // hidden along with its knob.
            const int source = output->getMacroIndex();
            juce::Component* slider =
                macro != nullptr && macro->isShown(source) ? &macro->getKnob(source) : nullptr;
            const bool shown = slider != nullptr && slider->isVisible();
            output->hidden = false;
            output->setVisible(shown);
            if (!shown)
                continue;
            output->updateLayout(false);
            // A new macro index restarts x at the right edge of its own knob; further outputs of
            // that index follow side by side.
            if (source != previousIndex)
                x = slider->getRight();
            output->setTopLeftPosition(x, outputY);
            x += output->getWidth();
            previousIndex = source;
        }
    }

    // The frame's width has to be final before the title bar items are placed, as they are
    // measured from its right edge.
    setSize(juce::jmax(0, width), getHeight());
    controller->setSize(controller->getWidth(), getHeight());
    controller->updateLayout();
    placeTitleBarItems();
}

// Fills the title bar from right to left and leaves the remaining width to the title. Hidden items
// are positioned too but take up no room, so a later layout is needed when one is shown.
void ModulationComponent::placeTitleBarItems()
{
    auto* modulator = controller->getModulator();
    int edge = getWidth() - titleItemGap - (minimised ? 0 : expandedTitleReserve);
    for (auto* item : modulator->titleBarItems)
    {
        if (item == nullptr)
            continue;
        // Adopts the item without changing its visibility, which the test below relies on.
        if (item->getParentComponent() != this)
            addChildComponent(item);
        const int y = dynamic_cast<ModulationComboBox*>(item) != nullptr ? comboItemY : titleItemY;
        item->setTopLeftPosition(edge - item->getWidth(), y);
        item->toFront(false);
        if (item->isVisible())
            edge -= item->getWidth() + titleItemGap;
    }
    auto& title = controller->getTitleLabel();
    title.setSize(juce::jmax(0, edge - title.getX()), title.getHeight());
}

void ModulationComponent::setMinimised(bool shouldBeMinimised)
{
    // Only the flag changes here; the frame's own layout is left to the manager's row update.
    minimised = shouldBeMinimised;
    manager.updateLayout(true);
}

// --- colours and painting ------------------------------------------------------------------------------

void ModulationComponent::setColour(juce::Colour c)
{
    // The chosen colour is kept even while the modulator is disabled. Only the knob fill is
    // replaced, so calling this again once it is enabled brings the colour back.
    colour = c;
    if (manager.colourScheme != nullptr)
    {
        const bool disabled = controller->getModulator()->isDisabled();
        setColour(juce::Slider::rotarySliderFillColourId,
                  disabled ? juce::Colour(disabledKnobColour) : colour);
        setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(knobOutlineColour));
        setColour(juce::Slider::backgroundColourId, manager.colourScheme->backgroundColour());
    }
    repaint();
}

void ModulationComponent::applyColours()
{
    const auto* scheme = manager.colourScheme;
    if (scheme == nullptr)
        return;
    auto& title = controller->getTitleLabel();
    title.setColour(juce::Label::textColourId, scheme->textColour());
    title.setColour(juce::TextEditor::textColourId, scheme->textColour());
    controller->getModulator()->applyColours();
    for (auto* output : outputs)
        output->applyColours(*scheme);
}

void ModulationComponent::paint(juce::Graphics& g)
{
    const auto* scheme = manager.colourScheme;
    if (scheme == nullptr)
        return;
    const auto* modulator = controller->getModulator();
    const int w = getWidth(), h = getHeight();
    g.setColour(scheme->backgroundColour());
    // The background stops above the footer strip; the clamp avoids a negative height in a very
    // low frame.
    g.fillRoundedRectangle(0.0f, 0.0f, (float)w, (float)juce::jmax(0, h - footerHeight), cornerRadius);
    g.setColour(scheme->lineColour());
    g.fillRect(0, dividerY, w, 1);
    if (!hasId(*modulator, "macro"))
    {
        g.fillRect(modulator->getWidth(), dividerY, 1, juce::jmax(0, h - footerHeight - dividerY));
        return;
    }
    if (minimised)
        return;
    for (int i = 0; i < outputs.size(); ++i)
    {
        auto* output = outputs[i];
        if (!output->isVisible())
            continue;
        // No higher group can follow the last macro index, so no more separators are needed.
        if (output->getMacroIndex() >= numSourceIndices - 1)
            break;
        const ModulationOutput* next = nullptr;
        for (int j = i + 1; j < outputs.size() && next == nullptr; ++j)
            if (outputs[j]->isVisible())
                next = outputs[j];
        // A separator appears only where the macro index changes between neighbouring visible
        // outputs: indices 0, 0, 1 give one line, after the second output.
        if (next != nullptr && next->getMacroIndex() != output->getMacroIndex())
            g.fillRect(output->getRight() + groupLineOffset, dividerY, 1,
                       juce::jmax(0, h - footerHeight - dividerY));
    }
}

void ModulationComponent::refreshControls()
{
    controller->getModulator()->refreshControls();
    for (auto* output : outputs)
        output->refreshDepthKnob();
}

// --- saved state ---------------------------------------------------------------------------------------

void ModulationComponent::writeToXml(juce::XmlElement& element)
{
    element.setAttribute("index", index);
    // This and the next attribute are written as constants; restoreFromXml in this class does not
    // read them.
    element.setAttribute("bipolar", 1);
    element.setAttribute("tempoSync", 0);
    element.setAttribute("minimized", minimised ? 1 : 0);
    auto* list = element.createNewChildElement("outputs");
    // The order of the children carries the position. Restoring walks them in sequence and does
    // not look at the number in the tag.
    for (int i = 0; i < outputs.size(); ++i)
        outputs[i]->writeToXml(*list->createNewChildElement("out_" + juce::String(i)));
    controller->writeToXml(element);
}

void ModulationComponent::restoreFromXml(const juce::XmlElement& element)
{
    // Outputs are rebuilt before the controller is restored; surplus ones can be judged only
    // afterwards, when the restored modulator's column count is known.
    deleteAllOutputs();
    if (const auto* list = element.getChildByName("outputs"))
        for (const auto* child : list->getChildIterator())
        {
            addOutput();
            outputs.getLast()->readFromXml(*child);
        }

    // The controller works on a copy, so the caller's element stays unchanged.
    juce::XmlElement copy(element);
    controller->restoreFromXml(copy);

    // A saved index is a table column: outputs beyond the restored type's tables go, with their cables.
    const int n = controller->getModulator()->getNumOutputs();
    // A count of 0 means no table, and then no saved index is out of range. Otherwise the walk
    // runs backwards, as deleting shifts the later positions.
    if (n > 0)
        for (int i = outputs.size(); --i >= 0;)
            if (outputs[i]->getMacroIndex() >= n)
            {
                manager.removeConnectionsOfPin(&outputs[i]->getSourcePin());
                deleteOutput(i);
            }

    // Without the attribute the frame keeps its present state.
    if (element.hasAttribute("minimized"))
        minimised = ModulationController::readBoolean(element, "minimized");
}

void ModulationComponent::cacheCurrentState()
{
    // Slots are keyed by the number of outputs, not by modulator type, so two types with 3 outputs
    // share slot 3 and the later snapshot replaces the earlier. Counts beyond the slots are not
    // cached.
    const int k = controller->getModulator()->getNumOutputs();
    if (k < 0 || k >= numCacheSlots)
        return;
    stateCache[(size_t)k] = std::make_unique<juce::XmlElement>(manager.writeModulatorSnapshot(*this));
}

void ModulationComponent::restoreCachedConnections(int outputCount)
{
    if (outputCount < 0 || outputCount >= numCacheSlots)
        return;
    // The copy keeps the elements below alive even if cacheCurrentState replaces the slot while
    // cables are being made.
    const juce::XmlElement slot(*stateCache[(size_t)outputCount]);
    const auto* connections = slot.getChildByName("connections");
    if (connections == nullptr)
        return;

    // Without a table the number of outputs varies with the cables, so the saved outputs are
    // rebuilt first; otherwise a saved outIndex might point past the list.
    if (outputCount == 0)
    {
        const auto* mods = slot.getChildByName("mods");
        const auto* mod = mods != nullptr ? mods->getFirstChildElement() : nullptr;
        if (const auto* list = mod != nullptr ? mod->getChildByName("outputs") : nullptr)
        {
            deleteAllOutputs();
            for (const auto* child : list->getChildIterator())
            {
                addOutput();
                outputs.getLast()->readFromXml(*child);
            }
        }
    }

    for (const auto* connection : connections->getChildIterator())
    {
        auto* source = getOutputSource(connection->getIntAttribute("outIndex", noOutputIndex));
        auto* target = manager.findPinByXmlName(connection->getStringAttribute("parameterXMLName"));
        // A cable is skipped when either end is not found or the two are already joined, so
        // running this twice adds no duplicates.
        if (source != nullptr && target != nullptr && !manager.areConnected(source, target))
            manager.connectPins(source, target);
    }
    manager.updateLayout(false);
}

// --- menu and mouse ------------------------------------------------------------------------------------

juce::PopupMenu ModulationComponent::buildMenu() const
{
    juce::PopupMenu menu;
    if (!isRowOwned())
    {
        // The entry is shown but disabled once the row holds maxFrames frames.
        menu.addItem(duplicateId, "Duplicate Modulator", manager.getNumFrames() < maxFrames);
        menu.addItem(removeId, "Remove Modulator");
        menu.addItem(lockId, "Lock Modulator");
        menu.addItem(unlockId, "Unlock Modulator");
    }
    menu.addItem(randomizeId, "Randomize Modulator");
    menu.addItem(resetId, "Reset Modulator");
    return menu;
}

void ModulationComponent::handleMenuResult(int result)
{
    switch (result)
    {
    case duplicateId:
        manager.duplicateModulator(this);
        break;
    case removeId:
        manager.removeModulator(this);
        break;
    case resetId:
        resetModulator();
        break;
    case randomizeId:
        randomizeModulator();
        break;
    case lockId:
        lockModulator();
        break;
    case unlockId:
        unlockModulator();
        break;
    // Closing the menu without a choice gives 0 and ends here.
    default:
        break;
    }
}

// The event may come from a child component, so its position is converted to the title's
// coordinates before the test.
bool ModulationComponent::isInTitle(const juce::MouseEvent& e) const
{
    auto& title = controller->getTitleLabel();
    return title.getLocalBounds().contains(e.getEventRelativeTo(&title).getPosition());
}

void ModulationComponent::mouseDown(const juce::MouseEvent& e)
{
    if ((e.mods.isAltDown() && e.mods.isCommandDown()) || !isInTitle(e))
        return;
    if (e.mods.isPopupMenu())
    {
        auto menu = buildMenu();
        menu.setLookAndFeel(&getLookAndFeel());
        // The menu returns at once and answers later. The frame may be gone by then, in which case
        // the weak reference yields null and the answer is dropped.
        juce::WeakReference<ModulationComponent> self(this);
        menu.showMenuAsync(QMMenuOptions::atPointer(*this),
                           [self](int result)
                           {
                               if (auto* frame = self.get())
                                   frame->handleMenuResult(result);
                           });
        return;
    }
    if (e.mods.isLeftButtonDown() && !isRowOwned())
    {
        dragging = true;
        // mouseDrag adds the pointer's offset to this position and keeps its y, so the frame moves
        // sideways only.
        dragStart = getPosition();
        manager.beginFrameDrag(this);
    }
}

void ModulationComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Set on the first movement and not on the press, so a plain click leaves the controller's
    // flag alone.
    controller->dragging = true;
    setTopLeftPosition(dragStart.x + juce::roundToInt(e.position.x - e.mouseDownPosition.x), dragStart.y);
    manager.updateLayout(false);
    manager.reorderDuringDrag(this);
}

void ModulationComponent::mouseUp(const juce::MouseEvent&)
{
    // Releases without a drag begun in mouseDown, such as after a click outside the title, end
    // here.
    if (!dragging)
        return;
    dragging = false;
    controller->dragging = false;
    manager.updateLayout(false);
    manager.finishFrameDrag(this);
}

void ModulationComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!isInTitle(e))
        return;
    controller->stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    // Flipped here and not through setMinimised, which would not make the extra manager call that
    // follows an expansion.
    minimised = !minimised;
    manager.updateLayout(true);
    if (!minimised)
        manager.switchOffCollapseAll();
}
