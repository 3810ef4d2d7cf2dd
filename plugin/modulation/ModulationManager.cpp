#include "modulation/ModulationManager.h"

#include "gui/QMKeyboardManager.h"
#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationHeader.h"
#include "modulation/ModulationOutput.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "modulation/ModulationViewport.h"
#include "modulation/PinComponent.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "modulation/modulators/SpectralFollowerModulator.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "synth/QMInstrument.h"

#include <algorithm>
#include <thread>

ModulationManager::ModulationManager(QMPluginProcessor& p)
    : processor(p), globalSettings(std::make_unique<QMGlobalSettingsManager>(p)),
      keyboardManager(std::make_unique<QMKeyboardManager>())
{
    viewport = std::make_unique<ModulationViewport>(this, &content);
    addAndMakeVisible(*viewport);

    addButton = std::make_unique<QMAddModuleButton>("AddButton");
    addButton->setTooltip("Add Modulator.");
    addButton->setButtonText("+");
    addButton->addListener(this);
    addButton->setClickingTogglesState(false);
    content.addAndMakeVisible(*addButton);
    addAndMakeVisible(sideStrip);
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
    tearingDown = true;
    typeMenu.setLookAndFeel(nullptr);
    addButton->removeListener(this);
    dragOrder.clear();
    // Cables go before their pins; frames before the children they sit in, and while the pin list exists.
    draggedCable.reset();
    cables.clear();
    auto leaving = std::move(frames);
    leaving.clear();
    retired.clear();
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
    if (it == pins.end())
        return;
    pins.erase(it);
    rowChanged();
    waitUntilAudioLeavesOlderRows();
}

