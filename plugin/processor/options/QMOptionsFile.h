#pragma once

// The options file object: the file's entries as a property set, read through QMOptionsText's bounded
// reader and saved a fixed delay after a change and when the object goes. A file that cannot be read
// whole is copied aside beside itself ("<name>.damaged", numbered when that exists) before anything is
// written over it, and what could be read is written back at once; when no copy can be made, the file is
// never written, so that nothing the user set is lost.

#include <juce_events/juce_events.h>

class QMOptionsFile : public juce::PropertySet, private juce::Timer
{
public:
    // A delay of 0 saves at every change; a negative one only when asked or when the object goes.
    QMOptionsFile(const juce::File& file, int saveDelayMilliseconds);
    ~QMOptionsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // Reads the file again over the entries held (as earlier versions did, entries the file lacks stay).
    // True when the file read whole or there is none.
    bool reload();

    // True when the last reading read the file whole or found none.
    bool isValidFile() const noexcept { return loadedWhole; }

    // Where the last reading set a damaged file aside; none when it set none aside.
    juce::File getDamagedCopy() const;

    bool needsToBeSaved() const;
    void setNeedsToBeSaved(bool needsSaving);

    // Writes every entry now, replacing the file only once the whole text is written. False when it
    // cannot be written, or may not be: a damaged file that could not be set aside.
    bool save();
    bool saveIfNeeded();

private:
    void propertyChanged() override;
    void timerCallback() override;
    void setAsideDamagedFile();

    const juce::File file;
    const int saveDelayMs;
    juce::File damagedCopy;
    bool loadedWhole = true, needsWriting = false, writable = true;

    JUCE_DECLARE_NON_COPYABLE(QMOptionsFile)
};
