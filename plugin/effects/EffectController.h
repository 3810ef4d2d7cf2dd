#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class Effect;
class EffectRow;
class EffectComponent;
class QMLookAndFeel;

// A frame's header bar and its effect factory: shows the current effect, its power, previous, next and
// menu buttons and title, switches the frame to another type, and restores the effect from XML. The
// effect belongs to the row; the controller only points to it.
class EffectController : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int iconSize = 28;
    static constexpr int buttonSize = 14;
    static constexpr int buttonY = 8;
    static constexpr int powerX = 6;
    static constexpr int buttonGap = 3;
    static constexpr int menuRightMargin = 6;
    static constexpr int titleHeight = 25;
    static constexpr int titleInset = 3;
    static constexpr float titleFontSize = 24.0f;
    static constexpr float minimisedTitleFontSize = 14.0f;
    static constexpr int minimumWidth = 200;
    static constexpr int pinBottomOffset = 16;
    static constexpr juce::uint32 initialIconColour = 0xff000000;

    EffectController(EffectRow& row, EffectComponent& frame, int type, bool enabled);
    ~EffectController() override;

    // Built switched on, or switched off (kept while off) without a fade.
    Effect* createEffect(int type, bool enabled = true);
    // The type number of an id; unknown or empty ids give the Pitch Delay.
    static int effectTypeFromId(const juce::String& id);
    void replaceEffect(int type, juce::XmlElement* xml, bool enabled = true);
    void changeEffectType(int type);
    // The same effect again, at the frame's position in the processing order, with its switch kept.
    void recreateEffect();
    // Replaces the effect with the saved type, then reads the saved element into it.
    void restoreFromXml(juce::XmlElement& element);
    // Reads a saved element into the effect as it is (of the saved type already).
    void readFromXml(juce::XmlElement& element);
    void buildEffectMenu();
    void handleMenuResult(int itemId);
    void updateLayout();
    void rebuildButtonImages();
    void refreshIconColour();
    void refreshTitle();
    juce::Colour getCategoryColour() const;
    void applyColours();
    // The type before or after this one: below 1 wraps to 44, above 44 to 1.
    static int previousType(int type);
    static int nextType(int type);

    Effect* getEffect() const noexcept { return effect; }
    int getType() const noexcept { return type; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::ImageButton& getPowerButton() noexcept { return powerButton; }
    juce::ImageButton& getMenuButton() noexcept { return menuButton; }
    juce::ImageButton& getPreviousButton() noexcept { return previousButton; }
    juce::ImageButton& getNextButton() noexcept { return nextButton; }
    juce::PopupMenu& getEffectMenu() noexcept { return effectMenu; }

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics&) override {}

private:
    void showEffectPins();

    int type = 0;
    juce::PopupMenu effectMenu;
    EffectRow& row;
    EffectComponent& frame;
    juce::Image powerImage, menuImage, previousImage, nextImage;
    juce::Colour iconColour{initialIconColour};
    Effect* effect = nullptr;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    juce::ImageButton titleButton, powerButton, menuButton, previousButton, nextButton;
    juce::Label titleLabel{"Test", "Test"};

    JUCE_DECLARE_WEAK_REFERENCEABLE(EffectController)
    JUCE_DECLARE_NON_COPYABLE(EffectController)
};
