/*
 * Builds, publishes, saves and restores the note table that voices read. Loading a file parses it
 * first, then takes the writer lock, checks the result and only then replaces the scale and name.
 * From there rebuildLocked() computes the clamped table and publishLocked() hands it over together
 * with the name. Functions ending in Locked expect the caller to hold writerLock, which is not
 * recursive. Note lookups take no lock: they ask the tuning master first when that is enabled and
 * fall back to the snapshot.
 */
#include "synth/QMTuningManager.h"

#include "mts/MtsClient.h"
#include "processor/presets/QMFileNames.h"
#include "tuning/SclScale.h"
#include "tuning/TextNumbers.h"
#include "tuning/TunFile.h"

#include <cmath>

QMTuningManager::QMTuningManager() : mtsClient(std::make_unique<mts::MtsClient>())
{
    resetToDefault();
}

QMTuningManager::QMTuningManager(const std::string& mtsLibraryPath)
    : mtsClient(std::make_unique<mts::MtsClient>(mtsLibraryPath))
{
    resetToDefault();
}

// The client deregisters from the master as it goes, before the tables and scales.
QMTuningManager::~QMTuningManager()
{
    mtsClient.reset();
}

float QMTuningManager::equalTemperedFrequency(int note)
{
    // Note 69 gives 440 Hz and note 81, twelve steps up, gives 880 Hz.
    return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

float QMTuningManager::getFrequency(int note) const noexcept
{
    // The mask works as a wrap because numNotes is a power of two: 128 becomes 0 and -1 becomes
    // 127, so the index stays inside the table.
    return tuningSnapshot.acquire().table[static_cast<size_t>(note & (numNotes - 1))];
}

std::array<float, QMTuningManager::numNotes> QMTuningManager::getFrequencyTable() const
{
    const std::lock_guard<std::mutex> lock(writerLock);
    // Reads latest() under the lock, since acquire() belongs to the audio thread as the snapshot's
    // single reader.
    return tuningSnapshot.latest().table;
}

float QMTuningManager::getNoteFrequency(int note, int midiChannel) const noexcept
{
    if (mtsEnabled.load(std::memory_order_relaxed) && mtsClient != nullptr)
    {
        // MIDI channels count from 1 and MTS-ESP channels from 0, so 10 becomes 9; a channel of 0
        // or 17 becomes -1, meaning none.
        const int mtsChannel = midiChannel >= 1 && midiChannel <= 16 ? midiChannel - 1 : -1;
        double hz = 0.0;
        if (mtsClient->masterFrequency(note & (numNotes - 1), mtsChannel, hz))
            return static_cast<float>(hz);
    }
    return getFrequency(note);
}

bool QMTuningManager::hasMtsMaster() const noexcept
{
    return mtsClient != nullptr && mtsClient->hasMaster();
}

bool QMTuningManager::isMtsPlaying() const noexcept
{
    return mtsEnabled.load(std::memory_order_relaxed) && hasMtsMaster();
}

juce::String QMTuningManager::getPlayingTuningName() const
{
    if (!isMtsPlaying())
        return getTuningName();
    const auto name = juce::String(mtsClient->masterScaleName()).trim();
    return name.isNotEmpty() ? name : juce::String(mtsTuningName);
}

bool QMTuningManager::shouldFilterNote(int note, int mtsChannel) const noexcept
{
    return mtsEnabled.load(std::memory_order_relaxed) && mtsClient != nullptr &&
           mtsClient->shouldFilterNote(note, mtsChannel);
}

float QMTuningManager::transposeFrequency(float frequency, float semitones) const noexcept
{
    // Semitones are twelfths of the current octave ratio: at a ratio of 2, 440 Hz moved by 12
    // gives 880 Hz and by -12 gives 220 Hz.
    return frequency * std::pow(octaveRatio.load(std::memory_order_relaxed), semitones / 12.0f);
}

// Keeps table entries within 0.01 to 17000 Hz: 0.001 becomes 0.01 and 20000 becomes 17000.
float QMTuningManager::clampFrequency(double frequency) noexcept
{
    // NaN compares false everywhere, so it is caught first: it would otherwise pass both bounds.
    if (std::isnan(frequency) || frequency < minimumFrequency)
        return minimumFrequency;
    // The upper bound is applied in double, before narrowing, so a value too large for a float
    // never reaches the cast.
    return static_cast<float>(std::min(frequency, static_cast<double>(maximumFrequency)));
}

void QMTuningManager::publishLocked(const std::array<float, numNotes>& table)
{
    // Table and name travel in one Tuning, so tuningName must already hold the new name when this
    // runs.
    tuningSnapshot.publish(Tuning{table, tuningName});
}

void QMTuningManager::rebuildLocked(float multiplier)
{
    std::array<float, numNotes> table{};
    // Each entry comes from activeScale and not from the last published table, so repeated calls
    // with a multiplier do not compound.
    for (int n = 0; n < numNotes; ++n)
        table[static_cast<size_t>(n)] =
            clampFrequency(static_cast<double>(multiplier) * activeScale.frequency(n));
    publishLocked(table);
}

void QMTuningManager::rebuildFrequencyTable(float multiplier)
{
    const std::lock_guard<std::mutex> lock(writerLock);
    rebuildLocked(multiplier);
}

void QMTuningManager::resetToDefaultLocked()
{
    referenceFrequency = 440.0f;
    octaveRatio = 2.0f;
    stepsPerOctave = 12.0f;
    // The scale is made from the reference values set above, and both scale and name must be in
    // place before rebuildLocked() publishes them.
    defaultScale = tuning::NoteTable::equalTemperament(referenceNote, referenceFrequency);
    tuningName = defaultTuningName;
    activeScale = defaultScale;
    rebuildLocked(1.0f);
}

void QMTuningManager::resetToDefault()
{
    const std::lock_guard<std::mutex> lock(writerLock);
    resetToDefaultLocked();
}

void QMTuningManager::resetDefaultScale()
{
    const std::lock_guard<std::mutex> lock(writerLock);
    defaultScale = tuning::NoteTable::equalTemperament(referenceNote, referenceFrequency);
    tuningName = defaultTuningName;
    // Publishes the sounding table again under the new name. activeScale is left alone, so a later
    // rebuild still starts from the scale that was loaded.
    publishLocked(tuningSnapshot.latest().table);
}

juce::String QMTuningManager::getTuningName() const
{
    const std::lock_guard<std::mutex> lock(writerLock);
    return tuningName;
}

juce::String QMTuningManager::getLastError() const
{
    const std::lock_guard<std::mutex> lock(writerLock);
    return lastError;
}

void QMTuningManager::collect()
{
    const std::lock_guard<std::mutex> lock(writerLock);
    // Collecting changes the snapshot's storage, so it takes its turn with the publishing writers.
    tuningSnapshot.collect();
}

bool QMTuningManager::loadTuningFile(const juce::File& file)
{
    // Read from the name's bytes: JUCE's own reading of a name that is not UTF-8 can miss its extension.
    if (QMFileNames::hasExtension(file, "scl"))
        return loadSclFile(file);
    if (QMFileNames::hasExtension(file, "kbm"))
        return loadKeyboardMapping(file);
    if (QMFileNames::hasExtension(file, "tun"))
        return loadTunFile(file);
    return false;
}

juce::String QMTuningManager::unplayableError(const tuning::NoteTable& table)
{
    const auto problem = table.findUnplayableKey();
    return problem.empty() ? juce::String() : "The tuning cannot be played: " + juce::String(problem) + ".";
}

bool QMTuningManager::loadTunFile(const juce::File& file)
{
    tuning::TunFile tun;
    std::string error;
    // Parsing happens before the lock is taken, so a slow disk does not hold up other callers that
    // need the lock.
    const bool loaded = tun.load(file.getFullPathName().toStdString(), error);
    const auto table = loaded ? tuning::NoteTable::fromTun(tun) : tuning::NoteTable();

    const std::lock_guard<std::mutex> lock(writerLock);
    // A refused file leaves the tuning that plays as it was.
    lastError = loaded ? unplayableError(table) : juce::String(error);
    if (lastError.isNotEmpty())
        return false;
    // Past this point nothing can refuse the file. The name is set before the rebuild because
    // publishing copies it.
    activeScale = table;
    tuningName = QMFileNames::shownName(file);
    rebuildLocked(1.0f);
    return true;
}

bool QMTuningManager::loadKeyboardMapping(const juce::File& file)
{
    tuning::KbmMapping loadedMapping;
    std::string error;
    // Loads into a local mapping, so a file that fails halfway cannot disturb the one in use.
    const bool loaded = loadedMapping.load(file.getFullPathName().toStdString(), error);

    const std::lock_guard<std::mutex> lock(writerLock);
    if (!loaded)
    {
        lastError = juce::String(error);
        return false;
    }
    // Only the next scale uses it; what sounds now stays.
    mapping = std::move(loadedMapping);
    lastError.clear();
    return true;
}

bool QMTuningManager::loadSclFile(const juce::File& file)
{
    tuning::SclScale scale;
    std::string error;
    const bool loaded = scale.load(file.getFullPathName().toStdString(), error);

    const std::lock_guard<std::mutex> lock(writerLock);
    // Unlike a .tun table, this one is built under the lock, because it reads mapping, which
    // loadKeyboardMapping() may replace.
    const auto table = loaded ? tuning::NoteTable::fromScale(scale, mapping) : tuning::NoteTable();
    lastError = loaded ? unplayableError(table) : juce::String(error);
    if (lastError.isNotEmpty())
        return false;
    activeScale = table;
    tuningName = QMFileNames::shownName(file);
    rebuildLocked(1.0f);
    return true;
}

void QMTuningManager::writeState(juce::XmlElement& state) const
{
    const std::lock_guard<std::mutex> lock(writerLock);
    state.setAttribute("tuningName", tuningName);
    // The name alone is enough for the default tuning, since readState() rebuilds that table
    // itself.
    if (tuningName == defaultTuningName)
        return;
    // Saves the resulting frequencies rather than a file path, so restoring does not depend on the
    // tuning file still being there.
    const auto& table = tuningSnapshot.latest().table;
    for (int n = 0; n < numNotes; ++n)
        state.setAttribute("tuningVal" + juce::String(n),
                           juce::String(static_cast<double>(table[(size_t)n])));
}

bool QMTuningManager::readTableValue(const juce::XmlElement& state, int note, double& value)
{
    const auto name = "tuningVal" + juce::String(note);
    if (!state.hasAttribute(name))
        return false;
    // Stricter than JUCE's reading, which turns any text into a number: text that is not a number
    // ("nan" and "inf" included) counts as missing. The reader ignores the locale's decimal mark.
    const auto text = state.getStringAttribute(name).trim().toStdString();
    double v = 0.0;
    // The caller's value is written only after both checks pass; on failure it stays as it was.
    if (!tuning::text::parseDecimal(text, v) || !tuning::NoteTable::isPlayableKey(note, v))
        return false;
    value = v;
    return true;
}

void QMTuningManager::readState(const juce::XmlElement& state)
{
    const auto name = state.getStringAttribute("tuningName", defaultTuningName);

    const std::lock_guard<std::mutex> lock(writerLock);
    // A missing attribute also lands here, because the lookup above falls back to the default
    // name.
    if (name == defaultTuningName)
    {
        resetToDefaultLocked();
        return;
    }
    // Filled locally and published only once all 128 keys have passed, so a bad key at note 100
    // leaves no partly restored table behind.
    std::array<float, numNotes> table{};
    for (int n = 0; n < numNotes; ++n)
    {
        double v = 0.0;
        // One key that is missing or cannot be played spoils the table: the default tuning plays instead.
        if (!readTableValue(state, n, v))
        {
            // The Locked form is needed here: resetToDefault() would try to take the mutex this
            // function already holds.
            resetToDefaultLocked();
            return;
        }
        table[(size_t)n] = clampFrequency(v);
    }
    // The scales keep what they held: a restored tuning is its table and name.
    tuningName = name;
    publishLocked(table);
}
