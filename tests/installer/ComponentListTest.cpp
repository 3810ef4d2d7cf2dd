/*
 * Checks how a ComponentList derives captions, a title, a version text and a VST2 platform from
 * the packages it is given. Each test builds PackageInfo records with the package helper, stores
 * them through setPackages and reads the derived values back through the getters. setPackages
 * answers with a code the tests rely on: 0 for success, 2 for an empty list and 7 when no package
 * has a product name. The table tests make a new list for each case, so no title or selection
 * carries over.
 */
#include "ComponentList.h"

#include <gtest/gtest.h>

namespace
{
// Takes format and platform as plain integers and casts them, so a case can pass values such as
// format 9 or platform -1 without naming an enumerator.
PackageInfo package(const std::string& name, int format, int platform,
                    std::array<int32_t, 3> version = {0, 0, 0})
{
    PackageInfo info;
    info.productName = name;
    info.format = PackageFormat(format);
    info.platform = PackagePlatform(platform);
    info.versionMajor = version[0];
    info.versionMinor = version[1];
    info.versionRevision = version[2];
    return info;
}
} // namespace

TEST(ComponentList, CaptionsForEveryFormatAndPlatform)
{
    struct Case
    {
        int format, platform;
        const char* caption;
    };
    // Platform -1 adds no suffix, and an unknown format hides the platform too: format 9 with
    // platform 7 gives just the format text.
    const Case cases[] = {
        {0, -1, "P GK"},
        {1, 0, "P AU (MacOS)"},
        {2, 1, "P AAX (Win)"},
        {3, 2, "P VST2.4 (Win 64-bit)"},
        {4, 3, "P VST3 (Win 32-bit)"},
        {5, 4, "P MR (VenueAAX)"},
        {3, 5, "P VST2.4 (Linux)"},
        {6, -1, "P Documentation"},
        {7, 1, "P Custom Data (Win)"},
        {9, 7, "P (unknown format)"},
        {-1, -2, "P (unknown format)"},
    };
    for (const Case& c : cases)
    {
        ComponentList list;
        ASSERT_EQ(list.setPackages({package("P", c.format, c.platform)}), 0);
        EXPECT_EQ(list.getPackages()[0].caption, c.caption);
    }
}

TEST(ComponentList, TitleAndVersionText)
{
    struct Case
    {
        const char* what;
        PackageInfos packages;
        int32_t result;
        const char* title;
        const char* version;
    };
    // The version is built per component, so 1.2.3 and 1.3.0 give 1.3.3, which neither package
    // carries. An empty name does not count as the shortest one.
    const std::vector<Case> cases = {
        {"each number is its own maximum",
         {package("Rerazozed ZEZI", 4, 2, {1, 2, 3}), package("Rerazozed ZEZI", 3, 2, {1, 3, 0})},
         0,
         "Rerazozed ZEZI",
         "1.3.3"},
        {"shortest product name wins",
         {package("Rerazozed ZEZI Extra", 4, 2), package("Rerazozed ZEZI", 3, 2), package("", 6, -1)},
         0,
         "Rerazozed ZEZI",
         "0.0.0"},
        {"custom data names the product only when first",
         {package("Rerazozed ZEZI", 4, 2), package("Data", 7, 1)},
         0,
         "Rerazozed ZEZI",
         "0.0.0"},
        {"custom data first", {package("Data", 7, 1), package("Rerazozed ZEZI", 4, 2)}, 0, "Data", "0.0.0"},
        {"documentation and custom data carry no version",
         {package("A", 6, -1, {9, 9, 9}), package("B", 7, -1, {8, 8, 8})},
         0,
         "A",
         "0.0.0"},
        {"negative numbers count as 0", {package("A", 4, 2, {-1, 2, -5})}, 0, "A", "0.2.0"},
        {"no product names", {package("", 4, 2, {1, 0, 0}), package("", 3, 2)}, 7, "", "1.0.0"},
    };
    for (const Case& c : cases)
    {
        ComponentList list;
        EXPECT_EQ(list.setPackages(c.packages), c.result) << c.what;
        // Result 7 still ends in Loaded: the packages are kept and only the title stays empty.
        EXPECT_EQ(list.getState(), ComponentList::Loaded) << c.what;
        EXPECT_EQ(list.getTitleText(), c.title) << c.what;
        EXPECT_EQ(list.getSubtitleText(), c.version) << c.what;
    }
}

