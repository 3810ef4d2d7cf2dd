// The modulation row's element of the saved state: the flags, one child per frame and one per cable, and
// the one-frame snapshot the frames' type cache keeps.
#include "modulation/ModulationManager.h"

#include "effects/EffectRow.h"
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationOutput.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "processor/QMPluginProcessor.h"

namespace
{
constexpr int absentIndex = 999;
constexpr int lastValidIndex = 998;

// The (row, effect) answer of the first effect row that locates the pin; (-1, -1) when none does.
std::pair<int, int> locateEffectParameter(const QMPluginProcessor& processor, const PinComponent* pin)
{
    for (auto* row : processor.getEffectRows())
        if (row != nullptr)
            if (const auto location = row->findParameterLocation(pin); location.first != -1)
                return location;
    return {-1, -1};
}
} // namespace

int ModulationManager::findModulatorIndexOfPin(const PinComponent* pin) const
{
    if (pin == nullptr)
        return -1;
    for (int i = 0; i < getNumFrames(); ++i)
    {
        const auto* modulator = frames[(size_t)i]->getModulator();
        if (modulator == nullptr)
            continue;
        for (auto* slider : modulator->getSliders())
            if (slider != nullptr && slider->getPin() == pin)
                return i;
        for (auto* button : modulator->getButtons())
            if (button != nullptr && button->getCompanionPin() == pin)
                return i;
        if (modulator->getTriggerPins().contains(const_cast<PinComponent*>(pin)))
            return i;
    }
    return -1;
}

namespace
{
// A pin of the instrument's own parameters: no effect's, and no modulator's control or input.
bool isInstrumentParameterPin(const PinComponent& pin)
{
    return !pin.isEffectParameter && !pin.isControlPin && !pin.isModulatorInput;
}

// Which frame and output own a depth pin; (-1, -1) when it is no output's depth.
std::pair<int, int> findDepthOwner(const ModulationManager& row, const PinComponent* pin)
{
    for (int i = 0; i < row.getNumFrames(); ++i)
    {
        const auto* frame = row.getFrame(i);
        for (int j = 0; j < frame->getNumOutputComponents(); ++j)
            if (frame->getOutput(j)->getDepthParameter().getModulationPin() == pin)
                return {i, j};
    }
    return {-1, -1};
}
} // namespace

void ModulationManager::writeToXml(juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement("modulation");
    element->setAttribute("footerMode", footerMode);
    element->setAttribute("mute", isMuted() ? 1 : 0);

    auto* mods = element->createNewChildElement("mods");
    for (int i = 0; i < getNumFrames(); ++i)
        frames[(size_t)i]->writeToXml(*mods->createNewChildElement("mod_" + juce::String(i)));

    auto* connections = element->createNewChildElement("connections");
    for (size_t k = 0; k < cables.size(); ++k)
    {
        auto* connection = connections->createNewChildElement("connection_" + juce::String((int)k));
        const auto* source = cables[k]->getSourcePin();
        const auto* target = cables[k]->getTargetPin();
        if (source == nullptr || target == nullptr)
            continue;
        connection->setAttribute("parameterXMLName", target->getParameterXmlName());
        if (target->isEffectParameter)
        {
            connection->setAttribute("effectParameterInput", 1);
            const auto [rowIndex, effectIndex] = locateEffectParameter(processor, target);
            if (rowIndex >= 0 && effectIndex >= 0)
            {
                connection->setAttribute("inputRowIndex", rowIndex);
                connection->setAttribute("inputEffectIndex", effectIndex);
            }
        }
        else if (target->isControlPin || target->isModulatorInput)
        {
            connection->setAttribute("modulationParameterInput", 1);
            if (const int owner = findModulatorIndexOfPin(target); owner >= 0)
                connection->setAttribute("inputModIndex", owner);
            // An output's depth belongs to no modulator's controls: it is found by its frame and output.
            else if (const auto [frame, output] = findDepthOwner(*this, target); frame >= 0)
            {
                connection->setAttribute("depthModIndex", frame);
                connection->setAttribute("depthOutIndex", output);
            }
        }
        // An instrument parameter a frame's knob edits (the Master ADSR's envelope) is named with that
        // frame, so that a knob of the same name in an earlier frame cannot take its cable.
        else if (const int editor = findModulatorIndexOfPin(target); editor >= 0)
            connection->setAttribute("inputModIndex", editor);
        for (int i = 0; i < getNumFrames(); ++i)
            if (const int position = frames[(size_t)i]->indexOfOutputSource(source); position > 0)
            {
                connection->setAttribute("modIndex", i);
                connection->setAttribute("outIndex", position - 1);
            }
    }
}

