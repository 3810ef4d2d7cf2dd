// Saved state: one XML element inside the framework's binary chunk, restored in two stages. The first
// stage applies values on the calling thread and freezes the rows; the second rebuilds the rows on the
// message thread from a copy of the element and unfreezes them.
#include "processor/QMPluginProcessor.h"

#include "effects/EffectRow.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/MessageThreadHold.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/QMXMLMessage.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/presets/QMPresetMeta.h"
#include "processor/presets/QMPresetTarget.h"
#include "processor/state/QMFileWriter.h"
#include "processor/state/QMXmlReader.h"
#include "synth/QMTuningManager.h"

#include <cmath>

namespace
{
// Posted after a restore's second stage: the pulse comes back once it arrives.
struct StatePulseRelease final : juce::Message
{
};
} // namespace

juce::String QMPluginProcessor::getStateTagOrDefault() const
{
    return stateTag.isNotEmpty() ? stateTag : juce::String("STATE");
}

bool QMPluginProcessor::isStateTagValid(const juce::XmlElement& state) const
{
    return state.getTagName().equalsIgnoreCase(getStateTagOrDefault());
}

// --- writing -------------------------------------------------------------------------------------------

void QMPluginProcessor::writeStateToXml(juce::XmlElement& state, bool wholeState)
{
    // The rows are components the message thread edits (a deferred restore rebuilds them).
    const MessageThreadHold heldWhileReadingRows;
    state.setAttribute("pluginVersion", JucePlugin_VersionString);
    state.setAttribute("presetName",
                       presetManager != nullptr ? presetManager->getCurrentName() : juce::String());
    for (auto* p : parameters)
    {
        if (p->excludedFromPresets && !wholeState)
            continue;
        if (auto* combo = dynamic_cast<QMParameterComboBox*>(p))
            state.setAttribute(p->xmlKey, combo->getCurrentValueText(1024)); // item trunc(scaled), or empty
        else
        {
            state.setAttribute(p->xmlKey, static_cast<double>(p->getValue()));
            state.setAttribute(p->xmlKey + "Scaled", QMXmlReader::finiteNumber(p->getScaledValue()));
        }
        if (p->isLocked())
            state.setAttribute(p->xmlKey + "Locked", 1);
    }
    if (modulationManager != nullptr)
        modulationManager->writeToXml(state);
    for (auto* row : effectRows)
        row->writeToXml(state);
    if (tuningManager != nullptr)
        tuningManager->writeState(state);
    if (modulationManager != nullptr)
        modulationManager->getGlobalSettings().writeToXml(state, wholeState);
}

void QMPluginProcessor::writeWindowSize(juce::XmlElement& state)
{
    state.setAttribute("pluginWindowWidth", static_cast<int>(storedWindowWidth));
    state.setAttribute("pluginWindowHeight", static_cast<int>(storedWindowHeight));
}

void QMPluginProcessor::readWindowSize(const juce::XmlElement& state)
{
    const auto read = [&state](const char* name)
    {
        const double v = state.getDoubleAttribute(name, 0.0);
        return std::isfinite(v) && v >= 1.0 && v <= maxWindowSize ? static_cast<std::int32_t>(v) : 0;
    };
    const auto width = read("pluginWindowWidth");
    const auto height = read("pluginWindowHeight");
    if (width > 0 && height > 0)
    {
        const auto size = limitWindowSize(width, height);
        storedWindowWidth = size.x;
        storedWindowHeight = size.y;
    }
}

void QMPluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    settlePendingRestore();
    juce::XmlElement state(getStateTagOrDefault());
    writeStateToXml(state, true);
    writeWindowSize(state);
    copyXmlToBinary(*QMXmlReader::wellFormedCopy(state), destData);
}

juce::Result QMPluginProcessor::saveStateFile(const juce::File& file)
{
    settlePendingRestore();
    juce::XmlElement state(getStateTagOrDefault());
    writeStateToXml(state, false);
    // Saving over a preset keeps the descriptions the user gave it in the browser.
    if (auto meta = QMPresetMeta::readFrom(file))
        state.addChildElement(meta.release());
    return QMFileWriter::writeXml(state, file, {.createFolder = true});
}

