#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ModulationManager;
struct QMColourScheme;

// The sideways-scrolling window of a row of frames. Both rows report their scrolling to the modulation row,
// which moves the cables with the frames.
class ModulationViewport : public juce::Viewport
{
public:
    static constexpr int scrollBarThickness = 8;
    // A wheel turn counts as vertical (and goes to the parent) while its vertical part is more than a tenth
    // of its horizontal part.
    static constexpr float verticalDominance = 10.0f;

    // Shows `content` without owning it.
    ModulationViewport(ModulationManager* manager, juce::Component* content);
    ~ModulationViewport() override;

    // The scroll bars in the scheme's inactive grey, readable on either skin's background.
    void applyColourScheme(const QMColourScheme& scheme);
    // Whether the centre of a component inside a row's viewport lies in the part of the row that shows;
    // true for a component in no viewport.
    static bool isCentreInView(const juce::Component& c);

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    ModulationManager* manager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationViewport)
};