TEST(ComponentList, EmptyListKeepsTheModel)
{
    ComponentList list;
    EXPECT_EQ(list.getState(), ComponentList::New);
    EXPECT_EQ(list.setPackages({}), 2);
    EXPECT_EQ(list.getState(), ComponentList::NoPackages);
    EXPECT_EQ(list.getTitleText(), "empty");
    EXPECT_EQ(list.getSubtitleText(), "empty");

    ASSERT_EQ(list.setPackages({package("X", 4, 2, {1, 0, 0})}), 0);
    // An empty list arriving after a full one reports 2 but must not wipe what is stored.
    EXPECT_EQ(list.setPackages({}), 2);
    EXPECT_EQ(list.getTitleText(), "X");
    EXPECT_EQ(list.getPackages().size(), 1u);

    list.setErrorCode(6);
    EXPECT_EQ(list.getErrorCode(), 6);
}

TEST(ComponentList, Vst2PlatformRules)
{
    // Packages: VST2.4 none, Win 64-bit, Win 32-bit, Win, then VST3 Win 64-bit, VST2.4 none again and
    // VST2.4 Linux.
    const PackageInfos packages = {package("P", 3, -1), package("P", 3, 2), package("P", 3, 3),
                                   package("P", 3, 1),  package("P", 4, 2), package("P", 3, -1),
                                   package("P", 3, 5)};
    struct Case
    {
        std::vector<size_t> selected;
        int32_t platform;
    };
    // The values fit a walk in list order over the selected VST2.4 packages: the first platform
    // other than -1 is taken, and a later package that differs turns the answer into 2. So {0, 2}
    // gives 3, while {2, 5} goes from 3 to 2 because package 5 has no platform. VST3 package 4 has
    // no say.
    const Case cases[] = {
        {{}, -1},    {{1, 2}, 2}, {{2}, 3},    {{1}, 2},    {{0}, -1},   {{0, 2}, 3},
        {{2, 5}, 2}, {{3}, 1},    {{2, 3}, 2}, {{4}, -1},   {{2, 4}, 3}, {{1, 2, 3}, 2},
        {{6}, 5},    {{0, 6}, 5}, {{1, 6}, 2}, {{6, 2}, 2},
    };
    for (const Case& c : cases)
    {
        ComponentList list;
        ASSERT_EQ(list.setPackages(packages), 0);
        for (const size_t index : c.selected)
            list.setSelected(index, true);
        list.setSelected(99, true); // out of range: ignored
        EXPECT_EQ(list.getSelectedVst2Platform(), c.platform) << ::testing::PrintToString(c.selected);
    }

    ComponentList list;
    ASSERT_EQ(list.setPackages(packages), 0);
    list.setVst2Folder("/home/u/vst");
    const PackageInfos result = list.getPackages();
    // Only the VST2.4 packages for platforms 2, 3 and 5 take the folder; platform 1, platform -1
    // and VST3 keep an empty one.
    const char* expected[] = {"", "/home/u/vst", "/home/u/vst", "", "", "", "/home/u/vst"};
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_EQ(result[i].destinationFolder, expected[i]) << i;

    // Storing a list again keeps captions, title and version, and carries the failed marks.
    PackageInfos installed = result;
    installed[2].selected = true;
    installed[2].failed = true;
    EXPECT_EQ(list.setPackages(installed), 0);
    EXPECT_EQ(list.getPackages()[2].caption, "P VST2.4 (Win 32-bit)");
    EXPECT_TRUE(list.getPackages()[2].failed);
    EXPECT_EQ(list.getTitleText(), "P");
}
