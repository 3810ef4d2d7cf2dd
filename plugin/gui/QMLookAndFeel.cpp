/*
 * Sets up the colours and fonts for the editor's controls. The constructor installs fixed colours
 * and fills the font slots, and applyColourScheme later replaces some of those colours with the
 * linked scheme's. The label, text button and popup menu fonts combine a slot with a height scale,
 * while the combo box font uses the default sans serif face instead.
 */
#include "gui/QMLookAndFeel.h"

#include "gui/QMEmbeddedTypefaces.h"

#include <cmath>

namespace
{
constexpr float popupMenuFontHeight = 20.0f;
constexpr double textButtonHeightShare = 0.6;
constexpr float comboBoxDefaultFontHeight = 24.0f;

// Font::setHeight clamps to 0.1 .. 10000 but lets a NaN through; a NaN request keeps the font's height.
juce::Font withHeight(juce::Font font, double height)
{
    // font is a by-value copy, so resizing it leaves the caller's slot unchanged.
    if (!std::isnan(height))
        font.setHeight((float)height);
    return font;
}
} // namespace

QMLookAndFeel::QMLookAndFeel()
{
    // The base class has already set its own colours by now, so these replace them.
    setDefaultColours();

    const auto regular = getEmbeddedRegularTypeface();
    const auto bold = getEmbeddedBoldTypeface();
    // Slots 5 and 6 are the bold partners of 1 and 3: labels choose between 1 and 5, toggle
    // buttons between 3 and 6.
    setTypeface3(regular, 1.0f);
    setTypeface2(bold, 1.0f);
    setTypeface1(regular, 1.0f);
    setTypeface4(regular, 1.0f);
    setTypeface5(bold, 1.0f);
    setTypeface6(bold, 1.0f);
}

QMLookAndFeel::~QMLookAndFeel() = default;

void QMLookAndFeel::setTypeface1(juce::Font font, float heightScale)
{
    fontSlot1 = font;
    heightScale1 = heightScale;
}
void QMLookAndFeel::setTypeface2(juce::Font font, float heightScale)
{
    fontSlot2 = font;
    heightScale2 = heightScale;
}
void QMLookAndFeel::setTypeface3(juce::Font font, float heightScale)
{
    fontSlot3 = font;
    heightScale3 = heightScale;
}
void QMLookAndFeel::setTypeface4(juce::Font font, float heightScale)
{
    fontSlot4 = font;
    heightScale4 = heightScale;
}
// getLabelFont picks slot 1 or 5 but applies heightScale1 to both. The later call of setTypeface1
// and setTypeface5 therefore decides the scale for all labels.
void QMLookAndFeel::setTypeface5(juce::Font font, float heightScale)
{
    fontSlot5 = font;
    heightScale1 = heightScale;
}
// heightScale3 is shared with slot 3 and also sizes text buttons, so a new scale here changes
// those too.
void QMLookAndFeel::setTypeface6(juce::Font font, float heightScale)
{
    fontSlot6 = font;
    heightScale3 = heightScale;
}

void QMLookAndFeel::setDefaultColours()
{
    using juce::Colour;
    // The list box copies the combo box outline in force on entry, before a line below sets it to
    // black. Moving this line would change the list box's colour.
    setColour(juce::ListBox::outlineColourId, findColour(juce::ComboBox::outlineColourId));
    setColour(juce::ScrollBar::thumbColourId, Colour(0xffbbbbdd));
    setColour(juce::ScrollBar::backgroundColourId, Colour(0x00000000));
    setColour(juce::Slider::thumbColourId, Colour(0xffbc5000));
    setColour(juce::Slider::trackColourId, Colour(0x7f000000));
    setColour(juce::Slider::textBoxOutlineColourId, Colour(0x00000000));
    // The leading byte is alpha: 0x99 is 153 of 255, a white that is 60 percent opaque.
    setColour(juce::ProgressBar::backgroundColourId, Colour(0x99ffffff));
    setColour(juce::ProgressBar::foregroundColourId, Colour(0xb2008000));
    setColour(juce::PopupMenu::backgroundColourId, Colour(0xffffffff));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, Colour(0xff000000));
    setColour(juce::PopupMenu::highlightedTextColourId, Colour(0xffffffff));
    setColour(juce::ComboBox::arrowColourId, Colour(0xff000000));
    setColour(juce::ComboBox::outlineColourId, Colour(0xff000000));
    setColour(juce::ComboBox::buttonColourId, Colour(0xff000000));
    setColour(juce::TextEditor::focusedOutlineColourId, Colour(0xff000000));
    setColour(juce::TextEditor::outlineColourId, Colour(0xff000000));
    setColour(juce::TooltipWindow::backgroundColourId, Colour(0xff555555));
    setColour(juce::TooltipWindow::textColourId, Colour(0xffffffff));
    setColour(juce::TooltipWindow::outlineColourId, Colour(0xffffffff));
}