// --- restoring -----------------------------------------------------------------------------------------

void QMPluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    const auto state = QMXmlReader::fromChunk(data, static_cast<std::size_t>(sizeInBytes));
    if (state == nullptr)
        return;
    const bool valid = isStateTagValid(*state);
    restoreStateFromXml(*state, true);
    // The host's patch is not the preset file any more unless it carries that file's name, so a later
    // "Save" cannot write it over another preset.
    if (valid && presetManager != nullptr)
        presetManager->forgetFileUnlessNamed();
    readWindowSize(*state);
}

bool QMPluginProcessor::loadStateFile(const juce::File& file)
{
    const auto state = QMXmlReader::fromFile(file);
    if (state != nullptr && isStateTagValid(*state))
    {
        restoreStateFromXml(*state, false);
        return true;
    }
    if (presetManager != nullptr)
        presetManager->setCurrentName(errorLoadingPresetName);
    return false;
}

void QMPluginProcessor::restoreStateFromXml(const juce::XmlElement& state, bool wholeState)
{
    const StatePulseHold restoring(*this);
    if (presetManager != nullptr)
        presetManager->setStateLoadPending(true);

    if (isStateTagValid(state))
    {
        if (presetManager != nullptr)
            presetManager->setCurrentName(state.getStringAttribute("presetName"));

        for (auto* p : parameters)
        {
            if (p->locked || (p->excludedFromPresets && !wholeState))
                continue;
            p->lockedInState = state.getBoolAttribute(p->xmlKey + "Locked", false);
            float value = 0.0f;
            if (auto* combo = dynamic_cast<QMParameterComboBox*>(p))
                value = combo->getValueForItemText(state.getStringAttribute(p->xmlKey));
            else
            {
                const double v = state.getDoubleAttribute(p->xmlKey, -1.0);
                // -1 stands for a missing value; a damaged one keeps the value as well.
                if (v == -1.0 || !std::isfinite(v))
                    continue;
                value = static_cast<float>(juce::jlimit(0.0, 1.0, v));
            }
            if (p->isAutomatable())
                p->setValueAndNotify(value);
            else
                p->setValue(value);
        }

        if (tuningManager != nullptr)
            tuningManager->readState(state);
        if (modulationManager != nullptr)
            modulationManager->getGlobalSettings().restoreFromXml(state, wholeState);
        // Last, so that the global settings, which read some of the same keys, cannot undo it.
        upgradeState(state.getStringAttribute("pluginVersion"), state.getTagName());
    }

    // The rows stop before the message is posted and start again only after the last rebuild.
    auto pending = std::make_shared<QMPendingRestore>(state);
    juce::ReferenceCountedObjectPtr<QMXMLMessage> message(new QMXMLMessage(pending));
    setFreeze(true);
    {
        const std::scoped_lock lock(newestRestoreLock);
        newestRestore = pending;
    }
    ++pendingRestores;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        // On the message thread (or without one) an offline restore finishes at once.
        if (nonRealtime || messageManager == nullptr)
            handleMessage(*message);
        else
            postMessage(message.get());
        return;
    }

    // A host thread: component work belongs to the message thread. Offline, this thread waits for it,
    // bounded, so a message thread that is itself waiting on this one cannot hold the host forever.
    postMessage(message.get());
    message = nullptr;
    if (nonRealtime)
        pending->completion.wait(offlineRestoreWaitMs);
}

void QMPluginProcessor::handleMessage(const juce::Message& message)
{
    if (dynamic_cast<const StatePulseRelease*>(&message) != nullptr)
    {
        --statePulseHolds;
        return;
    }
    MessageThreadHold::noteDispatchingThread();
    const MessageThreadHold::BusyScope busy;
    // The rebuilt rows' cores and generators belong to this instance.
    const BuildScope scope(*this);
    if (const auto* xmlMessage = dynamic_cast<const QMXMLMessage*>(&message))
        finishRestore(xmlMessage->getRestore());
}

