/*
 * Derives three preset folders, under the user, all-users and installed-data roots, from the
 * target's type id. The id is read afresh in each setFolders call, so a changed type needs another
 * call.
 */
#include "processor/presets/QMEffectPresetManager.h"

#include "processor/presets/QMPresetFolders.h"

QMEffectPresetManager::QMEffectPresetManager(QMPresetTarget& t) : QMPresetManager(nullptr), target(t)
{
    extension = ".qmep";
    menuIdOffset = 200;
}

void QMEffectPresetManager::setFolders()
{
    typeName = target.getTypeId();
    const auto relative = juce::String("Effects/") + typeName;
    userFolder = QMPresetFolders::below(QMPresetFolders::userRoot(), relative);
    factoryFolder = QMPresetFolders::below(QMPresetFolders::allUsersRoot(), relative);
    installedFactoryFolder = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), relative);
}
