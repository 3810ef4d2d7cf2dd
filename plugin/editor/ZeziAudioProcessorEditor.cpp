#include "editor/ZeziAudioProcessorEditor.h"

#include "editor/ComponentTreeReport.h"

#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"
#include "processor/options/QMOption.h"

namespace
{
constexpr juce::uint32 backgroundColour = 0xff222222;
}

ZeziAudioProcessorEditor::ZeziAudioProcessorEditor(QMPluginProcessor& p)
    : processor(p), treeReportFile(ComponentTreeReport::requestedFile())
{
    setSize(defaultWidth, defaultHeight);
    // The skin the user chose ("DarkMode", dark unless switched off).
    const auto* darkMode = processor.findOption("DarkMode");
    processor.colourScheme.setDarkMode(darkMode == nullptr || darkMode->getValue() != 0.0f);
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
    writeTreeReportIfAsked();
}

void ZeziAudioProcessorEditor::writeTreeReportIfAsked()
{
    // Written whenever the shown tree changes, for a host that sees the editor only as a foreign window.
    if (treeReportFile == juce::File() || !isShowing())
        return;
    const auto report = ComponentTreeReport::describe(*this)->toString();
    if (report == lastTreeReport)
        return;
    if (treeReportFile.replaceWithText(report))
        lastTreeReport = report;
}
