#pragma once

#include "gui/QMLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QMPluginProcessor;
class QMPluginEditor;

// The window the host owns. It borrows the processor's panel, scales it so the panel's design height
// fills the window height (extra width widens the panel in its own units), keeps the host's resize
// limits and writes every size into the processor, and gives the panel back when it closes. A window
// narrower than the design's proportion (a host may set any size) fits the panel to its width instead,
// centred on the background.
class QMPluginEditorWindow : public juce::AudioProcessorEditor
{
public:
    static constexpr int initialSize = 100;
    static constexpr double minimumHeightShare = 0.5;

    QMPluginEditorWindow(QMPluginProcessor& processor, QMPluginEditor* panel);
    ~QMPluginEditorWindow() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void setControlHighlight(ParameterControlHighlightInfo info) override;
    int getControlParameterIndex(juce::Component& component) override;

    void applyAspectRatio();
    void updateResizeLimits();
    void resetToDesignSize();

    // The size the window opens at, by the rules of host, stored size and default size, within the
    // window's limits (limitSize), so that the host is never asked for more than the display.
    juce::Point<int> chooseOpeningSize() const;
    // The main display's user area; empty when there is no display.
    static juce::Rectangle<int> mainDisplayArea();
    // A size within the window's limits: at least half the design's each way (for a design of a positive
    // size) and at most the main display's user area (without a display, no more than the bound given).
    static juce::Point<int> limitSize(juce::Point<int> size, juce::Point<int> design, int bound);

    QMPluginEditor* getPanel() const noexcept { return panel; }
    juce::Component* getEditorComponent() const noexcept;
    double getScale() const noexcept { return scale; }

private:
    // The size limits, and for the user's own corner drags the design's proportion as the least width
    // at a height. A host that sets the size directly is not held to the proportion.
    struct Constrainer : juce::ComponentBoundsConstrainer
    {
        const QMPluginEditor* panel = nullptr;
        void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                         const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                         bool stretchingBottom, bool stretchingRight) override;
    };

    // Scale and panel width for the window's height and width; false without a positive scale.
    bool scalePanel();

    QMPluginEditor* panel;
    QMPluginProcessor& processor;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    Constrainer constrainer;
    int storedWidth = initialSize, storedHeight = initialSize;
    double scale = 1.0;
    bool insideResized = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPluginEditorWindow)
};
