#include "processor/presets/QMNativePresetDialogs.h"

#include "support/FreshFolder.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The chooser box the preset managers show where the system has no file dialog, built inside a parent so
// no display is needed: the folder, pattern and mode they ask for, and the file the name field names.
class QMNativePresetFileBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            zezi::files::freshFolder(juce::File::getSpecialLocation(juce::File::tempDirectory), "file-box");
        ASSERT_TRUE(folder.isDirectory());
        ASSERT_TRUE(folder.getChildFile("One.qmp").replaceWithText("<ZEZI/>"));
        ASSERT_TRUE(folder.getChildFile("notes.txt").replaceWithText("not a preset"));
        parent.setSize(800, 600);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
    juce::Component parent;
};

TEST_F(QMNativePresetFileBox, BrowsesTheFolderForThePatternInTheModeAsked)
{
    for (const bool forSaving : {true, false})
    {
        SCOPED_TRACE(forSaving ? "save" : "open");
        QMNativePresetDialogs::FileBox box("Please name your Preset file...", folder, "*.qmp", forSaving,
                                           &parent);
        EXPECT_EQ(box.getWindow().getName(), "Please name your Preset file...");
        EXPECT_EQ(box.getWindow().getParentComponent(), &parent);
        EXPECT_EQ(box.getBrowser().getRoot(), folder);
        EXPECT_EQ(box.getBrowser().isSaveMode(), forSaving);
        EXPECT_TRUE(box.getBrowser().isFileSuitable(folder.getChildFile("One.qmp")));
        EXPECT_FALSE(box.getBrowser().isFileSuitable(folder.getChildFile("notes.txt")));
    }
}

TEST_F(QMNativePresetFileBox, TheNameFieldNamesTheChosenFileInTheFolder)
{
    QMNativePresetDialogs::FileBox box("Please name your Preset file...", folder, "*.qmp", true, &parent);
    auto* field = box.getNameField();
    // The field the box gives the keyboard to when it opens.
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_TRUE(box.getBrowser().isParentOf(field));
    // Nothing typed names no file: the folder itself is no choice.
    EXPECT_EQ(box.getChosenFile(), juce::File());
    struct Case
    {
        const char* typed;
        juce::File expected;
    };
    for (const auto& c : {Case{"Night Owl", folder.getChildFile("Night Owl")},
                          Case{"Lead v1.2", folder.getChildFile("Lead v1.2")},
                          Case{"One.qmp", folder.getChildFile("One.qmp")}})
    {
        field->setText(c.typed, true);
        EXPECT_EQ(box.getChosenFile(), c.expected) << c.typed;
    }
}
} // namespace

namespace
{
// The contrast ratio of two colours by their relative luminance (1 for equal colours, 21 for black on
// white); normal text reads well from 4.5 on.
double contrast(juce::Colour a, juce::Colour b)
{
    const auto luminance = [](juce::Colour c)
    {
        const auto channel = [](float v)
        {
            return v <= 0.03928f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.getFloatRed()) + 0.7152 * channel(c.getFloatGreen()) +
               0.0722 * channel(c.getFloatBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (juce::jmax(la, lb) + 0.05) / (juce::jmin(la, lb) + 0.05);
}

// The strongest contrast a region's pixels make with its most common colour: its text against its
// background.
double textContrast(const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).getARGB()];
    const auto background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    double best = 1.0;
    for (const auto& [argb, count] : counts)
        best = juce::jmax(best, contrast(juce::Colour(argb), juce::Colour(background->first)));
    return best;
}
} // namespace

// A file's size and date in the box's list read as well as text must, in a plain row and in the selected
// one.
TEST_F(QMNativePresetFileBox, AFilesSizeAndDateAreReadable)
{
    ASSERT_TRUE(folder.getChildFile("Two.qmp").replaceWithText("<ZEZI/>"));
    QMNativePresetDialogs::FileBox box("Load Preset", folder, "*.qmp", false, &parent);
    auto& window = box.getWindow();
    window.setBounds(0, 0, 760, 520);
    auto* list = dynamic_cast<juce::FileListComponent*>(box.getBrowser().getDisplayComponent());
    ASSERT_NE(list, nullptr);
    // The folder is read on a thread of the browser's own.
    auto& rows = *list->getModel();
    for (int waited = 0; waited < 5000 && rows.getNumRows() < 2; waited += 50)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(rows.getNumRows(), 2);
    list->selectRow(1);
    const auto picture = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    writeGalleryImage("file_box_list", picture);
    // The list shows the two columns in rows wider than 450, from 70 % and 80 % of the row's width.
    const int width = list->getVisibleRowWidth();
    ASSERT_GT(width, 450);
    const int sizeX = juce::roundToInt((float)width * 0.7f);
    const int dateX = juce::roundToInt((float)width * 0.8f);
    for (const int row : {0, 1})
    {
        const auto rowArea = window.getLocalArea(list, list->getRowPosition(row, true));
        const struct
        {
            const char* what;
            juce::Rectangle<int> area;
        } columns[] = {{"size", rowArea.withX(rowArea.getX() + sizeX).withWidth(dateX - sizeX)},
                       {"date", rowArea.withX(rowArea.getX() + dateX).withWidth(width - dateX)}};
        for (const auto& column : columns)
            EXPECT_GE(textContrast(picture, column.area), 4.5)
                << "the " << column.what << " of " << (row == 1 ? "the selected row" : "a row");
    }
}
