/*
 * Checks the colours and fonts that a QMLookAndFeel hands out, by comparing them with tables of
 * literal values. The colour tests start at the QMColourScheme record, go on to the ids the
 * constructor fills, and end with applyColourScheme, which carries the record's fields into JUCE
 * colour ids. The font tests follow the embedded typefaces into six slots and then through the
 * label, button and menu font calls, where a height factor is multiplied in. A look needs its
 * colourScheme pointer set before applyColourScheme is called, and a changed scheme is followed by
 * another call.
 */
#include "gui/QMEmbeddedTypefaces.h"
#include "gui/QMLookAndFeel.h"
#include "support/DrawingProbes.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Names the three states a QMColourScheme is tested in. Failure traces print the enumerator as a
// number, so 0 is defaults, 1 is dark and 2 is light.
enum class Record
{
    defaults,
    dark,
    light
};

// For defaults, setDarkMode is not called at all, so the result shows what a newly constructed
// scheme holds. Dark passes true and light passes false.
QMColourScheme makeRecord(Record r)
{
    QMColourScheme s;
    if (r != Record::defaults)
        s.setDarkMode(r == Record::dark);
    return s;
}
} // namespace

TEST(QMLookAndFeelColours, RecordHoldsTheFourteenColoursOfEachSkin)
{
    struct Row
    {
        const char* field;
        // A pointer to member lets one row read the same field from three different scheme
        // objects.
        juce::Colour QMColourScheme::*member;
        juce::uint32 defaults, dark, light;
    };
    // Values are ARGB with alpha first, so 0x4cffffff is white at alpha 76 of 255, about 30 %. The
    // fields neutralDark, track and contrast are fully transparent until a skin is chosen, while
    // auxiliary stays transparent in all three states.
    const Row rows[] = {
        {"fixedAccent", &QMColourScheme::fixedAccent, 0xffdd0b0b, 0xffdd0b0b, 0xffdd0b0b},
        {"inactive", &QMColourScheme::inactive, 0xff808080, 0xff858585, 0xff646464},
        {"accent", &QMColourScheme::accent, 0xffdd0b0b, 0xffecc63b, 0xff393939},
        {"controlBackground", &QMColourScheme::controlBackground, 0xffffffff, 0xff000000, 0xffc8c8c8},
        {"panelBackground", &QMColourScheme::panelBackground, 0xff222222, 0xff222222, 0xff000000},
        {"text", &QMColourScheme::text, 0xff000000, 0xfffefefe, 0xffffffff},
        {"auxiliary", &QMColourScheme::auxiliary, 0x00000000, 0x00000000, 0x00000000},
        {"labelEditBackground", &QMColourScheme::labelEditBackground, 0x4cffffff, 0x4cffffff, 0x4cffffff},
        {"tooltipText", &QMColourScheme::tooltipText, 0xffffffff, 0xff000000, 0xff000000},
        {"tooltipBackground", &QMColourScheme::tooltipBackground, 0xff000000, 0xfffefefe, 0xffd3d3d3},
        {"outline", &QMColourScheme::outline, 0xff000000, 0xfffefefe, 0xffdcdcdc},
        {"neutralDark", &QMColourScheme::neutralDark, 0x00000000, 0xff393939, 0xff393939},
        {"track", &QMColourScheme::track, 0x00000000, 0xff393939, 0xffdcdcdc},
        {"contrast", &QMColourScheme::contrast, 0x00000000, 0xfffefefe, 0xff000000},
    };
    const auto defaults = makeRecord(Record::defaults);
    const auto dark = makeRecord(Record::dark);
    const auto light = makeRecord(Record::light);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.field);
        EXPECT_EQ((defaults.*row.member).getARGB(), row.defaults);
        EXPECT_EQ((dark.*row.member).getARGB(), row.dark);
        EXPECT_EQ((light.*row.member).getARGB(), row.light);
    }

    // Going back to the defaults after a skin restores every field.
    auto s = dark;
    // Starting from the dark copy makes this a real reset: track, for example, has to go from
    // 0xff393939 back to 0x00000000. A field that setDefaults forgot would keep its dark value and
    // fail below.
    s.setDefaults();
    for (const auto& row : rows)
        EXPECT_EQ((s.*row.member).getARGB(), row.defaults) << row.field;
}

