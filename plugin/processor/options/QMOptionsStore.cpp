/*
 * Owns the options and moves their values between the live objects and the entries of one options
 * file. Options are added first and the file object is created, then readAllOptions copies the
 * stored numbers over the defaults; until a file object exists, reading and writing do nothing and
 * saveOption reports success. A user's change goes through saveOption, which saves without waiting
 * for the timer, while writeAllOptions only updates entries and leaves saving to the file object.
 */
#include "QMOptionsStore.h"

#include "QMOptionDarkMode.h"
#include "QMOptionDefaultWindowHeight.h"
#include "QMOptionDefaultWindowWidth.h"
#include "QMOptionTooltips.h"
#include "QMOptionTrueDUZORBypass.h"

#include "processor/presets/QMPresetFolders.h"

#include <cmath>
#include <string_view>

namespace
{
constexpr const char* applicationName = "Rerazozed ZEZI";
constexpr const char* fileSuffix = ".qmo";
constexpr const char* folderName = "Rerazozed";

// The whole text must be one finite number; anything else counts as a missing entry.
bool parseOptionNumber(const juce::String& text, float& result)
{
    const auto trimmed = text.trim();
    // An empty text would otherwise parse as 0 with nothing left over and pass as a stored value.
    if (!trimmed.containsAnyOf("0123456789"))
        return false;

    auto cursor = trimmed.getCharPointer();
    const double number = juce::CharacterFunctions::readDoubleValue(cursor);
    // Leftover characters reject the whole text: "0.5x" stops at the x and is not taken as 0.5.
    if (!cursor.isEmpty() || !std::isfinite(number))
        return false;

    // A number can be finite as a double and still overflow a float, as 1e39 does, so the check is
    // repeated after narrowing.
    const auto narrowed = static_cast<float>(number);
    if (!std::isfinite(narrowed))
        return false;

    result = narrowed;
    return true;
}
} // namespace

QMOptionsStore::QMOptionsStore(int saveDelayMilliseconds) : saveDelayMs(saveDelayMilliseconds)
{
}

QMOptionsStore::~QMOptionsStore()
{
    // The file object writes pending changes when it goes.
    optionsFile.reset();
}

juce::File QMOptionsStore::getDefaultOptionsFile()
{
    // JUCE's own properties-file default on Linux is a folder in the home directory; the plug-in keeps
    // the file in its folder of the user's configuration, beside the user's presets.
    static_assert(std::string_view(folderName) == QMPresetFolders::vendorFolder);
    return QMPresetFolders::userRoot().getChildFile(juce::String(applicationName) + fileSuffix);
}

juce::PropertiesFile::Options QMOptionsStore::getFileOptions() const
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.filenameSuffix = fileSuffix;
    o.folderName = folderName;
    o.osxLibrarySubFolder = "Application Support";
    o.millisecondsBeforeSaving = saveDelayMs;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    return o;
}

void QMOptionsStore::createOptionsFile()
{
    createOptionsFile(getDefaultOptionsFile());
}

void QMOptionsStore::createOptionsFile(const juce::File& file)
{
    // The old file object must go first: its destructor saves pending changes, and the new one
    // reads the file in its constructor. Assigning alone would read before that save.
    optionsFile.reset();
    optionsFile = std::make_unique<QMOptionsFile>(file, saveDelayMs);
}

QMOption* QMOptionsStore::addOption(std::unique_ptr<QMOption> option)
{
    options.push_back(std::move(option));
    // The pointer stays good while the store keeps the option, since the list holds owning
    // pointers and not the objects themselves.
    return options.back().get();
}

QMFrameworkOptions QMOptionsStore::createFrameworkOptions(bool withTrueDUZORBypass)
{
    QMFrameworkOptions created;
    created.darkMode = addOption<QMOptionDarkMode>();
    created.tooltips = addOption<QMOptionTooltips>();
    created.defaultWindowHeight = addOption<QMOptionDefaultWindowHeight>();
    created.defaultWindowWidth = addOption<QMOptionDefaultWindowWidth>();
    if (withTrueDUZORBypass)
        created.trueDUZORBypass = addOption<QMOptionTrueDUZORBypass>();
    return created;
}

