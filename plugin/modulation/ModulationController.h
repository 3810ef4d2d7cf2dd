#pragma once

#include "modulation/Modulator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class ModulationManager;
class ModulationComponent;
class QMLookAndFeel;

// The title bar of a modulation frame and the owner of its modulator: the icon (also the mute button), the
// title, the arrows through the types and the menu of types, presets and commands. It makes the modulator
// from a type number and replaces it when the user picks another type.
class ModulationController : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    static constexpr int startWidth = 100;
    static constexpr int startHeight = 144;
    static constexpr int minimumWidth = 45;
    static constexpr int imageSize = 28;
    static constexpr int buttonX = 6;
    static constexpr int buttonY = 8;
    static constexpr int buttonGap = 3;
    static constexpr int menuButtonRightMargin = 6;
    static constexpr int titleHeight = 25;
    static constexpr float titleFontExpanded = 24.0f;
    static constexpr float titleFontMinimised = 14.0f;
    static constexpr int pinBottomMargin = 16;
    static constexpr juce::uint32 startIconColour = 0xff000000;

    // Menu item ids of the commands; type entries use their type number.
    enum MenuId
    {
        savePresetId = -1,
        savePresetAsId = -2,
        loadPresetId = -3,
        deletePresetId = -4,
        resetId = -5,
        randomizeId = -6,
        removeId = -7,
        duplicateId = -8,
        lockId = -9,
        unlockId = -10,
        firstPresetId = 25
    };

    ModulationController(ModulationManager& manager, ModulationComponent* frame, int type);
    ~ModulationController() override;

    // The factory: a new modulator of a type 1-24, a Sine LFO for any other number.
    std::unique_ptr<Modulator> createModulator(int type);
    void setModulatorType(int type, juce::XmlElement* element);
    void switchModulatorType(int type);
    // Puts a complete modulator in place, publishes it to the audio side and retires the old one.
    void adoptModulator(std::unique_ptr<Modulator> next);
    void restoreFromXml(juce::XmlElement& element);
    void writeToXml(juce::XmlElement& element);

    // The arrows' next and previous types: they cycle through the menu types 1-20 only.
    static int nextType(int type) { return type + 1 > lastMenuType ? 1 : type + 1; }
    static int previousType(int type) { return type - 1 <= 0 ? lastMenuType : type - 1; }

    Modulator* getModulator() const noexcept { return current.load(std::memory_order_acquire); }
    float getNextValue(QMVoiceRecord& input) { return getModulator()->getNextValue(input); }
    float getNextValueForVoice(QMVoiceRecord& input, int voice)
    {
        return getModulator()->getNextValueForVoice(input, voice);
    }
    int getCurrentType() const noexcept { return currentType; }
    // A saved boolean: true when its first non-blank character is 1, t, T, y or Y.
    static bool readBoolean(const juce::XmlElement& element, const char* attribute);

    void resetModulator() { modulator->resetToDefaults(); }
    void randomizeModulator() { modulator->randomize(); }
    void lockModulator() { modulator->setAllLocked(true); }
    void unlockModulator() { modulator->setAllLocked(false); }

    void applyColours();
    void refreshIconColour();
    void updateLayout();
    void updateTitle();
    void updateButtonImages();
    // The seven groups of modulator types, as submenus with the type numbers as ids.
    static void addTypeGroups(juce::PopupMenu& menu);
    void buildMenu();
    void handleMenuResult(int result);

    void paint(juce::Graphics&) override {}
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override { stopTimer(); }

    juce::PopupMenu& getMenu() noexcept { return menu; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::ImageButton& getMuteButton() noexcept { return *muteButton; }
    juce::ImageButton& getMenuButton() noexcept { return *menuButton; }
    juce::ImageButton& getPreviousButton() noexcept { return *previousButton; }
    juce::ImageButton& getNextButton() noexcept { return *nextButton; }
    juce::ImageButton& getCoverButton() noexcept { return *coverButton; }
    juce::Colour getIconColour() const noexcept { return iconColour; }

    bool dragging = false;

private:
    static constexpr int lastMenuType = 20;

    // The frame's side of a type switch and of the title bar; each falls back to the controller's own
    // parent (or does nothing) until the frame can take it.
    bool isFrameMinimised() const;
    void setFrameMinimised(bool minimised);
    void beforeModulatorReplaced();
    void afterOutputCountChanged(int newCount);
    void frameMuteChanged();
    // Takes the old modulator out of the panel and hands it to the row, which frees it once the audio side
    // has let go.
    void retire(std::unique_ptr<Modulator> old);
    bool isRowOwnedType() const;

    int currentType;
    juce::PopupMenu menu;
    ModulationManager& manager;
    ModulationComponent* frame = nullptr;
    juce::Image iconImage, menuImage, previousImage, nextImage;
    juce::Colour iconColour{startIconColour};
    std::unique_ptr<Modulator> modulator;
    // What the audio thread reads: published after the new modulator is complete.
    std::atomic<Modulator*> current{nullptr};
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::ImageButton> coverButton;
    std::unique_ptr<juce::ImageButton> muteButton;
    std::unique_ptr<juce::ImageButton> menuButton;
    std::unique_ptr<juce::ImageButton> previousButton;
    std::unique_ptr<juce::ImageButton> nextButton;
    std::unique_ptr<juce::Label> titleLabel;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ModulationController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationController)
};
