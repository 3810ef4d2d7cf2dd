#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QMPluginProcessor;

// The synthesizer's main editor component, made once and kept by the processor. The panels come with
// the editor; until then it is an empty panel of the default size.
class ZeziAudioProcessorEditor : public juce::Component
{
public:
    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 800;

    explicit ZeziAudioProcessorEditor(QMPluginProcessor& processor);
    void paint(juce::Graphics& g) override;

private:
    QMPluginProcessor& processor;
};
