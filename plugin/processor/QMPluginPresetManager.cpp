/*
 * Routes the preset manager's save, load, reset, randomise and unlock requests to the processor,
 * and reports when a preset step has to wait for a load. Only a reference to the processor is
 * kept, so the processor must outlive it.
 */
#include "processor/QMPluginPresetManager.h"

#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMPresetFolders.h"

QMPluginPresetManager::QMPluginPresetManager(QMPluginProcessor& p)
    : QMPresetManager(&p), processor(p), lastLoadTimeMs(juce::Time::currentTimeMillis())
{
    extension = ".qmp";
    menuIdOffset = 0;
}

void QMPluginPresetManager::setFolders()
{
    // The three folders share this relative path and differ only in their root.
    const juce::String relative("ZEZI/Presets");
    userFolder = QMPresetFolders::below(QMPresetFolders::userRoot(), relative);
    factoryFolder = QMPresetFolders::below(QMPresetFolders::allUsersRoot(), relative);
    installedFactoryFolder = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), relative);
}

juce::Result QMPluginPresetManager::saveFile(const juce::File& file)
{
    return processor.saveStateFile(file);
}

bool QMPluginPresetManager::loadFile(const juce::File& file)
{
    return processor.loadStateFile(file);
}

void QMPluginPresetManager::resetToDefaults()
{
    processor.resetToDefaults();
}

void QMPluginPresetManager::randomize()
{
    processor.randomizeParameters();
}

void QMPluginPresetManager::unlockAll()
{
    processor.unlockAllParameters();
}

bool QMPluginPresetManager::isStepBlocked() const
{
    // A load that ends at 1000 ms blocks steps until 1050. The constructor's stamp has the same
    // effect on a new manager.
    const juce::int64 elapsed = juce::Time::currentTimeMillis() - lastLoadTimeMs.load();
    if (elapsed < stepBlockMs)
        return true;
    return stateLoadPending.load();
}

void QMPluginPresetManager::setStateLoadPending(bool pending)
{
    stateLoadPending = pending;
    if (!pending)
        lastLoadTimeMs = juce::Time::currentTimeMillis();
}
