/*
 * Tests the strip of label and buttons beside a row, both for the modulation row and for an effect
 * row. The modulation strip is taken from the fixture's row, while effect strips are built around
 * a fake row that writes each request into a list of words. Tests trigger menu results or button
 * clicks and compare that list, so the order of requests counts as well as their number. Button
 * clicks arrive through the message loop, which must run before anything is checked. The painting
 * tests probe small areas of rendered images.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectRowActions.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationViewport.h"
#include "modulation/QMSideControls.h"
#include "processor/QMColourScheme.h"
#include "support/ImageRegions.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace modcontrols_test;

namespace
{
// An effect row that records what the strip asks of it. Removed effects stay listed, as a fading effect
// does on the real row.
class FakeEffectRow : public EffectRowActions
{
public:
    // The effects are distinct made-up addresses, 0x1000, 0x1010, 0x1020 and so on. They serve
    // only as identities to compare and must never be dereferenced.
    explicit FakeEffectRow(int effects = 3, int rowCount = 1) : rows(rowCount)
    {
        for (int i = 0; i < effects; ++i)
            listed.push_back(reinterpret_cast<const Effect*>(static_cast<std::uintptr_t>(0x1000 + 16 * i)));
    }
    void randomizeAll() override { calls.push_back("randomize"); }
    void shuffleEffects() override { calls.push_back("shuffle"); }
    std::vector<const Effect*> listEffects() const override { return listed; }
    // The list stays as it is, so code that removed effects until none were listed would never
    // finish. Which effect was named and when it was asked are kept apart, in two lists.
    void removeEffect(const Effect* effect) override
    {
        removed.push_back(effect);
        calls.push_back("remove");
    }
    void copyRow() override { calls.push_back("copy"); }
    void pasteRow() override { calls.push_back("paste"); }
    void lockAll() override { calls.push_back("lock"); }
    void unlockAll() override { calls.push_back("unlock"); }
    void resetAllToDefaults() override { calls.push_back("defaults"); }
    void setAllSwitchesOn(bool on) override { calls.push_back(on ? "switches on" : "switches off"); }
    // Records the request only; unlike the setter for the row itself, it leaves the minimised flag
    // alone.
    void setAllMinimised(bool m) override { calls.push_back(m ? "minimise" : "expand"); }
    bool isMinimised() const override { return minimised; }
    void setMinimised(bool m) override
    {
        minimised = m;
        calls.push_back(m ? "row minimised" : "row expanded");
    }
    int getNumRows() const override { return rows; }
    QMPresetManager* getPresetManager() override { return nullptr; }
    bool isLabelHighlighted() const override { return highlighted; }

    std::vector<const Effect*> listed;
    std::vector<const Effect*> removed;
    std::vector<std::string> calls;
    int rows = 1;
    bool minimised = false;
    bool highlighted = false;
};

struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
};

// Separators are dropped so that sizes and positions count real items only. Submenus are not
// entered.
std::vector<MenuEntry> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        items.push_back({item.itemID, item.text, item.isEnabled});
    }
    return items;
}

class QMSideControlsTest : public ControlsFixture
{
};
} // namespace

TEST_F(QMSideControlsTest, ModulationStripLaysOutItsLabelAndButtons)
{
    auto& strip = row().getSideStrip();
    // At the row's left end, 5 px into the band of its frames.
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(16, row().getViewport().getY() + 5, 48, 128));
    EXPECT_EQ(strip.getLabel().getText(), "MOD");
    EXPECT_EQ(strip.getLabel().getBounds(), juce::Rectangle<int>(0, 2, 48, 24));
    EXPECT_EQ(strip.getDisableButton().getBounds(), juce::Rectangle<int>(0, 32, 48, 48));
    EXPECT_EQ(strip.getCollapseButton().getBounds(), juce::Rectangle<int>(0, 80, 48, 48));
    EXPECT_EQ(strip.getExpandButton(), nullptr);
    EXPECT_TRUE(strip.getLabel().getTooltip().startsWith("This is the modulation row."));
    EXPECT_TRUE(strip.getDisableButton().getTooltip().startsWith("Disable modulation:"));
    EXPECT_TRUE(strip.getCollapseButton().getTooltip().startsWith("Hide cables:"));
    EXPECT_EQ(strip.getLabel().findColour(juce::Label::textColourId), juce::Colour(0xff808080));

    // The dot: a white disc of 32 px centred in the 84 px image.
    const auto& dot = strip.getDotImage();
    EXPECT_EQ(dot.getWidth(), 84);
    EXPECT_GT(probes::average(dot, {38, 38, 8, 8}).getFloatAlpha(), 0.95f);
    EXPECT_LT(probes::average(dot, {0, 0, 20, 20}).getFloatAlpha(), 0.01f);
    // A 32 px disc centred in 84 px spans 26 to 58, so this probe at rows 20 to 23 lies just above
    // it. The compact form's test uses the same probe for the opposite result.
    EXPECT_LT(probes::average(dot, {40, 20, 4, 4}).getFloatAlpha(), 0.05f) << "outside the 32 px disc";
    EXPECT_GT(probes::average(strip.getIconImage(), {26, 26, 32, 32}).getFloatAlpha(), 0.05f);
}

TEST_F(QMSideControlsTest, MenusPerRowKind)
{
    auto& modStrip = row().getSideStrip();
    auto modItems = itemsOf(modStrip.buildMenu());
    ASSERT_EQ(modItems.size(), 4u);
    EXPECT_EQ(modItems[0].text, "Randomize Values");
    EXPECT_EQ(modItems[3].id, 9);

    struct MenuCase
    {
        int rows;
        int effects;
        std::vector<int> ids;
        bool pasteEnabled;
    };
    // A single row has no items 4 to 6, so its paste flag is never looked at. With two rows, paste
    // depends on the number of effects: 3 leave it enabled and 16 disable it.
    const MenuCase cases[] = {
        {1, 3, {1, 7, 8, 9, 2, 3}, false},
        {2, 3, {1, 7, 8, 9, 2, 3, 4, 5, 6}, true},
        {2, 16, {1, 7, 8, 9, 2, 3, 4, 5, 6}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.rows) + " rows, " + juce::String(c.effects) + " effects");
        FakeEffectRow fx(c.effects, c.rows);
        // The strip keeps using the fake row through a pointer, so the fake is declared first and
        // outlives it.
        QMSideControls strip(row(), &fx);
        const auto items = itemsOf(strip.buildMenu());
        std::vector<int> ids;
        for (const auto& item : items)
        {
            ids.push_back(item.id);
            // Every item but 6 must be enabled in each case; only for 6 does the case's flag
            // decide.
            EXPECT_EQ(item.enabled, item.id != 6 || c.pasteEnabled) << item.id;
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(QMSideControlsTest, EffectMenuActionsReachTheRow)
{
    struct ActionCase
    {
        int id;
        std::vector<std::string> calls;
    };
    // Item 4 is a copy followed by the removals. The order is essential, as the effects have to be
    // copied while the row still has them. The unknown id 42 must ask for nothing.
    const ActionCase cases[] = {
        {1, {"randomize"}},
        {2, {"shuffle"}},
        {3, {"remove", "remove", "remove"}},
        {4, {"copy", "remove", "remove", "remove"}},
        {5, {"copy"}},
        {6, {"paste"}},
        {7, {"lock"}},
        {8, {"unlock"}},
        {9, {"defaults"}},
        {42, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        FakeEffectRow fx(3, 2);
        QMSideControls strip(row(), &fx);
        strip.handleMenuResult(c.id);
        EXPECT_EQ(fx.calls, c.calls);
        if (c.id == 3)
        {
            EXPECT_EQ(fx.removed, fx.listed)
                << "each listed effect once, though it stays listed while fading";
        }
    }

    // With no effects listed, removing all of them must ask the row for nothing.
    FakeEffectRow empty(0, 2);
    QMSideControls strip(row(), &empty);
    strip.handleMenuResult(3);
    EXPECT_TRUE(empty.calls.empty());
}

TEST_F(QMSideControlsTest, EffectStripFormButtonsAndCompactForm)
{
    FakeEffectRow fx(2, 1);
    fx.highlighted = true;
    QMSideControls strip(row(), &fx);
    // A position other than the origin, so that the compact form can be seen to change the size
    // without moving the strip.
    strip.setTopLeftPosition(10, 20);
    EXPECT_EQ(strip.getLabel().getText(), "FX");
    EXPECT_TRUE(strip.getLabel().getTooltip().startsWith("This is a DUZOR effect row."));
    EXPECT_TRUE(strip.getDisableButton().getTooltip().startsWith("Disable effects:"));
    EXPECT_TRUE(strip.getCollapseButton().getTooltip().startsWith("Collapse effects:"));
    ASSERT_NE(strip.getExpandButton(), nullptr);
    EXPECT_EQ(strip.getExpandButton()->getBounds(), juce::Rectangle<int>(0, 0, 48, 32));
    EXPECT_EQ(strip.getLabel().findColour(juce::Label::textColourId), juce::Colours::black);

    strip.getDisableButton().triggerClick();
    strip.getCollapseButton().triggerClick();
    // A triggered click is posted as a message and not carried out at once, so the loop has to run
    // before the calls are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Set directly, without a recorded call, so that the click on the expand button finds a
    // minimised row and asks for the opposite.
    fx.minimised = true;
    strip.getExpandButton()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(fx.calls, (std::vector<std::string>{"switches on", "minimise", "row expanded"}));
    row().setFramesMinimised(false);

    strip.setCompact(true);
    // The height follows from the buttons: side by side at y 30 and 24 px high they end at 54,
    // while stacked in the full form they end at 80 + 48 = 128.
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(10, 20, 48, 54));
    EXPECT_EQ(strip.getDisableButton().getBounds(), juce::Rectangle<int>(0, 30, 24, 24));
    EXPECT_EQ(strip.getCollapseButton().getBounds(), juce::Rectangle<int>(24, 30, 24, 24));
    // The larger disc spans 15 to 69 of the 84 px, so the probe that was empty for the 32 px disc
    // is now covered.
    EXPECT_GT(probes::average(strip.getDotImage(), {40, 20, 4, 4}).getFloatAlpha(), 0.9f) << "the 54 px disc";
    strip.setCompact(false);
    EXPECT_EQ(strip.getHeight(), 128);
}

TEST_F(QMSideControlsTest, SwitchingTheDisableToggleOffUnmutesTheRow)
{
    auto& strip = row().getSideStrip();
    // A restored mute shows on the toggle without notification.
    row().mute.store(true);
    // Flag and toggle are set separately, because without a notification the toggle does not act
    // on the row. The click that follows then goes from on to off, the direction under test.
    strip.getDisableButton().setToggleState(true, juce::dontSendNotification);
    strip.getDisableButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(strip.getDisableButton().getToggleState());
    EXPECT_FALSE(row().mute.load());
    for (int i = 0; i < row().getNumFrames(); ++i)
        EXPECT_FALSE(row().getFrame(i)->getController()->getMuteButton().getToggleState());

    strip.getCollapseButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(row().areCablesHidden());
    strip.getCollapseButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(row().areCablesHidden());
}

TEST_F(QMSideControlsTest, PaintsBackgroundAndRulesInBothForms)
{
    processor->modulationManager->setColourScheme(&processor->colourScheme);
    FakeEffectRow fx;
    QMSideControls strip(row(), &fx);
    const auto& scheme = processor->colourScheme;
    const auto image = strip.createComponentSnapshot(strip.getLocalBounds(), false, 1.0f);
    juce::Image painted(juce::Image::ARGB, 48, 128, true);
    {
        // The graphics object ends with its block, so drawing is finished before pixels are read.
        // Calling paint directly leaves out the child components, and only the strip's own
        // background and rules are counted.
        juce::Graphics g(painted);
        strip.paint(g);
    }
    // The limits leave room for smoothed ends: 40 of the 56 pixels in this area, and 20 of the 28
    // along each rule. The rules lie at y 32 and 80, where the two buttons begin.
    EXPECT_GT(probes::count(painted, {10, 28, 28, 2}, scheme.backgroundColour()), 40);
    EXPECT_GT(probes::count(painted, {10, 32, 28, 1}, scheme.foregroundColour()), 20);
    EXPECT_GT(probes::count(painted, {10, 80, 28, 1}, scheme.foregroundColour()), 20);

    strip.setCompact(true);
    juce::Image compact(juce::Image::ARGB, 48, 54, true);
    {
        juce::Graphics g(compact);
        strip.paint(g);
    }
    EXPECT_GT(probes::count(compact, {4, 27, 16, 1}, scheme.foregroundColour()), 10);
    // The compact form has an upright rule at x 24, where its two buttons meet.
    EXPECT_GT(probes::count(compact, {24, 35, 1, 15}, scheme.foregroundColour()), 10);
    EXPECT_FALSE(image.isNull());

    // Sizes of nothing, one pixel and a very wide, flat strip must paint without failing; the
    // result is not compared.
    for (auto size : {juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(10000, 3)})
    {
        strip.setSize(size.x, size.y);
        juce::Image any(juce::Image::ARGB, juce::jmax(1, size.x), juce::jmax(1, size.y), true);
        juce::Graphics g(any);
        strip.paint(g);
    }
}
