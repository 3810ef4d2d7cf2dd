/*
 * Declares the look-and-feel object whose fonts, height scales and colour scheme link are shared
 * by its drawing overrides. An owner links colourScheme and then calls applyColourScheme, which
 * copies the scheme into JUCE's own colour table. Code that reads scheme() directly follows the
 * record without that call. JUCE calls the overrides while it lays out and paints controls, so the
 * shared state belongs to the message thread.
 */
#pragma once

#include "processor/QMColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing style of every control of the editor: colours from the processor's colour record, text from
// six font slots filled with the embedded typefaces.
class QMLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // The object can draw at once: default colours and embedded fonts are in place before a scheme
    // is linked.
    QMLookAndFeel();
    // Components refer to their look and feel without owning it, so a component using this one
    // must be given another, or nullptr, before this object is destroyed.
    ~QMLookAndFeel() override;

    // Message-thread fields written by the owners.
    bool tooltipsShown = false;
    // Removes only the square at the left end of a toggle button; the outer frame is still drawn.
    bool hideToggleSquare = false;
    // Not owned: the destructor does not delete it, so the record must stay alive while it is
    // linked. Null selects the fallback record.
    QMColourScheme* colourScheme = nullptr;

    // heightScale multiplies the height that a font getter works out, so 1 leaves that height as
    // it is.
    void setTypeface1(juce::Font font, float heightScale);
    void setTypeface2(juce::Font font, float heightScale);
    void setTypeface3(juce::Font font, float heightScale);
    void setTypeface4(juce::Font font, float heightScale);
    // Six slots share four scales: this call and the next store their font in their own slot but
    // overwrite scales 1 and 3.
    void setTypeface5(juce::Font font, float heightScale);
    void setTypeface6(juce::Font font, float heightScale);

    void applyColourScheme();
    // This does not fully undo applyColourScheme: the label colours and the text colours of popup
    // menus, combo boxes and text editors stay as the scheme set them.
    void setDefaultColours();

    // --- juce::LookAndFeel
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // --- buttons
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    // Fills the given rectangle with a state colour instead of drawing a tick. drawToggleButton
    // passes the whole button area, so the fill lies behind the button's text.
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;
    void drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button,
                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // The common fill-and-outline step of text buttons.
    void drawButtonShape(juce::Graphics& g, const juce::Path& path, bool toggled);

    // --- popup menus
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options& options) override;

    // --- combo boxes
    void drawComboBox(juce::Graphics& g, int width, int height, bool isMouseButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    // --- labels
    juce::Font getLabelFont(juce::Label& label) override;

    // --- sliders
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos,
                                    const juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    // The dial's radius in a rotary slider's area, and the pixels the dial and its modulation ring reach.
    static int rotaryRadius(int width, int height) { return juce::jmin(width / 2, height / 2) - 2; }
    // For a 60 by 40 area the radius above is min(30, 20) - 2 = 18. A side shorter than 4 pixels
    // makes it negative.
    static juce::Rectangle<int> rotaryDialArea(juce::Rectangle<int> sliderArea);

    // --- windows
    void drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    // The document window takes ownership of the returned button.
    juce::Button* createDocumentWindowButton(int buttonType) override;
    // A table's column title and its sort arrow, both in the header's text colour.
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                               const juce::String& columnName, int columnId, int width, int height,
                               bool isMouseOver, bool isMouseDown, int columnFlags) override;

    // --- tooltips
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;
    juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour);

    // Read-only views for tests and subclasses.
    const juce::Font& getFontSlot(int slot) const;
    float getHeightScale(int index) const; // index 1..4

protected:
    // Toggle drawing resizes slots 3 and 6 in place, so do not rely on a slot's stored height. The
    // font getters copy a slot and set the height they need on the copy.
    juce::Font fontSlot1, fontSlot2, fontSlot3, fontSlot4, fontSlot5, fontSlot6;
    // Scale 1 serves slots 1 and 5, scale 3 serves slots 3 and 6, and scales 2 and 4 belong to the
    // slots of the same number.
    float heightScale1 = 1.0f, heightScale2 = 1.0f, heightScale3 = 1.0f, heightScale4 = 1.0f;

    // The scheme colour, or a fallback while no scheme is linked.
    const QMColourScheme& scheme() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMLookAndFeel)
};
