#include "QMOptionsFile.h"

#include "processor/state/QMFileWriter.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String notAFileReason = "it is not a regular file";
const juce::String notSetAsideReason = "it could not be read whole, and no copy of it could be made";
} // namespace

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
    refusal = read.notAFile ? notAFileReason : juce::String();
    found = file.existsAsFile();
    if (read.notAFile)
        return false;
    takeFromFile(read);
    // A read-only file is not written back, so there is nothing to set aside.
    if (!loadedWhole && checkNotReadOnly(file).wasOk() && setAsideDamagedFile())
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
            refusal = notSetAsideReason;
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

juce::Result QMOptionsFile::save()
{
    const juce::ScopedLock sl(getLock());
    stopTimer();
    if (refusal.isNotEmpty())
        return juce::Result::fail(refusal);
    if (const auto readOnly = checkNotReadOnly(file); readOnly.failed())
        return readOnly;
    // Read, change, write: what other instances saved meanwhile stays, and only the entries changed
    // here replace theirs.
    auto read = QMOptionsText::readFile(file);
    if (read.notAFile)
        return juce::Result::fail(notAFileReason);
    if (!read.whole && !setAsideDamagedFile())
        return juce::Result::fail(notSetAsideReason);
    takeFromFile(read);
    return writeEntries();
}

juce::Result QMOptionsFile::checkNotReadOnly(const juce::File& file)
{
    const auto path = QMFileWriter::resolveLinks(file.getFullPathName());
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return juce::Result::ok();
    // The mode counts for every user: the writer replaces the file by a rename, which its mode does not
    // stop, and a process with every privilege would pass the access check.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (::access(path.toRawUTF8(), W_OK) != 0 && errno == EACCES))
        return juce::Result::fail("the file is read-only");
    return juce::Result::ok();
}

juce::Result QMOptionsFile::writeEntries()
{
    if (file == juce::File())
        return juce::Result::fail("no file was named");
    if (const auto readOnly = checkNotReadOnly(file); readOnly.failed())
        return readOnly;
    // Through a link, the file it leads to takes the entries and the link stays.
    if (const auto written =
            QMFileWriter::replace(file, QMOptionsText::write(getAllProperties()), {.createFolder = true});
        written.failed())
        return written;
    lastSynced = getAllProperties();
    changedKeys.clear();
    needsWriting = false;
    return juce::Result::ok();
}

juce::Result QMOptionsFile::saveIfNeeded()
{
    const juce::ScopedLock sl(getLock());
    return needsWriting ? save() : juce::Result::ok();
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
