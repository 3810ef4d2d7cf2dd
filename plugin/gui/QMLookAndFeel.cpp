#include "gui/QMLookAndFeel.h"

// Placeholder bodies: every operation keeps the base behaviour until its drawing is written.

QMLookAndFeel::QMLookAndFeel() = default;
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
void QMLookAndFeel::setTypeface5(juce::Font font, float heightScale)
{
    fontSlot5 = font;
    heightScale1 = heightScale;
}
void QMLookAndFeel::setTypeface6(juce::Font font, float heightScale)
{
    fontSlot6 = font;
    heightScale3 = heightScale;
}

void QMLookAndFeel::applyColourScheme()
{
}
void QMLookAndFeel::setDefaultColours()
{
}

juce::Typeface::Ptr QMLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    return juce::LookAndFeel::getTypefaceForFont(font);
}

juce::Font QMLookAndFeel::getTextButtonFont(juce::TextButton& b, int h)
{
    return LookAndFeel_V3::getTextButtonFont(b, h);
}

juce::Font QMLookAndFeel::getPopupMenuFont()
{
    return LookAndFeel_V3::getPopupMenuFont();
}
juce::Component* QMLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& o)
{
    return LookAndFeel_V3::getParentComponentForMenuOptions(o);
}

void QMLookAndFeel::drawComboBox(juce::Graphics& g, int w, int h, bool d, int bx, int by, int bw, int bh,
                                 juce::ComboBox& box)
{
    LookAndFeel_V3::drawComboBox(g, w, h, d, bx, by, bw, bh, box);
}
juce::Font QMLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    return LookAndFeel_V3::getComboBoxFont(box);
}
juce::Label* QMLookAndFeel::createComboBoxTextBox(juce::ComboBox& box)
{
    return LookAndFeel_V3::createComboBoxTextBox(box);
}
void QMLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& l)
{
    LookAndFeel_V3::positionComboBoxText(box, l);
}

juce::Font QMLookAndFeel::getLabelFont(juce::Label& l)
{
    return LookAndFeel_V3::getLabelFont(l);
}

void QMLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool o, bool d)
{
    LookAndFeel_V3::drawCornerResizer(g, w, h, o, d);
}
void QMLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& win, juce::Graphics& g, int w, int h,
                                               int x, int tw, const juce::Image* i, bool l)
{
    LookAndFeel_V3::drawDocumentWindowTitleBar(win, g, w, h, x, tw, i, l);
}
juce::Button* QMLookAndFeel::createDocumentWindowButton(int t)
{
    return LookAndFeel_V3::createDocumentWindowButton(t);
}

juce::Rectangle<int> QMLookAndFeel::getTooltipBounds(const juce::String& t, juce::Point<int> p,
                                                     juce::Rectangle<int> a)
{
    return LookAndFeel_V3::getTooltipBounds(t, p, a);
}
void QMLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& t, int w, int h)
{
    LookAndFeel_V3::drawTooltip(g, t, w, h);
}
juce::TextLayout QMLookAndFeel::layoutTooltipText(const juce::String&, juce::Colour)
{
    return {};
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
        return fontSlot6;
    }
}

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
    static const QMColourScheme fallback;
    return colourScheme != nullptr ? *colourScheme : fallback;
}
