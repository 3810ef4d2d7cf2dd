#pragma once

#include "modulation/QMMinimizableComponent.h"
#include "processor/presets/QMPresetTarget.h"
#include "synth/QMVoiceRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class ModulationManager;
class ModulationComponent;
class ModulationSlider;
class ModulationButton;
class ModulationComboBox;
class EffectMonoPolyButton;
class EffectTempoSyncButton;
class QMRadioCombo;
class QMParameter;
class QMModulationPresetManager;
class PinComponent;
class Trigger;
namespace gam
{
class Domain;
}

// The base of the modulator types: the panel of a modulation frame and the registry of its controls.
// The controls register themselves when they are made; reset, randomise, lock, colours, refresh, layout and
// saving walk these lists.
class Modulator : public QMMinimizableComponent,
                  public juce::Slider::Listener,
                  public juce::Button::Listener,
                  public QMPresetTarget
{
public:
    static constexpr int numVoices = 16;
    static constexpr int defaultOutputSlots = 10;

    // Panel geometry.
    static constexpr int startWidth = 100;
    static constexpr int startHeight = 20;
    static constexpr int amplitudeX = 18;
    static constexpr int amplitudeY = 32;
    static constexpr int amplitudeSize = 50;
    static constexpr int monoPolyX = 0;
    static constexpr int monoPolyY = 72;
    static constexpr int minimumExpandedWidth = 145;
    static constexpr int collapsedRightMargin = 7;
    static constexpr int collapsedFirstSliderOffset = 3;
    static constexpr int firstTriggerOffset = 2;
    // Room left of an envelope display; the Master ADSR's, which has no trigger beside it, has more.
    static constexpr int envelopeDisplayOffset = 2;
    static constexpr int masterEnvelopeDisplayOffset = 5;

    Modulator(ModulationManager& manager, ModulationComponent* frame);
    ~Modulator() override;

    // --- registration (message thread, from the controls' constructors) ------------------------------
    void addSlider(ModulationSlider* slider);
    void addButton(ModulationButton* button);
    void addComboBox(ModulationComboBox* comboBox);
    void addRadioCombo(QMRadioCombo* radioCombo);
    // A trigger input: its panel control goes after the triggers already listed, its pin onto the pin list.
    void addTrigger(Trigger* trigger, PinComponent* pin);

    juce::Array<ModulationSlider*> getSliders() const { return sliders; }
    juce::Array<ModulationButton*> getButtons() const { return buttons; }
    juce::Array<PinComponent*> getTriggerPins() const { return triggerPins; }

    // --- audio thread ---------------------------------------------------------------------------------
    virtual float getNextValue(QMVoiceRecord& input) = 0;
    virtual float getNextValueForVoice(QMVoiceRecord& input, int voice);
    virtual void resetPhase() {}
    virtual void resetPhaseForVoice(int voice) { juce::ignoreUnused(voice); }
    virtual void refreshParameters() {}
    virtual void refreshParametersForVoice(int voice) { juce::ignoreUnused(voice); }
    // Hands the type's generators and smoothers a sample-rate domain; nothing here calls it.
    virtual void setDomain(gam::Domain& domain) { juce::ignoreUnused(domain); }
    // Trigger inputs (audio thread from the modulation ticks, or the row's request queue).
    virtual void retrigger(Trigger* trigger) { juce::ignoreUnused(trigger); }
    virtual void retriggerVoice(Trigger* trigger, int voice) { juce::ignoreUnused(trigger, voice); }
    virtual void release() {}
    virtual void releaseVoice(Trigger* trigger, int voice) { juce::ignoreUnused(trigger, voice); }
    // 0: one shared value from getNextValue; otherwise the number of outputs in the value tables.
    virtual int getNumOutputs() const { return 0; }
    // 0 while disabled or for an output or voice outside the tables.
    virtual float getGridValue(int output, int voice) const;
    float getOutputValue(int output) const;
    bool isMono() const;
    bool isDisabled() const noexcept { return disabled.load(std::memory_order_relaxed); }
    void setDisabled(bool shouldBeDisabled) noexcept
    {
        disabled.store(shouldBeDisabled, std::memory_order_relaxed);
    }

    // --- message thread -------------------------------------------------------------------------------
    void setMinimised(bool shouldBeMinimised, bool force) override;
    // A 100 x 100 px picture of the type's waveform in the given colour.
    virtual juce::Image createIcon(juce::Colour colour) = 0;
    void resetToDefaults() override;
    void randomize() override;
    void setAllLocked(bool locked) override;
    virtual void restoreUnlockedDefaults();
    virtual void writeToXml(juce::XmlElement& element);
    virtual void readFromXml(juce::XmlElement& element);
    virtual void applyColours();
    virtual void refreshControls();

    void setMono(bool mono);
    void removeMonoPolyButton();
    void setTempoSync(bool synced);
    bool isTempoSynced() const;

    juce::String getOutputName(int output) const;
    juce::String getOutputHelpText(int output) const;

    // --- preset files ---------------------------------------------------------------------------------
    juce::String getTypeId() const override { return id; }
    juce::Result savePresetFile(const juce::File& file) override;
    bool loadPresetFile(const juce::File& file) override;
    QMModulationPresetManager& getPresetManager() const noexcept { return *presetManager; }

    ModulationManager& getManager() const noexcept { return manager; }
    ModulationComponent* getFrame() const noexcept { return frame; }
    const juce::String& getId() const noexcept { return id; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getHelpText() const noexcept { return helpText; }
    juce::Drawable* getIcon() const noexcept { return icon.get(); }
    EffectMonoPolyButton* getMonoPolyButton() const noexcept { return monoPolyButton.get(); }

    void sliderValueChanged(juce::Slider*) override {}
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics&) override {}

    juce::Array<ModulationSlider*> sliders;
    juce::Array<ModulationButton*> buttons;
    juce::Array<ModulationComboBox*> comboBoxes;
    juce::Array<QMRadioCombo*> radioCombos;
    juce::Array<PinComponent*> triggerPins;
    juce::Array<juce::Component*> layoutControls;
    juce::Array<juce::Component*> titleBarItems;
    int numTriggers = 0;

    float value = 0.0f;
    std::unique_ptr<ModulationSlider> amplitudeSlider;
    std::vector<float> outputValues;
    std::vector<std::vector<float>> voiceOutputValues;
    std::vector<juce::String> outputNames;
    std::vector<juce::String> outputHelpTexts;
    std::unique_ptr<EffectTempoSyncButton> tempoSyncButton;

protected:
    // Grows every value table to hold `count` outputs (never below the default ten).
    void setNumOutputSlots(int count);

    juce::String name{"Modulator"};
    juce::String helpText;
    juce::String id;
    std::unique_ptr<juce::Drawable> icon;

private:
    // The frame's side of the mono switch; a no-op until the frame can take it.
    void tellFrameMono(bool mono);
    // The component whose explicit colours the panel copies: the frame, which holds the controller, which
    // holds this panel.
    juce::Component* findFrameComponent() const;

    ModulationManager& manager;
    ModulationComponent* frame = nullptr;
    std::unique_ptr<EffectMonoPolyButton> monoPolyButton;
    // What the audio thread reads of the switch; cleared before the switch goes.
    std::atomic<QMParameter*> monoParameter{nullptr};
    std::atomic<bool> disabled{false};
    std::unique_ptr<QMModulationPresetManager> presetManager;
};
