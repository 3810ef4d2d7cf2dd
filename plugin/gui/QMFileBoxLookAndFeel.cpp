/*
 * Draws a file row in two passes: the base class paints it with empty size and date strings, then
 * those two texts are added here in the list's own text colour, dimmed.
 */
#include "gui/QMFileBoxLookAndFeel.h"

void QMFileBoxLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height,
                                              const juce::File& file, const juce::String& filename,
                                              juce::Image* icon, const juce::String& fileSizeDescription,
                                              const juce::String& fileTimeDescription, bool isDirectory,
                                              bool isItemSelected, int itemIndex,
                                              juce::DirectoryContentsDisplayComponent& list)
{
    // The background, icon and name as the toolkit draws them; the two columns are ours.
    juce::LookAndFeel_V4::drawFileBrowserRow(g, width, height, file, filename, icon, {}, {}, isDirectory,
                                             isItemSelected, itemIndex, list);
    // Directories and rows of 450 pixels or less end here, without the two columns.
    if (width <= detailsMinimumWidth || isDirectory)
        return;
    const auto colourId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                         : juce::DirectoryContentsDisplayComponent::textColourId;
    // The list interface is not itself a Component, so this casts across to reach the list's
    // colours; if that fails, this look-and-feel's own colour is used.
    const auto* listComponent = dynamic_cast<juce::Component*>(&list);
    const auto text = listComponent != nullptr ? listComponent->findColour(colourId) : findColour(colourId);
    g.setColour(text.withMultipliedAlpha(detailTextAlpha));
    g.setFont((float)height * detailFontShare);
    // In a row 600 wide the size text runs from 420 to 472 and the date from 480 to 592, each
    // ending 8 short of its column's edge.
    const int sizeX = juce::roundToInt((float)width * sizeColumnStart);
    const int dateX = juce::roundToInt((float)width * dateColumnStart);
    g.drawFittedText(fileSizeDescription, sizeX, 0, dateX - sizeX - columnGap, height,
                     juce::Justification::centredRight, 1);
    g.drawFittedText(fileTimeDescription, dateX, 0, width - columnGap - dateX, height,
                     juce::Justification::centredRight, 1);
}
