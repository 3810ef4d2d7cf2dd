#pragma once

#include "effects/Effect.h"

#include <atomic>
#include <memory>

class EffectIconButton;
class EffectSlider;
class QMPluginProcessor;
class QMQuantizedFreqParam;
class QMRadioCombo;

// Base of the effects that run an internal oscillator: the RATE knob read through a four-way RANGE
// (free low rates, tempo divisions, free high rates, note pitches), an optional wave selector, and a
// Follow MIDI switch that scales the rate by the last played note.
class BaseModulationEffect : public Effect
{
public:
    static constexpr int selectorWidth = 60;
    static constexpr float rateDefault = 0.5f;
    static constexpr float bipolarRandomMinimum = 0.2f;
    static constexpr float bipolarRandomMaximum = 0.8f;

    enum RangeMode
    {
        low,
        synced,
        high,
        quantized
    };

    // How a RANGE item reads the rate: tempo or note table (synced), and the high or note range (high).
    struct RangeFlags
    {
        bool synced = false;
        bool high = false;
        bool operator==(const RangeFlags&) const = default;
    };
    // Items outside the list read as Low.
    static RangeFlags flagsForRangeMode(int mode) noexcept;
    // Sets a rate parameter's two flags from a RANGE item (anything unlisted, NaN included, reads as
    // Low), re-deriving its scaled value when they change; true when they changed.
    static bool applyRangeItem(float item, QMQuantizedFreqParam& rateParameter, RangeFlags& flags);
    // A percent (0..1) or signed percent (-1..1) whose XML key is its name.
    static QMParameter* makePercent(const juce::String& name, float normalisedDefault, float randomMinimum,
                                    float randomMaximum, bool bipolar = false);

    BaseModulationEffect(EffectRow* row, EffectComponent* frame, bool withWave, bool bipolarRate);
    ~BaseModulationEffect() override;

    void refreshControls() override;
    void resetToDefaults() override;
    // The oscillator's frequency in Hz (signed for a bipolar rate), finite. Audio thread.
    virtual float getRateHz();

    // Follows the RANGE selector: both flags of the rate parameter change in one call. Audio thread.
    void applyRangeMode();

    bool isRateSynced() const noexcept { return rateSynced.load(std::memory_order_relaxed); }
    bool isRateHigh() const noexcept { return rateHigh.load(std::memory_order_relaxed); }
    bool hasBipolarRate() const noexcept { return bipolarRate; }
    QMQuantizedFreqParam& getRateParameter() const noexcept { return *rateParameter; }

    std::unique_ptr<EffectSlider> rate;
    std::unique_ptr<QMRadioCombo> range;
    std::unique_ptr<QMRadioCombo> wave;
    std::unique_ptr<EffectIconButton> followMidi;

protected:
    // The top of the Low range, the scaled value re-derived.
    void setRateLowMaximum(float hz);
    // A new default that the knob also takes now and on a double-click.
    static void setSliderDefault(EffectSlider& slider, float normalisedDefault);
    // The MIX knob's default and random range, for effects that start half wet.
    void setMixDefault(float normalisedDefault, float randomMinimum, float randomMaximum);
    // Starts the selector on an item without moving its default, so Reset to Defaults gives Low.
    void startOnRange(int item);
    void markRateForRefresh() noexcept { needsRefresh.store(true, std::memory_order_relaxed); }
    // The signed feedback knob of the swept and shifted effects: centre mark, "FB" when minimised.
    std::unique_ptr<EffectSlider> makeFeedbackSlider(const juce::String& label, float normalisedDefault,
                                                     float randomMinimum, float randomMaximum,
                                                     const juce::String& tooltip);
    // The channels' LFO offset of the flanger and the phaser.
    std::unique_ptr<EffectSlider> makeStereoSlider();

private:
    const bool bipolarRate;
    QMQuantizedFreqParam* rateParameter = nullptr;
    QMPluginProcessor* processor = nullptr;
    QMParameter* transpose = nullptr;
    std::atomic<bool> needsRefresh{true};
    std::atomic<bool> rateSynced{false};
    std::atomic<bool> rateHigh{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BaseModulationEffect)
};