QMOption* QMOptionsStore::findOption(const juce::String& key) const
{
    // Keys are not checked for duplicates when options are added; the first one added is the one
    // found.
    for (const auto& option : options)
        if (option->getKey() == key)
            return option.get();
    return nullptr;
}

std::optional<float> QMOptionsStore::valueInFile(const QMOption& option) const
{
    if (optionsFile == nullptr || !optionsFile->containsKey(option.getKey()))
        return std::nullopt;
    // -1 stands for "no value", so a stored -1 counts as missing, just like text that is not a
    // number.
    float value = -1.0f;
    if (!parseOptionNumber(optionsFile->getValue(option.getKey()), value) || value == -1.0f)
        return std::nullopt;
    return value;
}

void QMOptionsStore::readOption(QMOption& option)
{
    // With no usable entry the option keeps the value it has, which is its default right after
    // construction.
    if (const auto value = valueInFile(option))
        option.setValue(*value);
}

void QMOptionsStore::readAllOptions()
{
    if (optionsFile == nullptr)
        return;
    for (const auto& option : options)
        readOption(*option);
}

void QMOptionsStore::writeAllOptions()
{
    if (optionsFile == nullptr)
        return;
    for (const auto& option : options)
    {
        // What reading the file gives the option is nothing new: loading an instance leaves the file alone.
        const auto inFile = valueInFile(*option);
        const auto value = static_cast<double>(option->getValue());
        if (inFile.has_value() && *inFile == option->getValue())
            continue;
        // A missing entry at its default is only filled in, which does not by itself cause a save
        // when the file was found and read whole. Dark mode at 1 takes this path; at 0 it differs
        // from its default and is set as a change.
        if (!inFile.has_value() && option->getValue() == option->defaultValue)
            optionsFile->fillValue(option->getKey(), value);
        else
            optionsFile->setValue(option->getKey(), value);
    }
}

juce::Result QMOptionsStore::saveOption(QMOption& option)
{
    if (optionsFile == nullptr)
        return juce::Result::ok();
    optionsFile->setChangedValue(option.getKey(), static_cast<double>(option.getValue()));

    const auto saved = [this]
    {
        // The lock is re-entrant, so saveIfNeeded can take it again. With a delay of 0 the set
        // above has already tried to save; a failure leaves the entry pending, so this call tries
        // again and returns the reason.
        const juce::ScopedLock lock(optionsFile->getLock());
        return optionsFile->saveIfNeeded();
    }();
    if (saved.wasOk())
    {
        // After a success, the same failure is reported anew if it comes back.
        failureTold.clear();
        return saved;
    }
    // One change after another on a full disk: the user hears of it once.
    if (saved.getErrorMessage() != failureTold)
    {
        // Only the reason is compared, so a different option failing for the same reason stays
        // silent, while a new reason is told.
        failureTold = saved.getErrorMessage();
        if (onNotSaved)
            onNotSaved(describeNotSaved(option, optionsFile->getFile(), failureTold));
    }
    return saved;
}

juce::String QMOptionsStore::describeNotSaved(const QMOption& option, const juce::File& file,
                                              const juce::String& reason)
{
    // The hidden options are the default window size, which "Save Size as Default" sets.
    const auto what =
        option.hidden != 0 ? juce::String("The default window size") : "'" + option.getTitle() + "'";
    return what + " could not be saved to the options file '" + file.getFullPathName() + "': " + reason +
           ". Changes to the options apply until the plug-in is closed.";
}

void QMOptionsStore::reloadOptionsFile()
{
    if (optionsFile == nullptr)
        return;
    // This refreshes the entries only; the options keep their values until readOption or
    // readAllOptions runs.
    optionsFile->reload();
}
