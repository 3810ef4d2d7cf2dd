#pragma once

#include "gui/controls/QMParamControl.h"

// A label showing its parameter's value in the parameter's unit; typed text sets the value.
class QMParameterLabel : public juce::Label, public QMParamControl
{
public:
    // The length passed to the parameter's value text.
    static constexpr int valueTextLength = 3;
    // The open text editor's share of the label's height, centred.
    static constexpr float editorScale = 0.75f;
    // The editor's font shrinks until the value it opens with fits its width, less this margin.
    static constexpr float editorTextMargin = 4.0f;

    explicit QMParameterLabel(const juce::String& name = {}, const juce::String& text = {});
    ~QMParameterLabel() override;

    // The editor's periodic refresh: the value text, unless the user is typing.
    void refreshFromParameter();

    // Whether a typed text starts with a finite number; words, "nan" and "inf" never set a value.
    static bool isNumberText(const juce::String& text);

    void paintOverChildren(juce::Graphics& g) override;
    void textWasEdited() override;
    void editorShown(juce::TextEditor* editor) override;
    void editorAboutToBeHidden(juce::TextEditor* editor) override;

    juce::Rectangle<int> savedBounds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMParameterLabel)
};
