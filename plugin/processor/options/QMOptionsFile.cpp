#include "QMOptionsFile.h"

#include "processor/state/QMFileWriter.h"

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
    loadedWhole = read.whole;
    writable = !read.notAFile;
    found = file.existsAsFile();
    if (read.notAFile)
        return false;
    takeFromFile(read);
    if (!loadedWhole && setAsideDamagedFile())
    {
        // What could be read is written back at once.
        needsWriting = true;
        writeEntries();
    }
    return loadedWhole;
}

void QMOptionsFile::takeFromFile(QMOptionsText::Entries& read)
{
    // What is kept of a damaged file leaves room for every option the program adds, so that the file
    // written back reads whole.
    if (!read.whole && read.entries.size() > QMOptionsText::maxEntries / 2)
        read.entries.resize(QMOptionsText::maxEntries / 2);
    // Entries the file lacks stay; an entry changed here and not yet saved keeps this instance's value.
    auto& properties = getAllProperties();
    for (const auto& [key, value] : read.entries)
    {
        if (!isChangedHere(key))
            properties.set(key, value);
        lastSynced.set(key, value);
    }
}

bool QMOptionsFile::isChangedHere(const juce::String& key)
{
    // An entry the file lacked when last read and nobody set here holds only a default filled in here:
    // the file's own wins.
    const auto& properties = getAllProperties();
    return properties.containsKey(key) &&
           (changedKeys.contains(key) || (lastSynced.containsKey(key) && lastSynced[key] != properties[key]));
}

void QMOptionsFile::fillValue(const juce::String& key, const juce::var& value)
{
    const juce::ScopedLock sl(getLock());
    // A file that was missing or damaged when last read is written with every entry.
    const juce::ScopedValueSetter<bool> quiet(fillingIn, found && loadedWhole);
    setValue(key, value);
}

void QMOptionsFile::setChangedValue(const juce::String& key, const juce::var& value)
{
    {
        const juce::ScopedLock sl(getLock());
        changedKeys.addIfNotAlreadyThere(key);
    }
    setValue(key, value);
}

bool QMOptionsFile::setAsideDamagedFile()
{
    // An empty file holds nothing to keep.
    if (file.getSize() > 0 || !file.existsAsFile())
    {
        auto copy = file.getSiblingFile(file.getFileName() + ".damaged");
        if (copy.exists())
            copy = copy.getNonexistentSibling();
        // A copy cut short would claim to hold what the file held: it is made whole or not at all.
        if (QMFileWriter::copy(file, copy).failed())
        {
            writable = false;
            return false;
        }
        damagedCopy = copy;
    }
    return true;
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
    if (!writable)
        return false;
    // Read, change, write: what other instances saved meanwhile stays, and only the entries changed
    // here replace theirs.
    auto read = QMOptionsText::readFile(file);
    if (read.notAFile)
        return false;
    if (!read.whole && !setAsideDamagedFile())
        return false;
    takeFromFile(read);
    return writeEntries();
}

bool QMOptionsFile::writeEntries()
{
    if (file == juce::File())
        return false;
    // Through a link, the file it leads to takes the entries and the link stays.
    if (QMFileWriter::replace(file, QMOptionsText::write(getAllProperties()), {.createFolder = true})
            .failed())
        return false;
    lastSynced = getAllProperties();
    changedKeys.clear();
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
    if (fillingIn)
        return;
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
