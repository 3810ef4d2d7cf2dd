#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QMPluginProcessor;

// The synthesizer's main editor component, made once and kept by the processor. Until the main panel
// exists it shows the processor's modulation row over its whole area and refreshes it every 50 ms.
class ZeziAudioProcessorEditor : public juce::Component, private juce::Timer
{
public:
    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 800;
    static constexpr int refreshMilliseconds = 50;

    explicit ZeziAudioProcessorEditor(QMPluginProcessor& processor);
    ~ZeziAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void timerCallback() override;
    void layOutRowIfShowing();
    void writeTreeReportIfAsked();

    QMPluginProcessor& processor;
    juce::File treeReportFile;
    juce::String lastTreeReport;
};