// setColour stores copies, so this has to run again after a scheme is linked or its record is
// edited. Colours not named here, such as the slider thumb, keep their earlier values.
void QMLookAndFeel::applyColourScheme()
{
    const auto& s = scheme();
    setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
    setColour(juce::PopupMenu::backgroundColourId, s.controlBackground);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, s.track);
    setColour(juce::PopupMenu::highlightedTextColourId, s.text);
    setColour(juce::PopupMenu::textColourId, s.text);
    setColour(juce::ComboBox::arrowColourId, s.text);
    setColour(juce::ComboBox::buttonColourId, s.text);
    setColour(juce::ComboBox::textColourId, s.text);
    setColour(juce::ComboBox::outlineColourId, s.outline);
    setColour(juce::TooltipWindow::backgroundColourId, s.tooltipBackground);
    setColour(juce::TooltipWindow::textColourId, s.tooltipText);
    setColour(juce::TooltipWindow::outlineColourId, s.tooltipText);
    setColour(juce::Label::textColourId, s.text);
    // The text and background of a label being edited both come from the tooltip pair, so they
    // change together.
    setColour(juce::Label::textWhenEditingColourId, s.tooltipText);
    setColour(juce::Label::backgroundWhenEditingColourId, s.tooltipBackground);
    setColour(juce::TextEditor::textColourId, s.text);
}

juce::Typeface::Ptr QMLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    return juce::LookAndFeel::getTypefaceForFont(font);
}

juce::Font QMLookAndFeel::getLabelFont(juce::Label& label)
{
    const auto& requested = label.getFont();
    // Only the style and height of the label's font count; its typeface gives way to the slot's. A
    // style such as "Bold Italic" also picks slot 5. A height of 16 at scale 1.25 becomes 20.
    const auto& slot = requested.getTypefaceStyle().contains("Bold") ? fontSlot5 : fontSlot1;
    return withHeight(slot, (double)requested.getHeight() * (double)heightScale1);
}

juce::Font QMLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // At scale 1, a button 30 high gets a font height of 18.
    return withHeight(fontSlot3, (double)heightScale3 * ((double)buttonHeight * textButtonHeightShare));
}

juce::Font QMLookAndFeel::getPopupMenuFont()
{
    return withHeight(fontSlot4, (double)heightScale4 * popupMenuFontHeight);
}

juce::Component* QMLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    return options.getParentComponent();
}

juce::Font QMLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // A box can set its own text height through this property. A missing or NaN value gives 24.
    const auto* property = box.getProperties().getVarPointer("fontSize");
    double height = property != nullptr ? (double)*property : comboBoxDefaultFontHeight;
    if (std::isnan(height))
        height = comboBoxDefaultFontHeight;
    juce::Font font(juce::Font::getDefaultSansSerifFontName(), comboBoxDefaultFontHeight, juce::Font::bold);
    return withHeight(font, height);
}

juce::Label* QMLookAndFeel::createComboBoxTextBox(juce::ComboBox&)
{
    // The combo box takes ownership of the returned label.
    return new juce::Label("whatevs", "what");
}

const juce::Font& QMLookAndFeel::getFontSlot(int slot) const
{
    switch (slot)
    {
    case 1:
        return fontSlot1;
    case 2:
        return fontSlot2;
    case 3:
        return fontSlot3;
    case 4:
        return fontSlot4;
    case 5:
        return fontSlot5;
    default:
        // Any number outside 1 to 5 lands here, so 0 also returns slot 6.
        return fontSlot6;
    }
}

// index names a scale, not a font slot: passing 5 returns scale 4, although slot 5 is sized by
// scale 1.
float QMLookAndFeel::getHeightScale(int index) const
{
    switch (index)
    {
    case 1:
        return heightScale1;
    case 2:
        return heightScale2;
    case 3:
        return heightScale3;
    default:
        return heightScale4;
    }
}

const QMColourScheme& QMLookAndFeel::scheme() const
{
    // The static keeps the returned reference valid after the call. The pointer is tested on each
    // call, so a newly linked scheme counts from the next draw.
    static const QMColourScheme fallback;
    return colourScheme != nullptr ? *colourScheme : fallback;
}
