#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QMPluginProcessor;
class EffectRow;

// The synthesizer's main editor component, made once and kept by the processor. Until the main panel
// exists it shows the processor's modulation row over its whole area and the effect row in the band the
// main panel will keep for it, and refreshes both every 50 ms. The modulation row stays in front and lets
// clicks outside its own children through to the effect row.
class ZeziAudioProcessorEditor : public juce::Component, private juce::Timer
{
public:
    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 800;
    static constexpr int refreshMilliseconds = 50;
    static constexpr int effectRowY = 340;
    static constexpr int effectRowHeight = 170;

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
    EffectRow* shownEffectRow() const;

    QMPluginProcessor& processor;
    juce::File treeReportFile;
    juce::String lastTreeReport;
};