TEST(QMLookAndFeelColours, ConstructorSetsTheDefaultColourIds)
{
    // No colourScheme is assigned here, so the colours found below come from construction alone.
    QMLookAndFeel look;
    struct Row
    {
        int id;
        juce::uint32 argb;
    };
    // The list box outline is compared with a value looked up in a stock LookAndFeel_V3 at run
    // time, so that row follows the JUCE in use. The other rows are fixed ARGB numbers.
    const Row rows[] = {
        {juce::ListBox::outlineColourId,
         juce::LookAndFeel_V3().findColour(juce::ComboBox::outlineColourId).getARGB()},
        {juce::ScrollBar::thumbColourId, 0xffbbbbdd},
        {juce::ScrollBar::backgroundColourId, 0x00000000},
        {juce::Slider::thumbColourId, 0xffbc5000},
        {juce::Slider::trackColourId, 0x7f000000},
        {juce::Slider::textBoxOutlineColourId, 0x00000000},
        {juce::ProgressBar::backgroundColourId, 0x99ffffff},
        {juce::ProgressBar::foregroundColourId, 0xb2008000},
        {juce::PopupMenu::backgroundColourId, 0xffffffff},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff000000},
        {juce::PopupMenu::highlightedTextColourId, 0xffffffff},
        {juce::ComboBox::arrowColourId, 0xff000000},
        {juce::ComboBox::outlineColourId, 0xff000000},
        {juce::ComboBox::buttonColourId, 0xff000000},
        {juce::TextEditor::focusedOutlineColourId, 0xff000000},
        {juce::TextEditor::outlineColourId, 0xff000000},
        {juce::TooltipWindow::backgroundColourId, 0xff555555},
        {juce::TooltipWindow::textColourId, 0xffffffff},
        {juce::TooltipWindow::outlineColourId, 0xffffffff},
    };
    for (const auto& row : rows)
        EXPECT_EQ(look.findColour(row.id).getARGB(), row.argb) << juce::String::toHexString(row.id);

    // Both switches start off, so code that wants tooltips has to set tooltipsShown itself.
    EXPECT_FALSE(look.tooltipsShown);
    EXPECT_FALSE(look.hideToggleSquare);
}

