#pragma once

#include <juce_core/juce_core.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace zezi::e2e
{
/** A preset of the committed factory bank and the source it is built from. */
struct FactoryPatchFile
{
    juce::File file, source;
    std::string name;
};

// Failures name the patch.
inline void PrintTo(const FactoryPatchFile& patch, std::ostream* os)
{
    *os << patch.name;
}

/** Every factory preset, by name. */
inline std::vector<FactoryPatchFile> factoryPatchFiles()
{
    std::vector<FactoryPatchFile> patches;
    const juce::File bank(ZEZI_BANK_DIR), sources(ZEZI_BANK_SOURCES_DIR);
    auto files = bank.getChildFile("ZEZI/Presets").findChildFiles(juce::File::findFiles, true, "*.qmp");
    files.sort();
    for (const auto& f : files)
        patches.push_back(
            {f, sources.getChildFile("patches").getChildFile(f.getFileNameWithoutExtension() + ".txt"),
             f.getFileNameWithoutExtension().toStdString()});
    return patches;
}

/** A test name of the patch's name: its letters and digits. */
inline std::string factoryPatchTestName(const std::string& name)
{
    std::string result;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            result += c;
    return result;
}
} // namespace zezi::e2e
