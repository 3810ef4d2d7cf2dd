#include "QMOptionsStore.h"

#include "QMOptionDarkMode.h"
#include "QMOptionDefaultWindowHeight.h"
#include "QMOptionDefaultWindowWidth.h"
#include "QMOptionTooltips.h"
#include "QMOptionTrueDUZORBypass.h"

#include <cmath>

namespace
{
constexpr const char* applicationName = "Rerazozed ZEZI";
constexpr const char* fileSuffix = ".qmo";
constexpr const char* folderName = "Rerazozed";

// A damaged file is read back only this far; an options file is a few hundred bytes.
constexpr size_t maximumSalvageBytes = 1 << 20;

// The whole text must be one finite number; anything else counts as a missing entry.
bool parseOptionNumber(const juce::String& text, float& result)
{
    const auto trimmed = text.trim();
    if (!trimmed.containsAnyOf("0123456789"))
        return false;

    auto cursor = trimmed.getCharPointer();
    const double number = juce::CharacterFunctions::readDoubleValue(cursor);
    if (!cursor.isEmpty() || !std::isfinite(number))
        return false;

    const auto narrowed = static_cast<float>(number);
    if (!std::isfinite(narrowed))
        return false;

    result = narrowed;
    return true;
}

juce::String readBoundedText(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, static_cast<ssize_t>(maximumSalvageBytes));

    auto* data = static_cast<char*>(bytes.getData());
    const auto size = bytes.getSize();
    if (!juce::CharPointer_UTF8::isValidString(data, static_cast<int>(size)))
    {
        // Keep the plain ASCII; the entries we can save are written by us and are ASCII anyway.
        for (size_t i = 0; i < size; ++i)
            if (static_cast<unsigned char>(data[i]) >= 0x80 || data[i] == 0)
                data[i] = '?';
    }
    return juce::String::fromUTF8(data, static_cast<int>(size));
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
    // its files in the user's application-data folder instead.
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(folderName)
        .getChildFile(juce::String(applicationName) + fileSuffix);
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
    optionsFile.reset();
    optionsFile = std::make_unique<juce::PropertiesFile>(file, getFileOptions());
    loadCurrentFile();
}

void QMOptionsStore::loadCurrentFile()
{
    repaired = false;
    if (optionsFile->getFile().existsAsFile() && !optionsFile->isValidFile())
        salvageDamagedFile();
}

void QMOptionsStore::salvageDamagedFile()
{
    // Pick out every complete <VALUE .../> entry that still parses by itself, so that one broken byte
    // does not cost the user the rest of the file (other instances' and other versions' keys included).
    const auto text = readBoundedText(optionsFile->getFile());
    auto& properties = optionsFile->getAllProperties();

    int position = 0;
    for (;;)
    {
        const int start = text.indexOf(position, "<VALUE");
        if (start < 0)
            break;
        const int close = text.indexOfChar(start, '>');
        if (close < 0)
            break;

        int end = close + 1;
        if (text[close - 1] != '/')
        {
            const int closingTag = text.indexOf(close, "</VALUE>");
            if (closingTag < 0)
            {
                position = start + 1;
                continue;
            }
            end = closingTag + 8;
        }

        auto element = juce::parseXML(text.substring(start, end));
        if (element == nullptr || !element->hasTagName("VALUE"))
        {
            // A broken entry may swallow the start of the next one: look again just past this start.
            position = start + 1;
            continue;
        }
        position = end;
        const auto name = element->getStringAttribute("name");
        if (name.isEmpty())
            continue;

        if (auto* child = element->getFirstChildElement())
            properties.set(name,
                           child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            properties.set(name, element->getStringAttribute("val"));
    }

    // Rewritten cleanly with the next save, at the latest when the store goes.
    optionsFile->setNeedsToBeSaved(true);
    repaired = true;
}

QMOption* QMOptionsStore::addOption(std::unique_ptr<QMOption> option)
{
    options.push_back(std::move(option));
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
    for (const auto& option : options)
        if (option->getKey() == key)
            return option.get();
    return nullptr;
}

void QMOptionsStore::readOption(QMOption& option)
{
    if (optionsFile == nullptr || !optionsFile->containsKey(option.getKey()))
        return;

    float value = -1.0f;
    if (!parseOptionNumber(optionsFile->getValue(option.getKey()), value))
        return;
    if (value != -1.0f)
        option.setValue(value);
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
        optionsFile->setValue(option->getKey(), static_cast<double>(option->getValue()));
}

void QMOptionsStore::saveOption(QMOption& option)
{
    if (optionsFile == nullptr)
        return;
    optionsFile->setValue(option.getKey(), static_cast<double>(option.getValue()));

    const juce::ScopedLock lock(optionsFile->getLock());
    optionsFile->saveIfNeeded();
}

void QMOptionsStore::reloadOptionsFile()
{
    if (optionsFile == nullptr)
        return;
    optionsFile->reload();
    loadCurrentFile();
}