void ModulationManager::waitUntilAudioLeavesOlderRows()
{
    // The caller frees the pin on return, and a block that started before the new row was published
    // still writes its sums into every pin of its row. The audio side holds a row for one block at most.
    if (tearingDown || audioThread.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        return;
    const auto start = juce::Time::getMillisecondCounter();
    while (rowSnapshot.collect(), rowSnapshot.retiredCount() != 0)
    {
        if (juce::Time::getMillisecondCounter() - start > maxAudioRowWaitMs)
            break;
        std::this_thread::yield();
    }
}

void ModulationManager::collectRetiredSources()
{
    for (auto* pin : pins)
        pin->collectRetiredSources();
    for (auto& frame : frames)
        frame->collectRetired();
    freeUnreachable();
}

bool ModulationManager::postRequest(const QMRequest& request, const juce::Component* owner) noexcept
{
    const auto position = requests.pushedCount();
    if (!requests.push(request))
        return false;
    // Only this thread reads the owners; a full queue refused the request and its slot's owner stays.
    requestOwners[static_cast<std::size_t>(position % requestCapacity)] = owner;
    return true;
}

namespace
{
bool holds(const juce::Component& tree, const juce::Component* component)
{
    if (&tree == component)
        return true;
    for (const auto* child : tree.getChildren())
        if (holds(*child, component))
            return true;
    return false;
}
} // namespace

std::uint64_t ModulationManager::requestMarkFor(const juce::Component& object) const
{
    // Owners are compared, never followed: a queued request may outlive an owner freed some other way.
    std::uint64_t mark = 0;
    const auto end = requests.pushedCount();
    for (auto i = requests.poppedCount(); i < end; ++i)
        if (const auto* owner = requestOwners[static_cast<std::size_t>(i % requestCapacity)];
            owner != nullptr && holds(object, owner))
            mark = i + 1;
    return mark;
}

void ModulationManager::freeUnreachable()
{
    rowSnapshot.collect();
    // An older row still read on the audio side may name anything retired so far.
    if (rowSnapshot.retiredCount() != 0)
        return;
    const auto taken = requests.poppedCount();
    std::vector<Retired> leaving;
    for (auto it = retired.begin(); it != retired.end();)
    {
        if (it->requestMark <= taken)
        {
            leaving.push_back(std::move(*it));
            it = retired.erase(it);
        }
        else
            ++it;
    }
    leaving.clear();
}

namespace
{
void addPinsOf(const Modulator& modulator, std::vector<PinComponent*>& owned)
{
    for (auto* slider : modulator.getSliders())
        if (slider != nullptr && slider->getPin() != nullptr)
            owned.push_back(slider->getPin());
    for (auto* button : modulator.getButtons())
        if (button != nullptr && button->getCompanionPin() != nullptr)
            owned.push_back(button->getCompanionPin());
    for (auto* pin : modulator.getTriggerPins())
        owned.push_back(pin);
}

void addPinsOf(ModulationOutput& output, std::vector<PinComponent*>& owned)
{
    owned.push_back(&output.getSourcePin());
    if (auto* depth = dynamic_cast<PinComponent*>(output.getDepthParameter().getModulationPin()))
        owned.push_back(depth);
}
} // namespace

void ModulationManager::retire(std::unique_ptr<juce::Component> object, std::vector<PinComponent*> ownedPins)
{
    if (object == nullptr)
        return;
    std::vector<PinComponent*> owned = std::move(ownedPins);
    if (auto* frame = dynamic_cast<ModulationComponent*>(object.get()))
    {
        for (auto* output : frame->getOutputs())
            addPinsOf(*output, owned);
        if (frame->getController() != nullptr && frame->getModulator() != nullptr)
            addPinsOf(*frame->getModulator(), owned);
    }
    else if (auto* modulator = dynamic_cast<Modulator*>(object.get()))
        addPinsOf(*modulator, owned);
    else if (auto* output = dynamic_cast<ModulationOutput*>(object.get()))
        addPinsOf(*output, owned);
    for (auto* pin : pins)
        if (object->isParentOf(pin))
            owned.push_back(pin);

    const auto isOwned = [&owned](const PinComponent* p)
    {
        return p != nullptr && std::find(owned.begin(), owned.end(), p) != owned.end();
    };
    // No cable may outlive its pins.
    deleteCablesWhere([&isOwned](const ConnectorComponent& cable)
                      { return isOwned(cable.getSourcePin()) || isOwned(cable.getTargetPin()); });
    if (draggedCable != nullptr &&
        (isOwned(draggedCable->getSourcePin()) || isOwned(draggedCable->getTargetPin())))
        draggedCable.reset();
    // Nor a source entry without a cable (a replaced effect hands its sources over): the next row must not
    // name a pin that is freed once no row does.
    for (auto* target : pins)
        if (target->isTarget && !isOwned(target))
        {
            const auto sources = target->getSources();
            for (auto* source : sources)
                if (isOwned(source))
                    target->removeSource(source);
        }
    pins.erase(std::remove_if(pins.begin(), pins.end(), isOwned), pins.end());
    const auto mark = requestMarkFor(*object);
    rowChanged();
    // What left before and is out of reach goes now: a host whose message loop rarely runs the timer
    // (or never) keeps no more than the row a running block may still hold.
    freeUnreachable();
    retired.push_back({std::move(object), mark});
}

std::size_t ModulationManager::getNumRetiredFrames() const
{
    return (std::size_t)std::count_if(
        retired.begin(), retired.end(),
        [](const Retired& r) { return dynamic_cast<ModulationComponent*>(r.object.get()) != nullptr; });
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

float ModulationManager::getMasterEnvelopeValue(QMADSR& voiceEnvelope, QMInterpolatorLinear& voiceSustain)
{
    // The block's row, never the live list: the voices ask on the audio thread. Before the first block, or
    // with another type in the third frame, the envelope keeps its settings and velocity counts in full.
    // A voice stopped on another thread (Panic, under the voice lock) does the same; its next note starts on
    // the audio thread and reads the row again.
    if (audioThread.load(std::memory_order_relaxed) != juce::Thread::getCurrentThreadId())
        return 1.0f;
    auto* master = audioRow != nullptr ? audioRow->masterAdsr : nullptr;
    return master != nullptr ? master->applyToVoiceEnvelope(voiceEnvelope, voiceSustain) : 1.0f;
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

// --- the hand-off to the audio side --------------------------------------------------------------------

PublishedModulationRow ModulationManager::buildSnapshot() const
{
    PublishedModulationRow row;
    for (auto* pin : pins)
        if (pin->isTarget)
        {
            if (pin->getNumSources() > 0)
                row.targets.push_back({pin, pin->getSources()});
            else
                row.idleTargets.push_back(pin);
        }
    std::vector<const PinComponent*> read;
    for (const auto& target : row.targets)
        read.insert(read.end(), target.sources.begin(), target.sources.end());
    std::sort(read.begin(), read.end());

    row.frames.reserve(frames.size());
    for (const auto& frame : frames)
    {
        auto* modulator = frame->getModulator();
        if (modulator == nullptr)
            continue;
        PublishedModulationRow::Frame entry;
        entry.frame = frame.get();
        entry.modulator = modulator;
        entry.outputs.assign(frame->getOutputs().begin(), frame->getOutputs().end());
        for (int i = 0; i < (int)entry.outputs.size(); ++i)
            if (std::binary_search(read.begin(), read.end(), &entry.outputs[(size_t)i]->getSourcePin()))
                entry.wired.push_back(i);
        entry.byIndex = frame->groupsByIndex();
        const auto& id = modulator->getId();
        if (auto* adsr = dynamic_cast<ADSRModulator*>(modulator))
        {
            entry.envelope = PublishedModulationRow::Envelope::sustaining;
            entry.adsr = adsr;
        }
        else if (id == "admod")
            entry.envelope = PublishedModulationRow::Envelope::oneShot;
        entry.follower = dynamic_cast<const SpectralFollowerModulator*>(modulator);
        for (auto* trigger : modulator->getTriggerPins())
            entry.triggerPatched =
                entry.triggerPatched || (trigger != nullptr && trigger->getNumSources() > 0);
        row.frames.push_back(std::move(entry));
    }
    row.masterAdsr = getMasterAdsr();
    return row;
}

void ModulationManager::rowChanged()
{
    if (tearingDown)
        return;
    auto row = buildSnapshot();
    row.serial = ++publishedRows;
    rowSnapshot.publish(std::move(row));
}
