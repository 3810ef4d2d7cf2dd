#include "editor/ZeziAudioProcessorEditor.h"

#include "editor/ComponentTreeReport.h"

#include "effects/EffectRow.h"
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
    if (!processor.getEffectRows().empty())
        if (auto* effects = processor.getEffectRows().front())
        {
            addAndMakeVisible(*effects);
            effects->setBounds(0, effectRowY, getWidth(), effectRowHeight);
        }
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
    if (auto* effects = shownEffectRow())
        removeChildComponent(effects);
}

EffectRow* ZeziAudioProcessorEditor::shownEffectRow() const
{
    const auto rows = processor.getEffectRows();
    auto* row = rows.empty() ? nullptr : rows.front();
    return row != nullptr && row->getParentComponent() == this ? row : nullptr;
}

void ZeziAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void ZeziAudioProcessorEditor::resized()
{
    if (auto* row = processor.modulationManager.get(); row != nullptr && row->getParentComponent() == this)
        row->setBounds(getLocalBounds());
    if (auto* effects = shownEffectRow())
        effects->setBounds(0, effectRowY, getWidth(), effectRowHeight);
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
    if (auto* effects = shownEffectRow(); effects != nullptr && isShowing())
        effects->updateLayout();
}

void ZeziAudioProcessorEditor::timerCallback()
{
    if (auto* row = processor.modulationManager.get(); row != nullptr && row->getParentComponent() == this)
        row->refreshControls();
    if (auto* effects = shownEffectRow())
        effects->refreshAllControls();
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
