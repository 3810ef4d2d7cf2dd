#include "editor/ZeziAudioProcessorEditor.h"

ZeziAudioProcessorEditor::ZeziAudioProcessorEditor(QMPluginProcessor& p) : processor(p)
{
    setSize(defaultWidth, defaultHeight);
}

void ZeziAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF222222));
}