TEST(QMLookAndFeelColours, ApplyColourSchemeMapsTheRecordInEachSkin)
{
    struct Row
    {
        int id;
        juce::Colour QMColourScheme::*member; // null: fixed transparent
    };
    // One field can feed several ids: text goes to seven of them and tooltipText to three. A label
    // being edited takes the tooltip pair of colours, not the scheme's labelEditBackground.
    const Row rows[] = {
        {juce::ScrollBar::backgroundColourId, nullptr},
        {juce::Slider::textBoxOutlineColourId, nullptr},
        {juce::PopupMenu::backgroundColourId, &QMColourScheme::controlBackground},
        {juce::PopupMenu::highlightedBackgroundColourId, &QMColourScheme::track},
        {juce::PopupMenu::highlightedTextColourId, &QMColourScheme::text},
        {juce::PopupMenu::textColourId, &QMColourScheme::text},
        {juce::ComboBox::arrowColourId, &QMColourScheme::text},
        {juce::ComboBox::buttonColourId, &QMColourScheme::text},
        {juce::ComboBox::textColourId, &QMColourScheme::text},
        {juce::ComboBox::outlineColourId, &QMColourScheme::outline},
        {juce::TooltipWindow::backgroundColourId, &QMColourScheme::tooltipBackground},
        {juce::TooltipWindow::textColourId, &QMColourScheme::tooltipText},
        {juce::TooltipWindow::outlineColourId, &QMColourScheme::tooltipText},
        {juce::Label::textColourId, &QMColourScheme::text},
        {juce::Label::textWhenEditingColourId, &QMColourScheme::tooltipText},
        {juce::Label::backgroundWhenEditingColourId, &QMColourScheme::tooltipBackground},
        {juce::TextEditor::textColourId, &QMColourScheme::text},
    };
    for (auto record : {Record::defaults, Record::dark, Record::light})
    {
        SCOPED_TRACE((int)record);
        // The look receives the address of this scheme, not a copy, so the scheme is declared
        // first and therefore destroyed after the look.
        auto scheme = makeRecord(record);
        QMLookAndFeel look;
        look.colourScheme = &scheme;
        look.applyColourScheme();
        for (const auto& row : rows)
        {
            // The expectation is read from the scheme itself, which also covers transparent
            // fields. In the defaults state track is 0x00000000, so the menu highlight must change
            // from the constructor's 0xff000000 to fully transparent.
            const auto expected = row.member != nullptr ? scheme.*row.member : juce::Colour(0x00000000);
            EXPECT_EQ(look.findColour(row.id).getARGB(), expected.getARGB())
                << juce::String::toHexString(row.id);
        }
        // Ids the scheme does not map keep the constructor's values.
        EXPECT_EQ(look.findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xffbbbbddu);
    }

    // The popup menu follows a skin switch on the same look.
    auto scheme = makeRecord(Record::dark);
    QMLookAndFeel look;
    look.colourScheme = &scheme;
    look.applyColourScheme();
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xff000000u);
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId).getARGB(), 0xfffefefeu);
    // The pointer in the look stays the same and just the record behind it changes. The second
    // applyColourScheme must overwrite what the first one stored, taking the menu background from
    // 0xff000000 to 0xffc8c8c8.
    scheme.setDarkMode(false);
    look.applyColourScheme();
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xffc8c8c8u);
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId).getARGB(), 0xffffffffu);
}

TEST(QMLookAndFeelFonts, ConstructorFillsTheSlotsWithTheEmbeddedFaces)
{
    QMLookAndFeel look;
    // The raw addresses serve for identity checks and are not dereferenced. An equal address means
    // that a slot shares the embedded typeface object and not merely one with the same name.
    const auto* regular = getEmbeddedRegularTypeface().getTypefacePtr().get();
    const auto* bold = getEmbeddedBoldTypeface().getTypefacePtr().get();
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    // If both faces were one object, the slot table below would pass whatever the mapping was.
    ASSERT_NE(regular, bold);
    // Slots count from 1 and the array from 0, so slot 5 is checked against expected[4], the bold
    // face.
    const juce::Typeface* expected[] = {regular, bold, regular, regular, bold, bold};
    for (int slot = 1; slot <= 6; ++slot)
    {
        EXPECT_EQ(look.getFontSlot(slot).getTypefacePtr().get(), expected[slot - 1]) << "slot " << slot;
        EXPECT_FLOAT_EQ(look.getFontSlot(slot).getHeight(), 14.0f) << "slot " << slot;
    }
    // There are four height factors for six slots. The test of the font operations below shows the
    // sharing: the factor given with typeface 5 also scales slot 1 labels, and that of typeface 6
    // scales slot 3.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(look.getHeightScale(i), 1.0f);
}