void ModulationManager::restoreFromXml(const juce::XmlElement& parent)
{
    if (const auto* element = parent.getChildByName("modulation"))
    {
        deleteAllCables();
        deleteAllFrames();
        mute.store(ModulationController::readBoolean(*element, "mute"), std::memory_order_relaxed);

        if (const auto* mods = element->getChildByName("mods"))
            for (const auto* child : mods->getChildIterator())
            {
                // The row holds 16 frames; further children are ignored.
                if (isFull())
                    break;
                insertFrame(std::make_unique<ModulationComponent>(*this, ModulatorTypeTable::sineLfo), -1);
                auto* frame = frames.back().get();
                frame->restoring = true;
                frame->restoreFromXml(*child);
            }

        if (const auto* connections = element->getChildByName("connections"))
            for (const auto* child : connections->getChildIterator())
                restoreConnection(*child);
    }

    for (auto& frame : frames)
        frame->restoring = false;
    updateLayout(false);
    // Each added frame scrolled into view; a restored row shows from its start.
    viewport->setViewPosition(0, 0);
    resetAllModulation();
}

void ModulationManager::restoreConnection(const juce::XmlElement& connection)
{
    const auto read = [&connection](const char* name)
    {
        return connection.getIntAttribute(name, absentIndex);
    };
    const int modIndex = read("modIndex"), outIndex = read("outIndex");
    const int inputModIndex = read("inputModIndex");
    const int inputRowIndex = read("inputRowIndex"), inputEffectIndex = read("inputEffectIndex");
    const auto name = connection.getStringAttribute("parameterXMLName");

    // A negative index names no frame or output.
    auto* sourceFrame = modIndex >= 0 ? getFrame(modIndex) : nullptr;
    auto* source = sourceFrame != nullptr && outIndex >= 0 && outIndex < sourceFrame->getNumOutputComponents()
                       ? sourceFrame->getOutputSource(outIndex)
                       : nullptr;
    if (source == nullptr)
        return;

    PinComponent* target = nullptr;
    if (connection.hasAttribute("depthModIndex") || connection.hasAttribute("depthOutIndex"))
    {
        const int depthFrame = read("depthModIndex"), depthOutput = read("depthOutIndex");
        auto* frame = depthFrame >= 0 ? getFrame(depthFrame) : nullptr;
        if (frame == nullptr || depthOutput < 0 || depthOutput >= frame->getNumOutputComponents())
            return;
        target = dynamic_cast<PinComponent*>(
            frame->getOutput(depthOutput)->getDepthParameter().getModulationPin());
        if (target == nullptr || target->getParameterXmlName() != name)
            return;
    }
    else
    {
        // Without an owner the name is an instrument parameter's; a pin of a modulator or effect of that
        // name is taken only when no such parameter has it, as states of earlier versions may name one.
        const bool bare = inputRowIndex > lastValidIndex && inputModIndex > lastValidIndex;
        PinComponent* fallback = nullptr;
        for (auto* pin : pins)
        {
            if (!pin->isTarget || pin->getParameterXmlName() != name)
                continue;
            bool fits;
            if (inputRowIndex > lastValidIndex)
                fits = inputModIndex > lastValidIndex ? !pin->isEffectParameter
                                                      : findModulatorIndexOfPin(pin) == inputModIndex;
            else
                fits =
                    locateEffectParameter(processor, pin) == std::make_pair(inputRowIndex, inputEffectIndex);
            if (!fits)
                continue;
            if (!bare || isInstrumentParameterPin(*pin))
            {
                target = pin;
                break;
            }
            if (fallback == nullptr)
                fallback = pin;
        }
        if (target == nullptr)
            target = fallback;
    }
    connectPins(source, target);
}

juce::XmlElement ModulationManager::writeModulatorSnapshot(ModulationComponent& frame) const
{
    juce::XmlElement snapshot("modulation");
    auto* mods = snapshot.createNewChildElement("mods");
    // A frame outside the row keeps its own index.
    const int listed = indexOfFrame(&frame);
    const int i = listed >= 0 ? listed : frame.getIndex();
    frame.writeToXml(*mods->createNewChildElement("mod_" + juce::String(i)));

    // One entry per connection, as the targets' source lists hold them (one per cable).
    auto* connections = snapshot.createNewChildElement("connections");
    int k = 0;
    for (const auto* target : pins)
        for (const auto* source : target->getSources())
        {
            auto* connection = connections->createNewChildElement("connection_" + juce::String(k++));
            const int position = frame.indexOfOutputSource(source);
            if (position == 0 || !target->isTarget || target->isControlPin)
                continue;
            connection->setAttribute("parameterXMLName", target->getParameterXmlName());
            connection->setAttribute("modIndex", i);
            connection->setAttribute("outIndex", position - 1);
        }
    return snapshot;
}

PinComponent* ModulationManager::findPinByXmlName(const juce::String& xmlName) const
{
    // Effects reuse keys such as "Decay": a pin of the instrument or a modulator comes before theirs.
    PinComponent* effectPin = nullptr;
    for (auto* pin : pins)
        if (pin->isTarget && pin->getParameterXmlName() == xmlName)
        {
            if (!pin->isEffectParameter)
                return pin;
            if (effectPin == nullptr)
                effectPin = pin;
        }
    return effectPin;
}
