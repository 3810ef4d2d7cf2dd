#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EffectRow;
class EffectController;
class Effect;

// One slot of the effect row: a rounded panel holding the controller, which shows the slot's effect.
// Dragged by its title, collapsed by a double click on it, with a short effect menu on a right click.
class EffectComponent : public juce::Component
{
public:
    static constexpr int startWidth = 100;
    static constexpr int height = 144;
    static constexpr int compactHeight = 70;
    static constexpr int pinStrip = 16;
    static constexpr float cornerRadius = 5.0f;
    static constexpr int headerLineY = 32;
    static constexpr int compactHeaderLineY = 27;
    static constexpr int minimisedWidth = 37;
    static constexpr int expandMovement = 5;
    static constexpr juce::uint32 switchedOffFill = 0xff555555;
    static constexpr juce::uint32 outlineColour = 0xff393939;
    // While a frame is dragged this near an end of the row's view, the row scrolls, at most this far a
    // step, a step every dragRepeatMilliseconds also while the pointer rests.
    static constexpr int autoScrollBorder = 40;
    static constexpr int autoScrollSpeed = 24;
    static constexpr int dragRepeatMilliseconds = 40;

    EffectComponent(EffectRow& row, int index, int type, bool enabled);
    ~EffectComponent() override;

    void writeToXml(juce::XmlElement& element);
    // Reads a saved frame into this frame, built as the saved effect type.
    void readFromXml(juce::XmlElement& element);
    void setFrameColour(juce::Colour colour);
    juce::Colour getFrameColour() const noexcept { return frameColour; }
    void setIndex(int i);
    int getIndex() const noexcept { return index; }
    void setMinimised(bool flag);
    bool isMinimised() const noexcept { return minimised; }
    void setRowMinimised(bool flag) noexcept { rowMinimised = flag; }
    bool isRowMinimised() const noexcept { return rowMinimised; }
    bool isDragging() const noexcept { return dragging; }
    void updateSize();
    EffectController& getController() const noexcept { return *controller; }
    Effect* getEffect() const;
    void handleMenuResult(int result);

    juce::ComponentAnimator animator;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    bool isOnTitle(const juce::MouseEvent& event) const;

    int index = 0;
    bool dragging = false;
    bool rowMinimised = false;
    EffectRow& row;
    std::unique_ptr<EffectController> controller;
    juce::Colour frameColour;
    juce::Point<int> dragStart;
    // Where the frame was grabbed, in its own coordinates.
    juce::Point<int> grabOffset;
    bool minimised = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(EffectComponent)
    JUCE_DECLARE_NON_COPYABLE(EffectComponent)
};
