// QMLookAndFeel: combo boxes, tooltips and the parts of a document window.
#include "gui/QMLookAndFeel.h"

#include "gui/QMLookAndFeelWindowButton.h"
#include "gui/controls/QMRoundSVGComboBox.h"

namespace
{
constexpr float tooltipFontHeight = 13.0f;
constexpr float tooltipMaxWidth = 400.0f;
// Added once to the text's width, and the text is drawn centred, so each side gets 7 px.
constexpr float tooltipPadX = 14.0f;
constexpr float tooltipPadY = 6.0f;
constexpr int tooltipGapLeft = 12;
constexpr int tooltipGapRight = 24;
constexpr int tooltipGapY = 6;
constexpr float titleFontShare = 0.65f;
constexpr float closeCrossThickness = 0.35f;
const juce::Colour resizerColour{0x4cffffff};
constexpr float headerHoverAlpha = 0.625f;
constexpr float headerFontShare = 0.5f;
constexpr float sortArrowHeight = 0.8f;
} // namespace

// Fills the box with a pill in the first colour found: the direct parent's, the box's own, then
// the scheme's. The parent comes first so that a container can colour the boxes inside it.
void QMLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const int w = box.getWidth();
    const int h = box.getHeight();
    if (w <= 0 || h <= 0)
        return;

    // A slider colour id serves as the key here, so it has to be set on the box or its parent
    // under that id to take effect.
    constexpr auto id = juce::Slider::rotarySliderOutlineColourId;
    auto colour = scheme().controlBackground;
    if (auto* parent = box.getParentComponent(); parent != nullptr && parent->isColourSpecified(id))
        colour = parent->findColour(id);
    else if (box.isColourSpecified(id))
        colour = box.findColour(id);

    // One path, so a translucent colour is not laid twice where the ends meet the middle.
    juce::Path pill;
    pill.addEllipse(0.0f, 0.0f, (float)h, (float)h);
    pill.addEllipse((float)(w - h), 0.0f, (float)h, (float)h);
    // For 60 x 20 the circles sit at x 0 and 40 and the middle fills 10 to 50. A square box is
    // just the circle.
    if (w > h)
        pill.addRectangle(juce::Rectangle<int>(h / 2, 0, w - h, h).toFloat());
    g.setColour(colour);
    g.fillPath(pill);
}

void QMLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    if (dynamic_cast<QMRoundSVGComboBox*>(&box) != nullptr)
    {
        // Empty bounds keep the label from showing any text in this kind of box.
        label.setBounds(0, 0, 0, 0);
        return;
    }
    // Leaves roughly a square of the box's height free at the right: a 100 x 20 box gets a label
    // 83 wide and 18 high.
    label.setBounds(1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

// Used for both measuring and drawing, so the lines break the same way in each. Changing the font
// or the maximum width here keeps getTooltipBounds and drawTooltip in step.
juce::TextLayout QMLookAndFeel::layoutTooltipText(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.append(text, juce::Font(juce::Font::getDefaultSansSerifFontName(), tooltipFontHeight, juce::Font::bold),
             colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> QMLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                     juce::Rectangle<int> parentArea)
{
    // With tooltips switched off the size stays zero, and drawTooltip paints nothing either.
    int w = 0, h = 0;
    if (tooltipsShown)
    {
        // The colour has no effect on the measured size, so any will do.
        const auto layout = layoutTooltipText(tipText, juce::Colours::black);
        w = (int)(layout.getWidth() + tooltipPadX);
        h = (int)(layout.getHeight() + tooltipPadY);
    }
    // The tip opens towards the roomier half. In an area 0 to 800 wide, a 100 px tip goes to x 588
    // for a pointer at 700 (700 - 100 - 12) and to 124 for one at 100. The y below follows the
    // same idea.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2
                      ? screenPos.x - w - tooltipGapLeft
                      : screenPos.x + tooltipGapRight;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - tooltipGapY
                                                                               : screenPos.y + tooltipGapY;
    // Pushes the tip back inside when it is too large for the side chosen above.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void QMLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    if (!tooltipsShown)
        return;
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    layoutTooltipText(text, findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<int>(width, height).toFloat());
}

void QMLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    juce::Path triangle;
    // Corners at bottom left, top right and bottom right: the lower right half of the area.
    triangle.addTriangle(0.0f, (float)h, (float)w, 0.0f, (float)w, (float)h);
    g.setColour(resizerColour);
    g.fillPath(triangle);
}

void QMLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image*,
                                               bool drawTitleTextOnLeft)
{
    if (w <= 0 || h <= 0)
        return;
    const auto& s = scheme();
    g.fillAll(s.controlBackground);

    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), (float)h * titleFontShare,
                          juce::Font::bold);
    g.setFont(font);
    g.setColour(s.text);

    const auto title = window.getName();
    // Rounded up, since a box a fraction too narrow would make drawText cut the title with an
    // ellipsis. The cap at titleSpaceW also means the shift below can never move the text left of
    // titleSpaceX.
    int textW = juce::jmin((int)std::ceil(font.getStringWidthFloat(title)), titleSpaceW);
    // Centres on the whole window, not on the title space, then slides left if it would run into
    // what lies beyond. With w = 400, a space of 300 from x 10 and text 280 wide, 60 would end at
    // 340, past 310, so the text moves to 30.
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax(titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;
    g.drawText(title, textX, 0, textW, h, juce::Justification::centredLeft, true);
}

juce::Button* QMLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // Null means the window gets no such button, so only close exists.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;
    juce::Path cross;
    // Drawn in a unit square; the button scales it to its ring when painting.
    cross.addLineSegment({0.0f, 0.0f, 1.0f, 1.0f}, closeCrossThickness);
    cross.addLineSegment({1.0f, 0.0f, 0.0f, 1.0f}, closeCrossThickness);
    // The caller takes ownership of the button. The scheme pointer is handed on as well, so the
    // button follows later scheme changes.
    return new QMLookAndFeelWindowButton("close", scheme().accent, cross, cross, colourScheme);
}

void QMLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                          const juce::String& columnName, int, int width, int height,
                                          bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);
    // Pressed wins over hover, which uses the same colour at 0.625 of its alpha.
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(highlight.withMultipliedAlpha(headerHoverAlpha));

    auto area = juce::Rectangle<int>(width, height).reduced(4, 0);
    const auto text = header.findColour(juce::TableHeaderComponent::textColourId);
    g.setColour(text);
    constexpr int sorted =
        juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards;
    if ((columnFlags & sorted) != 0)
    {
        // In the title's colour, which each skin makes readable on its header.
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        juce::Path arrow;
        // Negative y is up, so forwards points up and backwards points down.
        arrow.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -sortArrowHeight : sortArrowHeight, 1.0f, 0.0f);
        // removeFromRight also shrinks `area`, so the title drawn afterwards stays clear of the
        // arrow. At 100 x 24 the arrow's strip is 84 to 96 and the title keeps 4 to 84.
        g.fillPath(arrow, arrow.getTransformToScaleToFit(
                              area.removeFromRight(height / 2).reduced(2).toFloat(), true));
    }
    g.setFont(juce::Font((float)height * headerFontShare, juce::Font::bold));
    g.drawFittedText(columnName, area, juce::Justification::centredLeft, 1);
}
