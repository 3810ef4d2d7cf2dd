#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct QMColourScheme;

// The "+" button that adds an effect or modulator to a row; the row reads whether the right button clicked.
class QMAddModuleButton : public juce::DrawableButton
{
public:
    static constexpr juce::uint32 defaultOutlineColour = 0xffffffff;
    static constexpr juce::uint32 defaultBackgroundColour = 0xffff0000;
    // Backgrounds with a red component up to this get the dark text.
    static constexpr int darkTextUpToRed = 120;
    static constexpr juce::uint32 darkTextColour = 0xff4e4e4e;
    static constexpr float outlineInset = 2.0f;
    static constexpr float cornerSize = 5.0f;
    static constexpr float outlineThickness = 4.0f;
    static constexpr float textHeight = 18.0f;
    static constexpr int textBandHalfHeight = 20;
    // Outline (and "+") on a skin whose contrast colour is black: the dark frames' grey.
    static constexpr juce::uint32 lightSkinOutlineColour = 0xff222222;

    explicit QMAddModuleButton(const juce::String& name = {});
    ~QMAddModuleButton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

    // The rows' colouring: the background colour is the scheme's contrast colour; the outline is the dark
    // frames' grey on a light skin and the scheme's inactive grey on a dark one, so the button shows on the
    // panel's background in either skin.
    void applyColourScheme(const QMColourScheme& scheme);

    bool rightClicked = false;

protected:
    void clicked(const juce::ModifierKeys& modifiers) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMAddModuleButton)
};
