#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ModulationManager;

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

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    ModulationManager* manager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationViewport)
};