void QMPluginProcessor::finishRestore(QMPendingRestore& restore)
{
    const StatePulseHold restoring(*this);
    int before = pendingRestores.load();
    while (before > 0 && !pendingRestores.compare_exchange_weak(before, before - 1))
    {
    }
    const int stillPending = juce::jmax(0, before - 1);

    // With a newer restore still queued, the rows are rebuilt once, from that one: a host that sets many
    // states in a row does not keep the message thread rebuilding states already replaced. A save may
    // have rebuilt them from this one already.
    if (stillPending == 0 && restore.claim())
        rebuildRowsFrom(restore.xml);
    // Voice mode, MIDI mode and oversampling apply here, so an offline restore is complete on return.
    applyPendingGlobalSettings();
    if (stillPending == 0)
        unfreezeAfterRestore();
}

void QMPluginProcessor::rebuildRowsFrom(const juce::XmlElement& state)
{
    const StatePulseHold restoring(*this);
    if (!isStateTagValid(state) || modulationManager == nullptr)
        return;
    // Effect rows first: cables of the modulation row can end on effect controls.
    for (auto* row : effectRows)
        row->restoreFromXml(state, -1);
    modulationManager->freeze = true;
    modulationManager->restoreFromXml(state);
    modulationManager->resetAllModulation();
}

void QMPluginProcessor::unfreezeAfterRestore()
{
    setFreeze(false);
    // Unfrozen, the row lays itself out with the pin rebuild, which gives every frame its spare output.
    if (modulationManager != nullptr)
        modulationManager->updateLayout(true);
    if (presetManager != nullptr)
        presetManager->setStateLoadPending(false);
    // The rebuilt controls tell their listeners of their new values by messages posted meanwhile: the
    // pulse stays off until those have been delivered.
    ++statePulseHolds;
    postMessage(new StatePulseRelease());
}

void QMPluginProcessor::settlePendingRestore()
{
    if (pendingRestores.load() == 0)
        return;
    std::shared_ptr<QMPendingRestore> newest;
    {
        const std::scoped_lock lock(newestRestoreLock);
        newest = newestRestore;
    }
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (newest == nullptr || messageManager == nullptr)
        return;
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        // The queued messages only count themselves down when they come.
        if (newest->claim())
        {
            const BuildScope scope(*this);
            const StatePulseHold restoring(*this);
            rebuildRowsFrom(newest->xml);
            applyPendingGlobalSettings();
            unfreezeAfterRestore();
        }
        return;
    }
    // A message thread parked by the host (waiting for this thread) cannot answer: the save then goes on.
    MessageThreadHold::waitForMessageThread(newest->completion);
}

void QMPluginProcessor::setFreeze(bool frozen)
{
    if (modulationManager != nullptr)
        modulationManager->freeze = frozen;
    for (auto* row : effectRows)
        row->freeze = frozen;
}

void QMPluginProcessor::applyPendingGlobalSettings()
{
    if (modulationManager == nullptr)
        return;
    auto& settings = modulationManager->getGlobalSettings();
    for (const int id : {QMGlobalSettingsManager::applyTimer, QMGlobalSettingsManager::resetTuningTimer})
        if (settings.isTimerRunning(id))
            settings.timerCallback(id);
    // A restored state brings its own tuning.
    settings.showTuningName();
}

// --- defaults and locks --------------------------------------------------------------------------------

void QMPluginProcessor::resetToDefaults()
{
    setFreeze(true);
    for (auto* p : parameters)
        if (!p->locked)
            p->resetToDefault();
    if (modulationManager != nullptr)
        modulationManager->resetModulators();
    for (auto* row : effectRows)
        row->resetRow();
    if (pendingRestores.load() == 0)
    {
        setFreeze(false);
        // The new frames were made while the row was frozen: nothing placed, coloured or titled them yet.
        if (modulationManager != nullptr)
            modulationManager->updateLayout(true);
    }
    if (modulationManager != nullptr)
    {
        modulationManager->getGlobalSettings().resetToDefaults();
        applyPendingGlobalSettings();
    }
}

void QMPluginProcessor::unlockAllParameters()
{
    for (auto* p : parameters)
        p->locked = false;
    for (auto* row : effectRows)
        row->unlockAll();
}
