/*
 * Applies preset files and whole-row commands to one effect row, which it holds by reference and
 * which must therefore outlive it. The folders come from a fixed relative path under three roots,
 * so unlike the per-type managers nothing here depends on a type id.
 */
#include "processor/presets/QMEffectRowPresetManager.h"

#include "effects/EffectRow.h"
#include "processor/presets/QMPresetFolders.h"
#include "processor/presets/QMPresetTarget.h"
#include "processor/state/QMXmlReader.h"

QMEffectRowPresetManager::QMEffectRowPresetManager(EffectRow& r) : QMPresetManager(nullptr), row(r)
{
    extension = ".qmp";
    menuIdOffset = 200;
}

void QMEffectRowPresetManager::setFolders()
{
    const juce::String relative("DUZOR/Presets");
    userFolder = QMPresetFolders::below(QMPresetFolders::userRoot(), relative);
    factoryFolder = QMPresetFolders::below(QMPresetFolders::allUsersRoot(), relative);
    installedFactoryFolder = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), relative);
}

bool QMEffectRowPresetManager::loadFile(const juce::File& file)
{
    const auto xml = QMXmlReader::fromFile(file);
    // Both checks come before the restore, so an unreadable file or one with another root tag
    // leaves the row as it was.
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(rootTag))
        return false;
    row.restoreFromXml(*xml, 0);
    return true;
}

void QMEffectRowPresetManager::resetToDefaults()
{
    row.resetAllToDefaults();
}

void QMEffectRowPresetManager::randomize()
{
    row.randomizeAll();
}

void QMEffectRowPresetManager::unlockAll()
{
    row.unlockAll();
}

juce::Component* QMEffectRowPresetManager::getDialogOpener() const
{
    return &row;
}
