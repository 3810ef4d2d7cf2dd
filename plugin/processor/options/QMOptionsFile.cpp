#include "QMOptionsFile.h"

#include "QMOptionsText.h"

QMOptionsFile::QMOptionsFile(const juce::File& fileToUse, int saveDelayMilliseconds)
    : file(fileToUse), saveDelayMs(saveDelayMilliseconds)
{
    reload();
}

QMOptionsFile::~QMOptionsFile()
{
    stopTimer();
    saveIfNeeded();
}

bool QMOptionsFile::reload()
{
    const juce::ScopedLock sl(getLock());
    auto read = QMOptionsText::readFile(file);
    // What is kept of a damaged file leaves room for every option the program adds, so that the file
    // written back reads whole.
    if (!read.whole && read.entries.size() > QMOptionsText::maxEntries / 2)
        read.entries.resize(QMOptionsText::maxEntries / 2);
    auto& properties = getAllProperties();
    for (const auto& [key, value] : read.entries)
        properties.set(key, value);
    loadedWhole = read.whole;
    writable = true;
    if (!loadedWhole)
        setAsideDamagedFile();
    return loadedWhole;
}

void QMOptionsFile::setAsideDamagedFile()
{
    // An empty file holds nothing to keep.
    if (file.getSize() > 0 || !file.existsAsFile())
    {
        auto copy = file.getSiblingFile(file.getFileName() + ".damaged");
        if (copy.exists())
            copy = copy.getNonexistentSibling();
        if (!file.copyFileTo(copy))
        {
            writable = false;
            return;
        }
        damagedCopy = copy;
    }
    needsWriting = true;
    save();
}

juce::File QMOptionsFile::getDamagedCopy() const
{
    const juce::ScopedLock sl(getLock());
    return damagedCopy;
}

bool QMOptionsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl(getLock());
    return needsWriting;
}

void QMOptionsFile::setNeedsToBeSaved(bool needsSaving)
{
    const juce::ScopedLock sl(getLock());
    needsWriting = needsSaving;
}

bool QMOptionsFile::save()
{
    const juce::ScopedLock sl(getLock());
    stopTimer();
    if (!writable || file == juce::File() || file.isDirectory() ||
        !file.getParentDirectory().createDirectory())
        return false;
    const auto text = QMOptionsText::write(getAllProperties());
    juce::TemporaryFile temporary(file);
    if (!temporary.getFile().replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8()) ||
        !temporary.overwriteTargetFileWithTemporary())
        return false;
    needsWriting = false;
    return true;
}

bool QMOptionsFile::saveIfNeeded()
{
    const juce::ScopedLock sl(getLock());
    return !needsWriting || save();
}

void QMOptionsFile::propertyChanged()
{
    const juce::ScopedLock sl(getLock());
    needsWriting = true;
    if (saveDelayMs > 0)
        startTimer(saveDelayMs);
    else if (saveDelayMs == 0)
        saveIfNeeded();
}

void QMOptionsFile::timerCallback()
{
    saveIfNeeded();
}
