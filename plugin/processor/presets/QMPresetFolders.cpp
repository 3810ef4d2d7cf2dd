#include "processor/presets/QMPresetFolders.h"

juce::File QMPresetFolders::userConfigEntry(const juce::String& name)
{
    const auto juceEntry =
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile(name);
#if JUCE_LINUX || JUCE_BSD
    // JUCE takes its folder from ~/.config/user-dirs.dirs alone, which is ~/.config for everyone: earlier
    // versions kept their files there, and each is still found there until one exists below the variable's.
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    if (!xdg.startsWithChar('/'))
        return juceEntry;
    const auto entry = juce::File(xdg).getChildFile(name);
    return !entry.exists() && juceEntry.exists() ? juceEntry : entry;
#else
    return juceEntry;
#endif
}

juce::File QMPresetFolders::userRoot()
{
    return userConfigEntry(vendorFolder);
}

juce::File QMPresetFolders::allUsersRoot()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE answers /opt here; packages and the all-users installer put shared data into /usr/share.
    return juce::File("/usr/share").getChildFile(vendorFolder);
#else
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
        .getChildFile(vendorFolder);
#endif
}

juce::File QMPresetFolders::installedDataRoot()
{
#if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath(xdg))
        return juce::File(xdg).getChildFile(vendorFolder);
    const auto home = juce::SystemStats::getEnvironmentVariable("HOME", {});
    if (juce::File::isAbsolutePath(home))
        return juce::File(home).getChildFile(".local/share").getChildFile(vendorFolder);
    return {};
#else
    return {};
#endif
}

juce::File QMPresetFolders::below(const juce::File& root, const juce::String& relativePath)
{
    if (root == juce::File())
        return {};
    return root.getChildFile(relativePath);
}
