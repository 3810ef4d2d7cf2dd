#include "modulation/ModulationManager.h"

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationHeader.h"
#include "modulation/ModulationViewport.h"
#include "modulation/PinComponent.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "synth/QMInstrument.h"

#include <algorithm>

ModulationManager::ModulationManager(QMPluginProcessor& p)
    : processor(p), globalSettings(std::make_unique<QMGlobalSettingsManager>(p))
{
    viewport = std::make_unique<ModulationViewport>(this, &content);
    addAndMakeVisible(*viewport);

    addButton = std::make_unique<QMAddModuleButton>("AddButton");
    addButton->setTooltip("Add Modulator.");
    addButton->setButtonText("+");
    addButton->addListener(this);
    addButton->setClickingTogglesState(false);
    content.addAndMakeVisible(*addButton);
    content.addAndMakeVisible(sideStrip);
    addAndMakeVisible(*globalSettings);

    lookAndFeel = std::make_unique<QMLookAndFeel>();
    lookAndFeel->colourScheme = &processor.colourScheme;
    typeMenu.setLookAndFeel(lookAndFeel.get());
    buildModulatorTypeMenu(typeMenu);

    header = std::make_unique<ModulationHeader>(this);
    addAndMakeVisible(*header);

    resetModulators();
}

ModulationManager::~ModulationManager()
{
    typeMenu.setLookAndFeel(nullptr);
    addButton->removeListener(this);
    dragOrder.clear();
    // Frames go before the children they sit in, and while the pin list still exists.
    frames.clear();
    retiredFrames.clear();
}

void ModulationManager::setColourScheme(const QMColourScheme* scheme)
{
    colourScheme = scheme;
    if (colourScheme != nullptr)
        for (auto* pin : pins)
            pin->setColour(colourScheme->pinColour());
}

std::unique_ptr<ModulationPinBase> ModulationManager::createMainPin()
{
    return std::make_unique<PinComponent>(*this, false, false);
}

void ModulationManager::addPin(PinComponent* pin)
{
    if (pin == nullptr)
        return;
    pins.push_back(pin);
    if (colourScheme != nullptr)
        pin->setColour(colourScheme->pinColour());
}

void ModulationManager::addPinIfAbsent(PinComponent* pin)
{
    if (std::find(pins.begin(), pins.end(), pin) == pins.end())
        addPin(pin);
}

void ModulationManager::removePin(ModulationPinBase* pin)
{
    const auto it =
        std::find_if(pins.begin(), pins.end(),
                     [pin](PinComponent* p) { return static_cast<ModulationPinBase*>(p) == pin; });
    if (it != pins.end())
        pins.erase(it);
}

void ModulationManager::collectRetiredSources()
{
    for (auto* pin : pins)
        pin->collectRetiredSources();
    for (auto& frame : frames)
        frame->collectRetired();
    // Nothing on the audio side walks the frames yet, so a frame out of the row can go at the next tick.
    retiredFrames.clear();
}

// Cables come with the row's cable editing; until then a drag from a pin goes nowhere.
void ModulationManager::beginCableDrag(PinComponent*, bool)
{
}

void ModulationManager::dragCable(const juce::MouseEvent&)
{
}

void ModulationManager::endCableDrag(const juce::MouseEvent&)
{
}

void ModulationManager::removeConnector(ConnectorComponent*)
{
}

void ModulationManager::updateConnectorPositions()
{
}

void ModulationManager::signalStateChangeToHost()
{
    processor.pulseStateChangedParameter();
}

void ModulationManager::removeMacroAssignment(const QMParamControl* control)
{
    macroAssignments.erase(std::remove_if(macroAssignments.begin(), macroAssignments.end(),
                                          [control](const auto& entry) { return entry.first == control; }),
                           macroAssignments.end());
}

float ModulationManager::getMasterEnvelopeValue(QMADSR&, QMInterpolatorLinear&)
{
    return 1.0f;
}

bool ModulationManager::isVoiceActive(int voice) const
{
    if (voiceActivity != nullptr)
        return voiceActivity->isVoiceActive(voice);
    auto* instrument = processor.instrument.get();
    if (instrument == nullptr || voice < 0)
        return false;
    const juce::ScopedLock lock(instrument->getVoiceLock());
    if (voice >= instrument->getNumVoices())
        return false;
    auto* v = instrument->getVoice(voice);
    return v != nullptr && v->isActive();
}

// --- what the frames ask of the row --------------------------------------------------------------------

bool ModulationManager::isPinConnected(const PinComponent* pin) const
{
    if (pin == nullptr)
        return false;
    if (pin->getNumSources() > 0)
        return true;
    return std::any_of(pins.begin(), pins.end(),
                       [this, pin](const PinComponent* p) { return areConnected(pin, p); });
}

bool ModulationManager::areConnected(const PinComponent* source, const PinComponent* target) const
{
    if (source == nullptr || target == nullptr)
        return false;
    const auto& sources = target->getSources();
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

void ModulationManager::connectPins(PinComponent* source, PinComponent* target)
{
    if (source != nullptr && target != nullptr)
        target->addSource(source);
}

void ModulationManager::removeConnectionsOfPin(const PinComponent* source)
{
    for (auto* pin : pins)
        while (areConnected(source, pin))
            pin->removeSource(const_cast<PinComponent*>(source));
}

void ModulationManager::removeConnectionsOfOutputs(const ModulationComponent& frame)
{
    for (int i = 0; i < frame.getNumOutputComponents(); ++i)
        removeConnectionsOfPin(frame.getOutputSource(i));
}

PinComponent* ModulationManager::findPinByXmlName(const juce::String& xmlName) const
{
    const auto it =
        std::find_if(pins.begin(), pins.end(),
                     [&xmlName](const PinComponent* p) { return p->getParameterXmlName() == xmlName; });
    return it != pins.end() ? *it : nullptr;
}

juce::XmlElement ModulationManager::writeModulatorSnapshot(ModulationComponent& frame) const
{
    juce::XmlElement snapshot("modulation");
    auto* mods = snapshot.createNewChildElement("mods");
    frame.writeToXml(*mods->createNewChildElement("mod_" + juce::String(frame.getIndex())));

    auto* connections = snapshot.createNewChildElement("connections");
    int k = 0;
    for (const auto* target : pins)
        for (const auto* source : target->getSources())
        {
            auto* connection = connections->createNewChildElement("connection_" + juce::String(k++));
            const int position = frame.indexOfOutputSource(source);
            if (position == 0 || target->isControlPin)
                continue;
            connection->setAttribute("parameterXMLName", target->getParameterXmlName());
            connection->setAttribute("modIndex", frame.getIndex());
            connection->setAttribute("outIndex", position - 1);
        }
    return snapshot;
}
