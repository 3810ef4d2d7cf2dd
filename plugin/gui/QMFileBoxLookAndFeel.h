#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the editor's own file chooser box: the toolkit's dark one, but with a file's size and date
// drawn in the list's text colour, dimmed. The toolkit draws them in a fixed dark grey that is barely
// readable on its dark list.
class QMFileBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The size and date columns of a row, as shares of the row's width (the toolkit's own columns), and
    // the gap right of each.
    static constexpr float sizeColumnStart = 0.7f;
    static constexpr float dateColumnStart = 0.8f;
    static constexpr int columnGap = 8;
    // The toolkit shows the two columns only in rows wider than this.
    static constexpr int detailsMinimumWidth = 450;
    static constexpr float detailFontShare = 0.5f;
    // How much of the text colour the two columns keep: a step below the name, well above the list.
    static constexpr float detailTextAlpha = 0.75f;

    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon,
                            const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                            bool isDirectory, bool isItemSelected, int itemIndex,
                            juce::DirectoryContentsDisplayComponent& list) override;
};
