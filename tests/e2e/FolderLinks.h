#pragma once

// The user's preset and tuning folders holding a preset ("Alpha") and a tuning ("even") beside links that
// lead back to the folder itself or into a large tree, as a test case sets them up; all of it goes again
// when the object does.
#include "PluginFixture.h"

#include <unistd.h>
#include <vector>

namespace zezi::e2e
{
class FolderLinks
{
public:
    struct Case
    {
        const char* what;
        int linksToItself;
        const char* linkTarget; // a large tree linked in as well, or null
    };

    static std::vector<Case> cases()
    {
        return {{"two links to the folder itself", 2, nullptr},
                {"four links to the folder itself", 4, nullptr},
                {"a link to /usr", 0, "/usr"}};
    }

    static juce::File userPresets()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Rerazozed/ZEZI/Presets");
    }

    static juce::File userTunings()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Rerazozed/Tunings");
    }

    explicit FolderLinks(const Case& c)
    {
        removeAll();
        ok = userPresets().createDirectory() && userTunings().createDirectory() &&
             userPresets()
                 .getChildFile("Alpha.qmp")
                 .replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<ZARNSETTINGS presetName=\"Alpha\"/>\n") &&
             userTunings().getChildFile("even.tun").replaceWithText("[Exact Tuning]\nnote 69 = 440\n");
        for (const auto& folder : {userPresets(), userTunings()})
        {
            for (int i = 0; i < c.linksToItself; ++i)
                ok = ok && link(".", folder.getChildFile("again" + juce::String(i)));
            if (c.linkTarget != nullptr)
                ok = ok && link(c.linkTarget, folder.getChildFile("tree"));
        }
    }

    ~FolderLinks() { removeAll(); }

    bool made() const { return ok; }

private:
    bool link(const char* target, const juce::File& at)
    {
        return ::symlink(target, at.getFullPathName().toRawUTF8()) == 0;
    }

    // The links go first, so that nothing is removed through them.
    static void removeAll()
    {
        for (const auto& folder : {userPresets(), userTunings()})
        {
            for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
                if (entry.isSymbolicLink())
                    ::unlink(entry.getFullPathName().toRawUTF8());
            folder.deleteRecursively();
        }
    }

    bool ok = false;
};
} // namespace zezi::e2e
