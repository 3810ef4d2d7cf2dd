#pragma once

#include "gui/QMLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QMPluginProcessor;
class QMPluginEditor;

// The window the host owns. It borrows the processor's panel, scales it so the panel's design height
// fills the window height (extra width widens the panel in its own units), keeps the host's resize
// limits and writes every size into the processor, and gives the panel back when it closes.
class QMPluginEditorWindow : public juce::AudioProcessorEditor
{
public:
    static constexpr int initialSize = 100;
    static constexpr double minimumHeightShare = 0.5;

    QMPluginEditorWindow(QMPluginProcessor& processor, QMPluginEditor* panel);
    ~QMPluginEditorWindow() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void setControlHighlight(ParameterControlHighlightInfo info) override;
    int getControlParameterIndex(juce::Component& component) override;

    void applyAspectRatio();
    void updateResizeLimits();
    void resetToDesignSize();

    // The size the window opens at, by the rules of host, stored size and default size.
    juce::Point<int> chooseOpeningSize() const;
    // The main display's user area; empty when there is no display.
    static juce::Rectangle<int> mainDisplayArea();

    QMPluginEditor* getPanel() const noexcept { return panel; }
    juce::Component* getEditorComponent() const noexcept;
    double getScale() const noexcept { return scale; }

private:
    // Scale and panel width for the window's height and width; false without a positive scale.
    bool scalePanel();

    QMPluginEditor* panel;
    QMPluginProcessor& processor;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    int storedWidth = initialSize, storedHeight = initialSize;
    double scale = 1.0;
    bool insideResized = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPluginEditorWindow)
};
