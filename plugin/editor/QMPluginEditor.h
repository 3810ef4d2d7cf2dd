#pragma once

#include "editor/QMTooltipWindow.h"
#include "gui/QMLookAndFeel.h"
#include "gui/QMSharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class QMPluginProcessor;
class QMPluginEditorWindow;
class QMOVToolbar;
class QMParameter;
class QMParamControl;
class QMSlider;
class QMParameterLabel;
class QMComboBox;
class QMButton;

// The framework's main panel base: binds controls to parameters by index, polls them every 50 ms, owns
// the look-and-feel, tooltip window and toolbar strip and records the design size the host window
// scales. The processor makes one panel and keeps it; each host window borrows it.
class QMPluginEditor : public juce::Component,
                       public QMSharedTimer,
                       public juce::Slider::Listener,
                       public juce::Button::Listener
{
public:
    static constexpr int refreshMilliseconds = 50;
    static constexpr int toolbarHeight = 24;
    static constexpr float normalisedTolerance = 0.001f;

    explicit QMPluginEditor(QMPluginProcessor& processor);
    ~QMPluginEditor() override;

    // --- the hooks, in the framework's order
    virtual void windowOpened();
    virtual void windowClosed();
    virtual void editorHook1() {}
    virtual void refreshAllControls();
    virtual void attachSliders() {}
    virtual void attachHook1() {}
    virtual void attachHook2() {}
    virtual void attachComboBoxes() {}
    virtual void attachButtons() {}
    virtual void setFonts() {}
    virtual void editorHook2() {}
    virtual float textToNormalisedValue(const juce::String& text);
    virtual void editorHook3() {}
    virtual bool editorHook4() { return false; }
    virtual void editorHook5() {}
    virtual void applyColourScheme();

    // --- construction steps the subclass calls
    void initialise();
    void setupLayout();

    // --- refresh parts
    void refreshSliders();
    void refreshButtons();
    void refreshComboBoxes();
    void refreshParameterLabels();
    void applyTooltipOption();
    void updateModulationColours();
    void clearPendingComboChanges();

    // --- host window support
    void layoutToolbar();
    void setDesignSize(int width, int height);
    void recordDesignSize();
    void updateAspectRatio();
    void setControlHighlight(const juce::AudioProcessorEditor::ParameterControlHighlightInfo& info);
    int getControlParameterIndex(juce::Component& component) const;
    void attachModulationManager();
    void releaseLookAndFeels();

    // The control record of a component that is a bound control or a direct child of one.
    static QMParamControl* findParamControl(juce::Component& component);

    // --- listeners
    void timerCallback() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void forwardComboBoxChange(juce::ComboBox* comboBox);

    // --- state read by the window and the tests
    int getDesignWidth() const noexcept { return designWidth; }
    int getDesignHeight() const noexcept { return designHeight; }
    float getAspectRatio() const noexcept { return aspectRatio; }
    QMPluginEditorWindow* getHostWindow() const noexcept { return hostWindow; }
    void setHostWindow(QMPluginEditorWindow* window) noexcept { hostWindow = window; }
    QMOVToolbar* getToolbar() const noexcept { return toolbar.get(); }
    QMTooltipWindow& getTooltipWindow() noexcept { return *tooltipWindow; }
    QMLookAndFeel& getEditorLookAndFeel() noexcept { return *lookAndFeel; }
    juce::Component* getPresetBrowser() const noexcept { return presetBrowser.get(); }
    QMPluginProcessor& getProcessor() const noexcept { return processor; }
    const std::vector<QMParamControl*>& getParameterIndexMap() const noexcept { return parameterIndexMap; }

protected:
    void attachSlider(QMSlider* slider, int index);
    void attachComboBox(QMComboBox* comboBox, int index);
    void attachButton(QMButton* button, int index);
    QMParameter* getParameter(int index) const;

    QMPluginProcessor& processor;
    QMColourScheme& colourScheme;
    std::unique_ptr<QMTooltipWindow> tooltipWindow;
    // Filled by the subclass; deleted here.
    std::unique_ptr<juce::Component> presetBrowser;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    juce::String wrapperTypeName;
    std::unique_ptr<QMOVToolbar> toolbar;
    bool initialising = false;
    int designWidth = 0, designHeight = 0;
    float aspectRatio = 1.0f;
    QMPluginEditorWindow* hostWindow = nullptr;

    std::vector<QMSlider*> sliders;
    std::vector<QMParameterLabel*> parameterLabels;
    std::vector<QMComboBox*> comboBoxes;
    std::vector<QMButton*> buttons;
    std::vector<juce::Label*> plainLabels;
    std::vector<QMParamControl*> parameterIndexMap;

private:
    void mapControl(int index, QMParamControl* control);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPluginEditor)
};
