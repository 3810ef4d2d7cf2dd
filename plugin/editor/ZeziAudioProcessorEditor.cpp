#include "editor/ZeziAudioProcessorEditor.h"

#include "editor/ComponentTreeReport.h"
#include "editor/QMLogo.h"
#include "editor/QMOVToolbar.h"
#include "editor/QMPresetBrowser.h"
#include "editor/QMPresetMenu.h"

#include "effects/EffectRow.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/QMPluginProcessor.h"
#include "processor/options/QMOption.h"

namespace
{
constexpr juce::uint32 backgroundColour = 0xff222222;
}

ZeziAudioProcessorEditor::ZeziAudioProcessorEditor(QMPluginProcessor& p)
    : QMPluginEditor(p), treeReportFile(ComponentTreeReport::requestedFile())
{
    setSize(defaultWidth, defaultHeight);
    presetBar = std::make_unique<QMPresetMenu>(p, *this);
    addAndMakeVisible(*presetBar);
    logo = std::make_unique<QMLogo>();
    addAndMakeVisible(*logo);
    if (!processor.getEffectRows().empty())
        if (auto* effects = processor.getEffectRows().front())
        {
            addAndMakeVisible(*effects);
            effects->setBounds(0, effectRowY, getWidth(), effectRowHeight);
        }
    if (p.presetManager != nullptr)
    {
        presetBrowser = std::make_unique<QMPresetBrowser>(p, *presetBar, *p.presetManager);
        presetBrowser->setBounds(browserX, browserY, browserWidth, browserHeight);
        addChildComponent(*presetBrowser);
    }

    initialise();
    applySkin();
    setSize(defaultWidth, defaultHeight);
    setupLayout();
    resized();
    if (auto* row = processor.modulationManager.get())
        row->toFront(false);
}

ZeziAudioProcessorEditor::~ZeziAudioProcessorEditor()
{
    stopTimer();
    // The processor owns the effect row and outlives its editors.
    if (auto* effects = shownEffectRow())
        removeChildComponent(effects);
    presetBar.reset();
    logo.reset();
}

EffectRow* ZeziAudioProcessorEditor::shownEffectRow() const
{
    const auto rows = processor.getEffectRows();
    auto* row = rows.empty() ? nullptr : rows.front();
    return row != nullptr && row->getParentComponent() == this ? row : nullptr;
}

QMPresetBrowser* ZeziAudioProcessorEditor::getBrowser() const noexcept
{
    return dynamic_cast<QMPresetBrowser*>(presetBrowser.get());
}

void ZeziAudioProcessorEditor::setPresetBrowserShown(bool shown)
{
    auto* browser = getBrowser();
    if (browser == nullptr)
        return;
    tooltipWindow->suppressed = shown;
    browser->setVisible(shown);
    if (shown)
        browser->toFront(false);
}

void ZeziAudioProcessorEditor::applySkin()
{
    // The skin the user chose ("DarkMode", dark unless switched off).
    const auto* darkMode = processor.findOption("DarkMode");
    colourScheme.setDarkMode(darkMode == nullptr || darkMode->getValue() != 0.0f);
    if (colourScheme.text != appliedText)
    {
        appliedText = colourScheme.text;
        applyColourScheme();
        updateModulationColours();
    }
}

void ZeziAudioProcessorEditor::applyColourScheme()
{
    QMPluginEditor::applyColourScheme();
    if (presetBar != nullptr)
        presetBar->applyColourScheme();
    if (logo != nullptr)
        logo->setLogoColour(colourScheme.text);
    repaint();
}

void ZeziAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void ZeziAudioProcessorEditor::resized()
{
    const int width = getWidth();
    if (presetBar != nullptr)
        presetBar->setBounds(presetBarX, presetBarY, juce::jmax(0, width - presetBarWidthLess),
                             presetBarHeight);
    if (logo != nullptr)
        logo->setBounds(width - logoFromRight, logoY, logoWidth, logoHeight);
    if (auto* row = processor.modulationManager.get(); row != nullptr && row->getParentComponent() == this)
        row->setBounds(getLocalBounds());
    if (auto* effects = shownEffectRow())
        effects->setBounds(0, effectRowY, getWidth(), effectRowHeight);
    layoutToolbar();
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

void ZeziAudioProcessorEditor::windowClosed()
{
    QMPluginEditor::windowClosed();
    if (logo != nullptr)
        logo->hideCredits();
}

void ZeziAudioProcessorEditor::timerCallback()
{
    refreshAllControls();
    applyTooltipOption();
    // No tips while the browser is open.
    if (presetBrowser != nullptr)
        tooltipWindow->suppressed = presetBrowser->isVisible();
    applySkin();
    if (presetBar != nullptr)
        presetBar->updatePresetName();
    if (auto* effects = shownEffectRow())
        effects->refreshAllControls();
    writeTreeReportIfAsked();
}

void ZeziAudioProcessorEditor::writeTreeReportIfAsked()
{
    // Written whenever the shown tree changes, for a host that sees the editor only as a foreign window.
    if (treeReportFile == juce::File() || !isShowing())
        return;
    auto tree = ComponentTreeReport::describe(*this);
    // The host sees the window only: the panel's scale tells it how the design units map to it.
    tree->setAttribute("scale", static_cast<double>(getTransform().mat00));
    const auto report = tree->toString();
    if (report == lastTreeReport)
        return;
    if (treeReportFile.replaceWithText(report))
        lastTreeReport = report;
}
