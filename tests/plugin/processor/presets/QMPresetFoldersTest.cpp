/*
 * Points HOME at a scratch folder, gives XDG_CONFIG_HOME each value of a table in turn and checks
 * which configuration root comes out. The fixture records both variables before it changes HOME
 * and puts them back afterwards, so later tests in the same process see their own environment. For
 * each case the test first lays out the folders on disk and sets the variable, and then asks for
 * the root, the options file, the tunings folder and an effect's preset folder, which must agree.
 */
#include "processor/options/QMOptionsStore.h"
#include "processor/presets/QMEffectPresetManager.h"
#include "processor/presets/QMPresetFolders.h"
#include "synth/QMTuningFolders.h"

#include "support/FreshFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The user's configuration folder as the environment names it: a fresh home, and $XDG_CONFIG_HOME set as
// each case says.
class UserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("ZEZI_TEST_TMP");
        const auto root =
            base != nullptr ? juce::File(base) : juce::File::getSpecialLocation(juce::File::tempDirectory);
        home = zezi::files::freshFolder(root.getChildFile("user-folders"), "home");
        ASSERT_TRUE(home.isDirectory());
        // Recorded before HOME is overwritten below. An unset variable is kept as nullopt, not as
        // an empty string, so that TearDown can unset it again instead of leaving it set but
        // empty.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
            else
                saved.emplace_back(name, std::nullopt);
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        home.deleteRecursively();
    }

    juce::File home;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The least target an effect preset manager can be built on. Only its type id matters here: it is
// the last part of the expected folder, Effects/combFilter.
struct CombFilter : QMPresetTarget
{
    juce::String getTypeId() const override { return "combFilter"; }
    juce::Result savePresetFile(const juce::File&) override { return juce::Result::ok(); }
    bool loadPresetFile(const juce::File&) override { return false; }
    void resetToDefaults() override {}
    void randomize() override {}
    void setAllLocked(bool) override {}
};
} // namespace

// $XDG_CONFIG_HOME names the folder when it is an absolute path, as the XDG rules say; the folder earlier
// versions kept in ~/.config is used where it is until one exists below the variable's. The options file,
// every preset family and the tunings follow the one root.
TEST_F(UserFolders, TheUsersFolderFollowsXdgConfigHomeAndAnEarlierOneInDotConfigIsStillFound)
{
    const auto dotConfig = [this]
    {
        return home.getChildFile(".config/Rerazozed");
    };
    const auto elsewhere = [this]
    {
        return home.getChildFile("elsewhere/Rerazozed");
    };
    struct Case
    {
        const char* what;
        std::optional<std::string> variable; // relative to the home when it starts with "@"
        bool inDotConfig, inElsewhere;
        bool expectElsewhere;
    } cases[] = {
        {"no variable", std::nullopt, false, false, false},
        {"empty", "", false, false, false},
        {"relative path", "elsewhere", false, false, false},
        {"tilde, not expanded", "~/elsewhere", false, false, false},
        {"absolute, nothing yet", "@elsewhere", false, false, true},
        {"absolute, an earlier folder in ~/.config", "@elsewhere", true, false, false},
        {"absolute, folders in both", "@elsewhere", true, true, true},
        {"absolute, its own folder alone", "@elsewhere", false, true, true},
        {"~/.config itself", "@.config", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Whether these folders exist decides the result, so both go before each case. The case
        // with folders in both places would otherwise leave a ~/.config folder behind for the next
        // one, which needs the other folder alone.
        home.getChildFile(".config").deleteRecursively();
        home.getChildFile("elsewhere").deleteRecursively();
        if (c.inDotConfig)
        {
            ASSERT_TRUE(dotConfig().createDirectory());
        }
        if (c.inElsewhere)
        {
            ASSERT_TRUE(elsewhere().createDirectory());
        }
        // Three ways to set it: nullopt unsets it, "@elsewhere" loses its "@" and becomes the
        // absolute path of elsewhere below the home, and other text is passed as it stands, so
        // "~/elsewhere" arrives with its tilde.
        if (!c.variable)
            unsetenv("XDG_CONFIG_HOME");
        else if (c.variable->starts_with("@"))
            setenv("XDG_CONFIG_HOME", home.getChildFile(c.variable->substr(1)).getFullPathName().toRawUTF8(),
                   1);
        else
            setenv("XDG_CONFIG_HOME", c.variable->c_str(), 1);

        // With "@.config" the variable names ~/.config itself, so both rules lead to the same
        // folder and dotConfig() is the right answer for either.
        const auto root = c.expectElsewhere ? elsewhere() : dotConfig();
        EXPECT_EQ(QMPresetFolders::userRoot().getFullPathName(), root.getFullPathName());
        EXPECT_EQ(QMOptionsStore::getDefaultOptionsFile(), root.getChildFile("Rerazozed ZEZI.qmo"));
        EXPECT_EQ(QMTuningFolders::userFolder(), root.getChildFile("Tunings"));
        CombFilter effect;
        // Built anew in each case, after the variable is set, so that no folder from an earlier
        // case can be carried over.
        QMEffectPresetManager presets(effect);
        presets.setFolders();
        EXPECT_EQ(presets.userFolder, root.getChildFile("Effects/combFilter"));
    }
}