TEST(QMLookAndFeelFonts, EmbeddedTypefacesAreManropeAndMadeOnceAcrossThreads)
{
    // Indexed by thread, then by face (0 regular, 1 bold). Each thread writes to its own row, so
    // the array needs no lock.
    const juce::Typeface* seen[2][2] = {};
    std::thread a(
        [&]
        {
            seen[0][0] = getEmbeddedRegularTypeface().getTypefacePtr().get();
            seen[0][1] = getEmbeddedBoldTypeface().getTypefacePtr().get();
        });
    // This thread asks for the faces in the opposite order, which gives the first requests for
    // both faces a chance to overlap.
    std::thread b(
        [&]
        {
            seen[1][1] = getEmbeddedBoldTypeface().getTypefacePtr().get();
            seen[1][0] = getEmbeddedRegularTypeface().getTypefacePtr().get();
        });
    // Both joins must come before the reads, since they make the threads' writes visible here.
    a.join();
    b.join();
    EXPECT_EQ(seen[0][0], seen[1][0]);
    EXPECT_EQ(seen[0][1], seen[1][1]);
    EXPECT_EQ(seen[0][0], getEmbeddedRegularTypeface().getTypefacePtr().get());

    const auto regular = getEmbeddedRegularTypeface();
    const auto bold = getEmbeddedBoldTypeface();
    EXPECT_FLOAT_EQ(regular.getHeight(), 14.0f);
    EXPECT_TRUE(regular.getTypefacePtr()->getName().containsIgnoreCase("Manrope"));
    EXPECT_TRUE(bold.getTypefacePtr()->getName().containsIgnoreCase("Manrope"));
    EXPECT_TRUE(bold.getTypefacePtr()->getStyle().containsIgnoreCase("Bold"));
    EXPECT_FALSE(regular.getTypefacePtr()->getStyle().containsIgnoreCase("Bold"));
    // Real glyphs, not an empty face.
    EXPECT_GT(regular.getStringWidthFloat("Cutoff"), 10.0f);
}

