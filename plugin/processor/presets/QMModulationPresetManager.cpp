/*
 * Derives three modulator preset folders, under the user, all-users and installed-data roots, from
 * the target's type id. The id is read only in setFolders, so it must run again after the type
 * changes.
 */
#include "processor/presets/QMModulationPresetManager.h"

#include "processor/presets/QMPresetFolders.h"

QMModulationPresetManager::QMModulationPresetManager(QMPresetTarget& t) : QMPresetManager(nullptr), target(t)
{
    extension = ".qmmp";
    menuIdOffset = 200;
}

void QMModulationPresetManager::setFolders()
{
    typeName = target.getTypeId();
    const auto relative = juce::String("Modulators/") + typeName;
    userFolder = QMPresetFolders::below(QMPresetFolders::userRoot(), relative);
    factoryFolder = QMPresetFolders::below(QMPresetFolders::allUsersRoot(), relative);
    installedFactoryFolder = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), relative);
}
