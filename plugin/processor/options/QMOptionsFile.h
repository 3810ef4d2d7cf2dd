#pragma once

// The options file object: the file's entries as a property set, read through QMOptionsText's bounded
// reader and saved a fixed delay after a change and when the object goes. Several instances (in one
// process or several) share the file: a save reads it again and writes back only the entries changed
// here, so that one instance's change survives another's. A file that cannot be read whole is copied
// aside beside itself ("<name>.damaged", numbered when that exists) before anything is written over it,
// and what could be read is written back at once; when no copy can be made, or something other than a
// regular file lies there, the file is never written, so that nothing the user set is lost. A file the user
// made read-only is never written either: changes then hold in memory alone.

#include "QMOptionsText.h"

#include <juce_events/juce_events.h>

class QMOptionsFile : public juce::PropertySet, private juce::Timer
{
public:
    // A delay of 0 saves at every change; a negative one only when asked or when the object goes.
    QMOptionsFile(const juce::File& file, int saveDelayMilliseconds);
    ~QMOptionsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // Reads the file again over the entries held (as earlier versions did, entries the file lacks stay;
    // entries changed here and not yet saved keep their values).
    // True when the file read whole or there is none.
    bool reload();

    // True when the last reading read the file whole or found none.
    bool isValidFile() const noexcept { return loadedWhole; }

    // Where the last reading set a damaged file aside; none when it set none aside.
    juce::File getDamagedCopy() const;

    // Sets an entry the user changed: it replaces the file's at the next save even when the file lacked
    // it when last read (entries set with setValue then only fill in a default).
    void setChangedValue(const juce::String& key, const juce::var& value);
    // Sets an entry that holds nothing the file lacks (its own value, or a default for an entry it lacks)
    // without writing the file for it; a file that was missing or damaged when last read is still written
    // whole.
    void fillValue(const juce::String& key, const juce::var& value);

    bool needsToBeSaved() const;
    void setNeedsToBeSaved(bool needsSaving);

    // Merges the file as it is now with the entries changed here and writes the result, replacing the
    // file only once the whole text is written. A failure, with its reason, when it cannot be written or
    // may not be: a full disk, a read-only file, a damaged file that could not be set aside, or no regular
    // file. What was not written stays to be saved.
    juce::Result save();
    juce::Result saveIfNeeded();

    // A failure when the file is there but read-only (no write permission for anyone in its mode, or none
    // for this user); a link is judged by the file it leads to.
    static juce::Result checkNotReadOnly(const juce::File& file);

private:
    void propertyChanged() override;
    void timerCallback() override;
    // False when no copy could be made (the file is then never written).
    bool setAsideDamagedFile();
    // Takes the file's entries, but for those changed here since the last reading or writing: set through
    // setChangedValue, or differing from what the file held then.
    void takeFromFile(QMOptionsText::Entries& read);
    bool isChangedHere(const juce::String& key);
    juce::Result writeEntries();

    const juce::File file;
    const int saveDelayMs;
    juce::File damagedCopy;
    // The entries as the file held them when last read or written.
    juce::StringPairArray lastSynced{false};
    juce::StringArray changedKeys;
    // Why the file is never written (no regular file, or a damaged one that could not be set aside); empty
    // while it may be.
    juce::String refusal;
    bool loadedWhole = true, needsWriting = false, found = false, fillingIn = false;

    JUCE_DECLARE_NON_COPYABLE(QMOptionsFile)
};
