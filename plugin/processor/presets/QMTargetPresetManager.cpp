/*
 * Points the shared preset handling at the folders of one target, worked out from its type id each
 * time setFolders runs.
 */
#include "processor/presets/QMTargetPresetManager.h"

#include "processor/presets/QMPresetFolders.h"

// The target is held by reference, so it must outlive the manager; the base gets no owner.
QMTargetPresetManager::QMTargetPresetManager(QMPresetTarget& t, const juce::String& fileExtension,
                                             const juce::String& folder)
    : QMPresetManager(nullptr), target(t), kindFolder(folder)
{
    extension = fileExtension;
    menuIdOffset = 200;
}

void QMTargetPresetManager::setFolders()
{
    typeName = target.getTypeId();
    const auto relative = kindFolder + "/" + typeName;
    userFolder = QMPresetFolders::below(QMPresetFolders::userRoot(), relative);
    factoryFolder = QMPresetFolders::below(QMPresetFolders::allUsersRoot(), relative);
    installedFactoryFolder = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), relative);
}
