#include "editor/ZeziAudioProcessorEditor.h"

#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"

namespace
{
constexpr juce::uint32 backgroundColour = 0xff222222;
}

ZeziAudioProcessorEditor::ZeziAudioProcessorEditor(QMPluginProcessor& p) : processor(p)
{
    setSize(defaultWidth, defaultHeight);
    if (auto* row = processor.modulationManager.get())
    {
        addAndMakeVisible(*row);
        row->toFront(false);
        row->setBounds(getLocalBounds());
    }
    startTimer(refreshMilliseconds);
}

ZeziAudioProcessorEditor::~ZeziAudioProcessorEditor()
{
    stopTimer();
    // The processor owns the row and outlives its editors.
    if (auto* row = processor.modulationManager.get())
        removeChildComponent(row);
}

void ZeziAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void ZeziAudioProcessorEditor::resized()
{
    if (auto* row = processor.modulationManager.get(); row != nullptr && row->getParentComponent() == this)
        row->setBounds(getLocalBounds());
}

void ZeziAudioProcessorEditor::visibilityChanged()
{
    layOutRowIfShowing();
}

void ZeziAudioProcessorEditor::parentHierarchyChanged()
{
    layOutRowIfShowing();
}

void ZeziAudioProcessorEditor::layOutRowIfShowing()
{
    auto* row = processor.modulationManager.get();
    if (row != nullptr && row->getParentComponent() == this && isShowing())
        row->updateLayout(false);
}

void ZeziAudioProcessorEditor::timerCallback()
{
    if (auto* row = processor.modulationManager.get(); row != nullptr && row->getParentComponent() == this)
        row->refreshControls();
}
