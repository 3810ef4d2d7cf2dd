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
// centred on the background. At the host's own scale (a DAW's interface scale) the window, so scaled,
// stays within the work area of its display, and so does the least size it asks for.
class QMPluginEditorWindow : public juce::AudioProcessorEditor
{
public:
    static constexpr int initialSize = 100;
    static constexpr double minimumHeightShare = 0.5;
    // A window that must shrink to fit its display takes this share of the work area each way, leaving the
    // host room for its own frame and controls around it.
    static constexpr double shrunkAreaShare = 0.9;

    QMPluginEditorWindow(QMPluginProcessor& processor, QMPluginEditor* panel);
    ~QMPluginEditorWindow() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void setControlHighlight(ParameterControlHighlightInfo info) override;
    int getControlParameterIndex(juce::Component& component) override;
    // The host's scale for the window: the window keeps to its display at that scale.
    void setScaleFactor(float newScale) override;

    void applyAspectRatio();
    void updateResizeLimits();
    void resetToDesignSize();

    // The size the window opens at, by the rules of host, stored size and default size, brought within
    // the display (fitToDisplay), so that the host is never asked for more than the display.
    juce::Point<int> chooseOpeningSize() const;
    // A size as the window takes it at the host's scale: at least the least size, and a size that, scaled,
    // is larger than the display's work area shrunk by one factor both ways to fit within
    // shrunkAreaShare of that area, its proportion kept.
    juce::Point<int> fitToDisplay(juce::Point<int> size) const;
    // The work area of the display the window shows on (the main display before it shows), in the
    // window's own units (the host's scale taken out); empty when there is no display.
    juce::Rectangle<int> displayArea() const;
    // The main display's user area; empty when there is no display.
    static juce::Rectangle<int> mainDisplayArea();
    // A size within the window's limits: at least half the design's each way (for a design of a positive
    // size) and at most the main display's user area (without a display, no more than the bound given).
    static juce::Point<int> limitSize(juce::Point<int> size, juce::Point<int> design, int bound);

    QMPluginEditor* getPanel() const noexcept { return panel; }
    juce::Component* getEditorComponent() const noexcept;
    double getScale() const noexcept { return scale; }
    double getHostScale() const noexcept { return hostScale; }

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
    // The least size: half the design's each way, but never more than the display holds.
    juce::Point<int> minimumSize(juce::Rectangle<int> area) const;

    QMPluginEditor* panel;
    QMPluginProcessor& processor;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    Constrainer constrainer;
    int storedWidth = initialSize, storedHeight = initialSize;
    double scale = 1.0;
    double hostScale = 1.0;
    bool insideResized = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPluginEditorWindow)
};