TEST(QMLookAndFeelFonts, SlotsAndSharedFactorsDecideTheFontOperations)
{
    // Slots 3 and 4 carry a face of their own, so a result shows which slot it came from.
    const auto marker = juce::Font(juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    // The row lambdas below capture this button by reference, so it has to outlive the table.
    juce::TextButton button;

    struct Row
    {
        const char* name;
        std::function<void(QMLookAndFeel&)> setup;
        std::function<juce::Font(QMLookAndFeel&)> read;
        int slot; // the slot whose typeface the result carries
        float height;
    };
    // Builds a read function for a given label font. The font is captured by value because the
    // temporary passed in is gone by the time the row is read.
    const auto labelFont = [](juce::Font f)
    {
        return [f](QMLookAndFeel& l)
        {
            juce::Label label;
            label.setFont(f);
            return l.getLabelFont(label);
        };
    };
    // Expected heights are the base height times the factor in force. The plain label gives 16 x
    // 1.25 = 20, the text button 0.6 x 25 x 1.5 = 22.5, and the popup menu 20 x 1.5 = 30. Labels
    // with a bold font go to slot 5, and italic alone stays in slot 1.
    const Row rows[] = {
        {"plain label, slot 1", [](QMLookAndFeel& l) { l.setTypeface1(getEmbeddedRegularTypeface(), 1.25f); },
         labelFont(juce::Font(16.0f)), 1, 20.0f},
        {"bold label, slot 5", [](QMLookAndFeel&) {}, labelFont(juce::Font(16.0f, juce::Font::bold)), 5,
         16.0f},
        {"bold italic label, slot 5", [](QMLookAndFeel&) {},
         labelFont(juce::Font(12.0f, juce::Font::bold | juce::Font::italic)), 5, 12.0f},
        {"italic label, slot 1", [](QMLookAndFeel&) {}, labelFont(juce::Font(12.0f, juce::Font::italic)), 1,
         12.0f},
        {"slot 5 factor reaches slot 1 labels",
         [](QMLookAndFeel& l) { l.setTypeface5(getEmbeddedBoldTypeface(), 2.0f); },
         labelFont(juce::Font(10.0f)), 1, 20.0f},
        {"text button: slot 3 at 0.6 x height x factor", [](QMLookAndFeel&) {},
         [&](QMLookAndFeel& l) { return l.getTextButtonFont(button, 25); }, 3, 22.5f},
        {"slot 6 factor reaches slot 3",
         [](QMLookAndFeel& l) { l.setTypeface6(getEmbeddedBoldTypeface(), 2.0f); },
         [&](QMLookAndFeel& l) { return l.getTextButtonFont(button, 10); }, 3, 12.0f},
        {"popup menu: slot 4 at 20 x factor", [](QMLookAndFeel&) {},
         [](QMLookAndFeel& l) { return l.getPopupMenuFont(); }, 4, 30.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new look for each row keeps the factors set by one row from reaching the next.
        QMLookAndFeel look;
        look.setTypeface3(marker, 1.5f);
        look.setTypeface4(marker, 1.5f);
        // The row's setup has to run after the two calls above, because slots 3 and 6 share a
        // factor. With 2.0 set last the button font is 0.6 x 10 x 2 = 12; the other way round, 1.5
        // would win and give 9.
        row.setup(look);
        const auto font = row.read(look);
        EXPECT_EQ(font.getTypefaceName(), look.getFontSlot(row.slot).getTypefaceName());
        // The name is not enough to tell slot 1 from slot 5, since both embedded faces have
        // Manrope in their names, so the typeface object is compared as well.
        EXPECT_EQ(font.getTypefacePtr().get(), look.getFontSlot(row.slot).getTypefacePtr().get());
        EXPECT_NEAR(font.getHeight(), row.height, 1e-4f);
        // The operations hand out copies: the slot keeps its own height.
        EXPECT_FLOAT_EQ(look.getFontSlot(row.slot).getHeight(), 14.0f);
    }
}

TEST(QMLookAndFeelFonts, ComboBoxFontIsBoldSansAtTheBoxFontSize)
{
    struct Row
    {
        const char* name;
        juce::var fontSize; // void: property absent
        float height;
    };
    // A missing property falls back to 24, while an explicit 0 is used as given and ends up at
    // 0.1, the smallest height a JUCE font accepts. If the slot 1 factor of 3 were applied, the
    // row with 14 would give 42.
    const Row rows[] = {
        {"absent", {}, 24.0f}, {"zero (clamped)", 0, 0.1f}, {"14", 14, 14.0f}, {"fractional", 11.5, 11.5f}};
    QMLookAndFeel look;
    look.setTypeface1(getEmbeddedRegularTypeface(), 3.0f); // the slots play no part
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::ComboBox box;
        // A void entry leaves the property unset. The integer 0 is not void, so the zero row does
        // set it.
        if (!row.fontSize.isVoid())
            box.getProperties().set("fontSize", row.fontSize);
        const auto font = look.getComboBoxFont(box);
        EXPECT_NEAR(font.getHeight(), row.height, 1e-5f);
        EXPECT_TRUE(font.isBold());
        EXPECT_EQ(font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST(QMLookAndFeelFonts, ComboTextBoxAndMenuParent)
{
    QMLookAndFeel look;
    juce::ComboBox box;
    // The caller owns the returned label, so it goes straight into a unique_ptr.
    std::unique_ptr<juce::Label> label(look.createComboBoxTextBox(box));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "whatevs");
    EXPECT_EQ(label->getText(), "what");

    juce::Component parent;
    EXPECT_EQ(look.getParentComponentForMenuOptions(juce::PopupMenu::Options().withParentComponent(&parent)),
              &parent);
    // Without a parent in the options the result must be null, which JUCE takes as a menu in a
    // desktop window of its own.
    EXPECT_EQ(look.getParentComponentForMenuOptions(juce::PopupMenu::Options()), nullptr);

    // Typeface lookup is JUCE's own.
    juce::LookAndFeel_V3 plain;
    const juce::Font sans(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);
    EXPECT_EQ(look.getTypefaceForFont(sans)->getName(), plain.getTypefaceForFont(sans)->getName());
}
