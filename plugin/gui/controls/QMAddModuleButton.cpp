/*
 * Draws a rounded outline and a centred label in colours kept under two slider colour ids, which
 * applyColourScheme sets and paintButton reads back, with fixed defaults while they are unset. It
 * also records whether the right button made the last click.
 */
#include "gui/controls/QMAddModuleButton.h"

#include "processor/QMColourScheme.h"

QMAddModuleButton::QMAddModuleButton(const juce::String& name)
    : juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground)
{
}

QMAddModuleButton::~QMAddModuleButton() = default;

void QMAddModuleButton::applyColourScheme(const QMColourScheme& scheme)
{
    const auto contrast = scheme.foregroundColour();
    setColour(juce::Slider::rotarySliderFillColourId,
              contrast == juce::Colours::black ? juce::Colour(lightSkinOutlineColour) : scheme.inactive);
    setColour(juce::Slider::backgroundColourId, contrast);
}

void QMAddModuleButton::clicked(const juce::ModifierKeys& modifiers)
{
    // Stored before the base class call, and so before the click listeners run, which can then
    // read the flag for this very click.
    rightClicked = modifiers.isRightButtonDown();
    juce::DrawableButton::clicked(modifiers);
}

void QMAddModuleButton::paintButton(juce::Graphics& g, bool, bool)
{
    const auto outline = isColourSpecified(juce::Slider::rotarySliderFillColourId)
                             ? findColour(juce::Slider::rotarySliderFillColourId)
                             : juce::Colour(defaultOutlineColour);
    g.setColour(outline);
    g.drawRoundedRectangle(juce::Rectangle<float>(outlineInset, outlineInset, getWidth() - 2 * outlineInset,
                                                  getHeight() - 2 * outlineInset),
                           cornerSize, outlineThickness);

    const auto background = isColourSpecified(juce::Slider::backgroundColourId)
                                ? findColour(juce::Slider::backgroundColourId)
                                : juce::Colour(defaultBackgroundColour);
    // The background colour is not painted here; it only picks the text colour. Black has a red
    // component of 0 and gives the dark text, white has 255 and gives the outline's colour.
    g.setColour(background.getRed() <= darkTextUpToRed ? juce::Colour(darkTextColour) : outline);
    g.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), textHeight, juce::Font::plain)
                  .withTypefaceStyle("Bold"));
    g.drawText(getButtonText(),
               juce::Rectangle<int>(0, (int)(getHeight() * 0.5 - textBandHalfHeight), getWidth(),
                                    2 * textBandHalfHeight),
               juce::Justification::centred, true);
}
