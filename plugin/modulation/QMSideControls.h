#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationManager;
class EffectRowActions;
struct QMColourScheme;

// The narrow strip at the left end of a row: the row's name, a button that disables every member, a
// button that hides the cables (modulation row) or collapses every effect (effect row), on effect rows an
// invisible expand area, and the row menu on a right click on the name (the expand area on effect rows).
class QMSideControls : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int stripWidth = 48;
    static constexpr int normalHeight = 128;
    static constexpr int compactHeight = 54;
    static constexpr int imageSize = 84;
    static constexpr float imageCentre = 42.0f;
    static constexpr int normalDot = 32;
    static constexpr int compactDot = 54;
    static constexpr int labelY = 2;
    static constexpr int labelHeight = 24;
    static constexpr float labelFontHeight = 24.0f;
    static constexpr int disableY = 32;
    static constexpr int collapseY = 80;
    static constexpr int compactButtonY = 30;
    static constexpr int compactRuleY = 27;
    static constexpr int expandHeight = 32;
    static constexpr float cornerSize = 5.0f;
    static constexpr juce::uint32 labelGrey = 0xff808080;
    static constexpr int maxEffects = 16;

    enum MenuItem
    {
        randomizeItem = 1,
        shuffleItem = 2,
        clearItem = 3,
        cutItem = 4,
        copyItem = 5,
        pasteItem = 6,
        lockItem = 7,
        unlockItem = 8,
        defaultsItem = 9
    };

    // No effect row: the modulation row's strip.
    QMSideControls(ModulationManager& manager, EffectRowActions* effectRow);
    ~QMSideControls() override;

    void setCompact(bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }
    void updateButtonImages();
    // The row menu as the right click shows it.
    juce::PopupMenu buildMenu();
    void handleMenuResult(int itemId);

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::Label& getLabel() noexcept { return label; }
    juce::ImageButton& getDisableButton() noexcept { return disableButton; }
    juce::ImageButton& getCollapseButton() noexcept { return collapseButton; }
    juce::ImageButton* getExpandButton() const noexcept { return expandButton.get(); }
    const juce::Image& getDotImage() const noexcept { return dotImage; }
    const juce::Image& getIconImage() const noexcept { return iconImage; }

private:
    const QMColourScheme* scheme() const;
    void clearRow();

    juce::Label label;
    juce::Image dotImage;
    juce::Image iconImage;
    juce::ImageButton disableButton;
    juce::ImageButton collapseButton;
    std::unique_ptr<juce::Drawable> icon;
    ModulationManager& manager;
    std::unique_ptr<juce::ImageButton> expandButton;
    EffectRowActions* effectRow = nullptr;
    bool compact = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(QMSideControls)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMSideControls)
};
