/*
 * Joins a toggling image button to the parameter binding: the highlight is painted over the image,
 * and each resize places the companion pin again through QMButton's shared placement.
 */
#include "gui/controls/QMSVGButton.h"

#include "gui/controls/QMButton.h"

QMSVGButton::QMSVGButton(const juce::String& name)
    : juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground), QMParamControl(this)
{
    setClickingTogglesState(true);
}

QMSVGButton::~QMSVGButton() = default;

void QMSVGButton::paintOverChildren(juce::Graphics& g)
{
    paintHighlight(g);
}

void QMSVGButton::resized()
{
    juce::DrawableButton::resized();
    QMButton::placeCompanion(*this, companion);
}
