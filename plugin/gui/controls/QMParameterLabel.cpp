#include "gui/controls/QMParameterLabel.h"

#include "gui/controls/QMFittedFont.h"
#include "processor/parameters/QMParameter.h"

#include <cmath>

namespace
{
// The open editor is never shorter than the main panel's (three quarters of its 24-pixel labels): a
// shorter label's editor grows, within its parent, so a typed value reads at the panel's size.
constexpr int readableEditorHeight = 18;
} // namespace

QMParameterLabel::QMParameterLabel(const juce::String& name, const juce::String& text)
    : juce::Label(name, text), QMParamControl(this)
{
    setWantsKeyboardFocus(false);
}

QMParameterLabel::~QMParameterLabel() = default;

void QMParameterLabel::refreshFromParameter()
{
    if (parameter == nullptr || isBeingEdited())
        return;
    const auto t = parameter->getCurrentValueText(valueTextLength);
    if (t != getText())
        setText(t, juce::dontSendNotification);
}

bool QMParameterLabel::isNumberText(const juce::String& text)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    if (!juce::CharacterFunctions::isDigit(*p))
        return false;
    return std::isfinite(t.getDoubleValue());
}

void QMParameterLabel::paintOverChildren(juce::Graphics& g)
{
    paintHighlight(g);
}

void QMParameterLabel::textWasEdited()
{
    if (parameter == nullptr || !isNumberText(getText()))
        return;
    const float v = parameter->getValueForText(getText());
    // A text the parameter cannot read gives back its current, possibly modulated, reading: storing that
    // would bake the modulation into the value.
    const bool isCurrentReading =
        v == parameter->getModulatedNormalisedValue(false) && v != parameter->getValue();
    if (v >= 0.0f && v <= 1.0f && !isCurrentReading)
        parameter->setValueAndNotify(v);
}

void QMParameterLabel::editorShown(juce::TextEditor* editor)
{
    savedBounds = getBounds();
    const auto y = (float)savedBounds.getY(), h = (float)savedBounds.getHeight();
    const float margin = (1.0f - editorScale) * 0.5f;
    // Three quarters of the height, centred, but the full width: a value as wide as "20.0kHz" shows whole
    // while it is typed over.
    auto area = juce::Rectangle<int>(savedBounds.getX(), (int)(y + h * margin), savedBounds.getWidth(),
                                     (int)(h * editorScale));
    if (area.getHeight() < readableEditorHeight)
    {
        area = area.withSizeKeepingCentre(area.getWidth(), readableEditorHeight);
        if (auto* parent = getParentComponent())
            area.setY(juce::jlimit(0, juce::jmax(0, parent->getHeight() - area.getHeight()), area.getY()));
    }
    setBounds(area);
    if (editor == nullptr)
        return;
    editor->setJustification(juce::Justification::centred);
    editor->setIndents(0, 0);
    editor->setBorder({});
    auto font = QMFittedFont::fitting(getLookAndFeel().getLabelFont(*this), getText(),
                                      (float)editor->getWidth() - editorTextMargin);
    font.setHeight(juce::jmin(font.getHeight(), (float)editor->getHeight()));
    editor->applyFontToAllText(font);
}

void QMParameterLabel::editorAboutToBeHidden(juce::TextEditor*)
{
    setBounds(savedBounds);
}
