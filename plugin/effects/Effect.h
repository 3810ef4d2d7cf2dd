#pragma once

#include "dsp/utilities/QMDryWet.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/QMMeterAmplitude.h"
#include "dsp/utilities/StereoFrame.h"
#include "modulation/QMMinimizableComponent.h"
#include "processor/presets/QMPresetTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class EffectRow;
class EffectComponent;
class EffectMeter;
class EffectButtonModulated;
class EffectSlider;
class ModulationManager;
class ModulationSlider;
class PinComponent;
class ModulationButton;
class ModulationComboBox;
class QMRadioCombo;
class QMLockIndicator;
class QMEffectPresetManager;
class QMParameter;

// Base of every effect of the DUZOR row: a panel of controls, an audio object run once per sample with
// its enable crossfade, dry/wet mix, output fader and meters, and a saved object.
class Effect : public QMMinimizableComponent,
               public juce::Slider::Listener,
               public juce::Button::Listener,
               public juce::ComboBox::Listener,
               public QMPresetTarget
{
public:
    enum class Routine : int
    {
        bypass,
        direct,
        crossfade
    };

    static constexpr float crossfadeSeconds = 0.2f;
    static constexpr float gainGlideSeconds = 0.1f;
    static constexpr float meterSeconds = 0.3f;
    static constexpr double unityFader = 0.8;
    // ln(71/80) / ln(0.8): the fader's default gives exactly 0 dB.
    static constexpr double faderExponent = 0.53484296063;
    static constexpr int startWidth = 100;
    static constexpr int startHeight = 20;
    static constexpr int firstControlY = 32;
    static constexpr int meterWidth = 10;
    static constexpr int meterHeight = 80;
    static constexpr int compactMeterHeight = 20;
    static constexpr int meterY = 38;
    static constexpr int compactMeterY = 30;
    static constexpr int minimumExpandedWidth = 200;
    static constexpr int headerRightMargin = 30;
    static constexpr int presetCapacity = 200;

    // A null row or frame builds a panel outside any row (tests, previews).
    Effect(EffectRow* row, EffectComponent* frame);
    ~Effect() override;

    // The output gain the fader law gives for a fader value 0..1.
    static float faderGain(double faderValue);

    // --- virtual operations ------------------------------------------------------------------------
    void setMinimised(bool shouldBeMinimised, bool force) override;
    virtual juce::Image createIcon(juce::Colour colour);
    virtual void writeToXml(juce::XmlElement& element);
    // Changes the element: another type's entries that must not carry over are deleted from it.
    virtual void readFromXml(juce::XmlElement& element);
    void randomize() override;
    void resetToDefaults() override;
    virtual void applyColours();
    // Pushes the controls into the DSP (audio thread, or before the effect is published).
    virtual void updateParameters();
    virtual void reset();
    virtual void refreshControls();
    virtual void setActive(bool shouldBeEnabled);
    virtual StereoFrame processStereo(StereoFrame input);
    virtual float processMono(float input);
    // processStereo over n frames in place, bit for bit; a request is taken at the span's start.
    void processStereoSpan(float* left, float* right, int n);
    virtual void clear() {}
    // Audio thread, for All Sound Off: clear, and whatever clear leaves of the input as well (feedback
    // frames, pre-delays, look-ahead lines, the dry compensation), so that silent input gives silence from
    // the next sample on.
    virtual void clearToSilence();
    virtual void placeHeader(int x);
    virtual void setDomain(gam::Domain& domain);
    virtual int getLatencySamples() const { return 0; }
    virtual StereoFrame processStereoFrame(StereoFrame input) = 0;
    virtual float processMonoSample(float input) = 0;
    // processStereoFrame over n frames in place; a type overrides it to run its core without a virtual
    // call per frame.
    virtual void processStereoFrames(float* left, float* right, int n);
    // A core's own span where it has one, else its frames one at a time without a virtual call.
    template <class Core> static void processCoreFrames(Core& core, float* left, float* right, int n)
    {
        if constexpr (requires { core.processStereoSpan(left, right, n); })
            core.processStereoSpan(left, right, n);
        else
            processFramesInPlace(left, right, n,
                                 [&core](StereoFrame x) { return core.Core::processStereo(x); });
    }

    // --- audio side --------------------------------------------------------------------------------
    // The most a full-scale row input can reach on its way to this effect, set by the row before each
    // parameter pass, and what it can reach after this effect's output gain.
    void setReachBefore(float reach) noexcept
    {
        reachBefore = std::isfinite(reach) ? std::max(1.0f, reach) : 1.0f;
    }
    float getReachAfter() const noexcept;
    // Effects that can add up share this reach over the row's input: a little under +6 dB, so that one of
    // them at its middle mix keeps about its level and copies after it share the rest.
    static constexpr float rowHeadroom = 1.9f;
    void updateMix();
    // Message thread: clear or reset, done by the audio thread before the effect's next sample.
    void requestClear() noexcept { requests.fetch_or(clearRequest, std::memory_order_release); }
    void requestReset() noexcept { requests.fetch_or(resetRequest, std::memory_order_release); }
    // Runs pending requests now (the audio thread, or a caller that knows nothing processes the effect).
    void performRequests();
    bool hasPendingRequests() const noexcept { return requests.load(std::memory_order_acquire) != 0; }

    // --- enable state ------------------------------------------------------------------------------
    void setActiveImmediately(bool shouldBeEnabled);
    bool isReadyForRemoval() const noexcept;
    bool isEnabled() const noexcept { return enabled.load(std::memory_order_acquire); }
    bool getKeep() const noexcept { return keep.load(std::memory_order_acquire); }
    void setKeep(bool shouldKeep) noexcept { keep.store(shouldKeep, std::memory_order_release); }
    Routine getRoutine() const noexcept { return routine.load(std::memory_order_acquire); }
    // Set by the row's audio side once the effect is out of the processing list for good.
    std::atomic<bool> retired{false};

    // --- registration (the controls' constructors) ---------------------------------------------------
    void addSlider(ModulationSlider* slider);
    void addButton(ModulationButton* button);
    void addComboBox(ModulationComboBox* comboBox);
    void addRadioCombo(QMRadioCombo* radioCombo);

    // --- accessors ---------------------------------------------------------------------------------
    const juce::String& getId() const noexcept { return id; }
    juce::String getTypeId() const override { return id; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    const juce::String& getHelpText() const noexcept { return helpText; }
    int getCategory() const noexcept { return category; }
    int getPositionIndex() const noexcept { return positionIndex; }
    void setPositionIndex(int index) noexcept { positionIndex = index; }
    EffectSlider& getMixSlider() const noexcept { return *mixSlider; }
    EffectMeter& getOutputMeter() const noexcept { return *outputMeter; }
    QMEffectPresetManager& getPresetManager() const noexcept { return *presetManager; }
    EffectRow* getRow() const noexcept { return row; }
    EffectComponent* getFrame() const noexcept { return frame; }
    void setFrame(EffectComponent* f) noexcept { frame = f; }
    const std::vector<ModulationSlider*>& getSliders() const noexcept { return sliders; }
    const std::vector<ModulationButton*>& getButtons() const noexcept { return buttons; }
    // Every modulation pin of the effect's controls, the mix knob's included, each once.
    std::vector<PinComponent*> getPins() const;
    // Every input a cable can end at, in order, with its parameter (either may be null): each knob's pin
    // (the mix knob aside), then for each button its shown pin and its parameter's own pin.
    void forEachInputPin(const std::function<void(PinComponent*, QMParameter*)>& visit) const;
    double getFaderValue() const;
    QMDryWet& getDryWet() noexcept { return dryWet; }

    // --- panel editing (message thread) ------------------------------------------------------------
    void setAllLocked(bool locked) override;
    juce::Result savePresetFile(const juce::File& file) override;
    bool loadPresetFile(const juce::File& file) override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    void paint(juce::Graphics&) override {}

    std::vector<ModulationSlider*> sliders;
    std::vector<ModulationButton*> buttons;
    std::vector<ModulationComboBox*> comboBoxes;
    std::vector<QMRadioCombo*> radioCombos;
    std::vector<juce::Component*> headerItems;
    std::vector<juce::Component*> layoutList;

protected:
    ModulationManager* getManager() const noexcept;
    // Places a control at the right edge of the previous one and the MIX slider after it, and sets the
    // panel's width to end at the MIX slider (the concrete effects' constructors).
    int nextControlX() const noexcept { return nextX; }
    void placeControl(juce::Component& control, int y);
    void finishPanel();
    // A knob on a parameter it takes over, placed next in the panel.
    std::unique_ptr<EffectSlider> makeSlider(const juce::String& label, QMParameter* parameter,
                                             const juce::String& tooltip);
    // Radio buttons over a choice parameter of the given items, placed next in the panel at y 42 and
    // registered; one column per item unless a column count is given.
    std::unique_ptr<QMRadioCombo> makeRadioCombo(const juce::String& label, const juce::String& name,
                                                 const juce::String& xmlKey, const juce::StringArray& items,
                                                 float defaultValue, int width, int columns = 0);
    // An on/off switch over its own parameter (off, no pin shown, dark padlock), placed next in the panel.
    std::unique_ptr<EffectButtonModulated> makeSwitch(const juce::String& label, const juce::String& xmlKey,
                                                      const juce::String& tooltip);
    // Draws a control's padlock in opaque black (locked) and grey (locked by the loaded state).
    static void useDarkLock(QMLockIndicator& indicator);
    // Hides MIX and marks its pin hidden, so no cable to it shows: for effects that never mix dry and wet.
    void hideMix();
    static constexpr int radioComboY = 42;
    static constexpr int radioComboPadding = 7;
    static constexpr int switchY = 38;
    static constexpr juce::uint32 darkLockColour = 0xff000000;
    static constexpr juce::uint32 darkStateLockColour = 0xff808080;

    juce::String id{"xml"};
    juce::String displayName{"Effect"};
    juce::String helpText;
    int category = 0;
    int firstControlX = 18;
    // Set by effects that mix dry and wet inside their own frame routine, or never mix: the per-sample
    // entry then skips its dry/wet stage (the routine, the output fader and the meters remain).
    bool mixesInFrame = false;
    // For effects whose MIX keeps dry and wet at full level up to the middle: that law holds while the effect
    // is on, and the linear one while it is off, however it was switched, so a bypassed effect passes its
    // input once.
    void useFullLevelMixWhileOn();
    // For effects whose own processing can be louder than its input (a resonance, taps or copies that add
    // up, the equal-gain mix): the largest gain of the wet signal at the present settings. 0 leaves the
    // output alone.
    void setWetPeak(float peak) noexcept;
    // While the effect is on, the most its mix can reach over its input is dry + wet x peak. Together with
    // what the effects before it in the row can reach, that may come to rowHeadroom; beyond it the output
    // gain takes the excess off, so that copies in series cannot multiply their peaks.
    float getHeadroomScale() const noexcept;

private:
    static constexpr int clearRequest = 1;
    static constexpr int resetRequest = 2;

    // The spans of processStereoSpan are cut to this many frames: the dry copy lives on the stack.
    static constexpr int spanCapacity = 256;

    void processDirectSpan(float* left, float* right, int n);
    // The output gain's target: the fader's gain, times the headroom scale while the effect is on.
    float outputGainTarget() const;
    // The most this effect's mix can reach over its input: 1 while it is off or cannot add up.
    float ownReach() const noexcept;
    StereoFrame runRoutine(StereoFrame input);
    StereoFrame applyOutput(StereoFrame out);
    float applyOutput(float out);
    // The fader's gain for this sample; a settled glide would step to itself.
    float nextGain() { return gainSmoother.isSettled() ? gainSmoother.current : gainSmoother.getNextValue(); }
    float runMonoRoutine(float input);
    // The crossfade's end: the routine that the ramp's target selects, unless a newer target came.
    void finishCrossfade(float reachedTarget);
    void moveMixSliderToEnd();
    bool effectIsMinimisedInRow() const;

    EffectRow* row = nullptr;
    EffectComponent* frame = nullptr;
    std::atomic<Routine> routine{Routine::bypass};
    QMDryWet dryWet;
    std::unique_ptr<EffectSlider> mixSlider;
    QMInterpolatorLinear enableRamp{crossfadeSeconds, 0.0f};
    std::atomic<float> rampTarget{0.0f};
    std::atomic<bool> enabled{true};
    std::atomic<bool> keep{false};
    std::atomic<int> requests{0};
    QMInterpolator gainSmoother{gainGlideSeconds, 1.0f};
    QMMeterAmplitude leftMeter{meterSeconds, 0.0f};
    QMMeterAmplitude rightMeter{meterSeconds, 0.0f};
    std::unique_ptr<EffectMeter> outputMeter;
    std::unique_ptr<QMEffectPresetManager> presetManager;
    std::atomic<double> faderValue{unityFader};
    float wetPeak = 0.0f;
    bool fullLevelMixWhileOn = false;
    float reachBefore = 1.0f;
    int positionIndex = 0;
    int nextX = 18;
    bool lastRowState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Effect)
};
