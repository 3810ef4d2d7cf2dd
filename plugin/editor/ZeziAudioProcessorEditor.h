#pragma once

#include "editor/QMPluginEditor.h"

#include <memory>

class QMPluginProcessor;
class QMPresetMenu;
class QMLogo;
class QMPresetBrowser;
class EffectRow;

// The synthesizer's main panel, made once and kept by the processor. It carries the toolbar, the preset
// bar, the logo and the hidden preset browser, and shows the processor's modulation row over its whole
// area, refreshed with the controls every 50 ms while a window shows the panel.
class ZeziAudioProcessorEditor : public QMPluginEditor
{
public:
    static constexpr int defaultWidth = 1052;
    static constexpr int defaultHeight = 710;
    static constexpr int presetBarX = 152, presetBarY = 9, presetBarHeight = 32, presetBarWidthLess = 364;
    static constexpr int logoFromRight = 195, logoY = 10, logoWidth = 190, logoHeight = 36;
    static constexpr int browserX = 80, browserY = 56, browserWidth = 900, browserHeight = 420;
    // The band the main panel will keep for the effect row, under the modulation row's overlay.
    static constexpr int effectRowY = 340;
    static constexpr int effectRowHeight = 170;

    explicit ZeziAudioProcessorEditor(QMPluginProcessor& processor);
    ~ZeziAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void applyColourScheme() override;
    void windowClosed() override;

    QMPresetMenu* getPresetBar() const noexcept { return presetBar.get(); }
    QMLogo* getLogo() const noexcept { return logo.get(); }
    QMPresetBrowser* getBrowser() const noexcept;
    // What the global settings' "PRESETS" toggle does: shows the browser in front with fresh rows, or hides
    // it.
    void setPresetBrowserShown(bool shown);

    void timerCallback() override;

private:
    void applySkin();
    void layOutRowIfShowing();
    void writeTreeReportIfAsked();
    EffectRow* shownEffectRow() const;

    std::unique_ptr<QMPresetMenu> presetBar;
    std::unique_ptr<QMLogo> logo;
    juce::File treeReportFile;
    juce::String lastTreeReport;
    juce::Colour appliedText;
};
