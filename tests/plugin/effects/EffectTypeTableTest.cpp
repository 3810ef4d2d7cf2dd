/*
 * Compares the effect type table with values written out here: ids, titles, menu texts,
 * categories, colours and the answers for keys it does not know. Type numbers start at 1 while
 * category indices start at 0, and both lookups, by number and by id, must agree with each other.
 * The stepping functions of the controller and the popup menu of the row are then held to the same
 * 44 numbers, so a new, removed or reordered type needs changes in several tests here.
 */
#include "EffectTestSupport.h"

#include "effects/EffectController.h"

#include <set>
#include <vector>

using namespace effects_test;

TEST(EffectTypeTable, HoldsTheFortyFourTypesInOrderWithUniqueIds)
{
    std::set<juce::String> ids;
    for (int n = 1; n <= EffectTypeTable::numTypes; ++n)
    {
        const auto& e = EffectTypeTable::find(n);
        EXPECT_EQ(e.number, n);
        // The second member of insert's result is false for a repeated id, so a duplicate is named
        // at its own row.
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_EQ(EffectTypeTable::numberForId(e.id), n) << e.id;
        EXPECT_GE(e.category, 0);
        EXPECT_LT(e.category, EffectTypeTable::numCategories);
    }
    // The loop above follows numTypes; the literal 44 makes a changed table size fail.
    EXPECT_EQ(ids.size(), 44u);
}

TEST(EffectTypeTable, RowsThatDevelopersRoundOff)
{
    struct Case
    {
        int number;
        const char* id;
        const char* title;
        const char* menu;
        int category;
    };
    // Title and menu text are separate columns: row 24 is "One Pole" but "One Pole Filter" in the
    // menu, and row 42 differs just in the case of one letter. STREQ is case-sensitive and would
    // catch that.
    const Case cases[] = {
        {1, "glitchShift", "Glitch Shifter", "Glitch Shift", 0},
        {11, "veskRectify", "Vesk Rectify", "Vesk Rectify", 1},
        {17, "autoCompressor", "Auto Compressor", "Auto Compressor", 2},
        {24, "onePole", "One Pole", "One Pole Filter", 3},
        {27, "pitchShift", "Pitch Shifter", "Pitch Shift", 4},
        {29, "eq3", "3-Band EQ", "3-Band EQ", 5},
        {38, "rotary", "Rotary", "Rotary Speaker", 6},
        {42, "lofiverb", "Lo-Fi Reverb", "Lo-fi Reverb", 7},
        {43, "calvex", "Calvex Reverb", "Calvex Reverb", 7},
        {44, "diffuse", "Diffuse", "Sumbra Diffuse", 7},
    };
    for (const auto& c : cases)
    {
        const auto& e = EffectTypeTable::find(c.number);
        EXPECT_STREQ(e.id, c.id);
        EXPECT_STREQ(e.title, c.title);
        EXPECT_STREQ(e.menuText, c.menu);
        EXPECT_EQ(e.category, c.category) << c.id;
    }
}

TEST(EffectTypeTable, OutsideNumbersAndUnknownIdsFallBack)
{
    // 0 and 45 are the nearest numbers outside 1 to 44.
    for (int n : {0, -3, 45, 46, 1000})
        EXPECT_STREQ(EffectTypeTable::find(n).id, "basicFilter") << n;
    // Ids match exactly: another capital or a trailing space already makes an id unknown.
    for (const char* id : {"", "BasicFilter", "reverb", "calvex "})
        EXPECT_EQ(EffectTypeTable::numberForId(id), EffectTypeTable::pitchDelay) << id;
}

TEST(EffectTypeTable, CategoryColours)
{
    const juce::uint32 colours[] = {0xff9b26f9, 0xffecc63b, 0xffe32f34, 0xffe88b37,
                                    0xff119033, 0xffffffff, 0xffff1493, 0xff11a3f7};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(EffectTypeTable::categoryColour(c).getARGB(), colours[c]);
    // An index on either side of 0 to 7 gets the colour of category 0.
    EXPECT_EQ(EffectTypeTable::categoryColour(8).getARGB(), colours[0]);
    EXPECT_EQ(EffectTypeTable::categoryColour(-1).getARGB(), colours[0]);
}

TEST(EffectTypeTable, TypeButtonsStepByOneAndWrap)
{
    struct Case
    {
        int type, previous, next;
    };
    // 1 and 44 are the wrapping ends. 0 is no type, yet stepping from it lands on an end: back to
    // 44, on to 1.
    const Case cases[] = {{1, 44, 2}, {2, 1, 3}, {22, 21, 23}, {43, 42, 44}, {44, 43, 1}, {0, 44, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(EffectController::previousType(c.type), c.previous) << c.type;
        EXPECT_EQ(EffectController::nextType(c.type), c.next) << c.type;
    }
    // Every type is reached, none twice, and 45 never.
    std::set<int> reached;
    for (int n = 1, t = 1; n <= 44; ++n, t = EffectController::nextType(t))
        reached.insert(t);
    // 44 steps giving 44 different numbers, the smallest 1 and the largest 44, leave no gap. A
    // std::set is sorted, so begin and rbegin are those two ends.
    EXPECT_EQ(reached.size(), 44u);
    EXPECT_EQ(*reached.begin(), 1);
    EXPECT_EQ(*reached.rbegin(), 44);
}

TEST(EffectTypeTable, TheTypeMenuOffersEveryTypeEnabled)
{
    juce::PopupMenu menu;
    EffectRow::buildEffectTypeMenu(menu);
    std::vector<juce::String> submenus;
    int items = 0, enabled = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu == nullptr)
            continue;
        submenus.push_back(item.text);
        for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
        {
            const auto& type = sub.getItem();
            ++items;
            // The item id is the type number itself, so the menu's result can go straight into the
            // table.
            EXPECT_STREQ(EffectTypeTable::find(type.itemID).menuText, type.text.toRawUTF8());
            enabled += type.isEnabled ? 1 : 0;
        }
    }
    EXPECT_EQ(submenus, (std::vector<juce::String>{"Delays", "Distortions", "Dynamics", "Filters", "Granular",
                                                   "Mixing", "Modulation", "Reverbs"}));
    EXPECT_EQ(items, 44);
    EXPECT_EQ(enabled, 44);
}
