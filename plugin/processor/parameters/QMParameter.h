#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ModulationPinBase.h"
#include "ParameterRandomGenerator.h"

#include <atomic>
#include <limits>
#include <memory>

class QMPluginProcessor;
class ModulationPinRegistry;
class QMParamControl;

/** The one parameter class of the framework. It keeps a normalised value (0..1, what hosts automate and
    state stores) and a scaled value (what the DSP reads) in step through a pair of maps, and carries the
    texts, the XML key, the lock and randomisation flags and an optional modulation pin.

    The host knows the parameter by its display name; state and presets by its XML key. */
class QMParameter : public juce::AudioProcessorParameterWithID
{
public:
    using MapFunction = float (*)(float);

    static constexpr int continuousSteps = std::numeric_limits<int>::max();

    /** The general constructor: installs the maps and label and sets the value from the default. An XML key
        of "xml" stands for the name. */
    QMParameter(const juce::String& name, float defaultValue, MapFunction from0to1, MapFunction to0to1,
                const juce::String& unitLabel, const juce::String& xmlKey);

    /** For subclasses, which then set label, maps, steps, default and value themselves. The short name stays
        empty unless the subclass sets one. */
    explicit QMParameter(const juce::String& name);

    /** The XML key a constructor was given: "xml" stands for the name. */
    static juce::String xmlKeyFor(const juce::String& key, const juce::String& name);

    ~QMParameter() override;

    //==============================================================================================
    // Host-facing operations.
    float getValue() const override { return normalisedValue.load(std::memory_order_relaxed); }
    void setValue(float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override { return numSteps; }
    juce::String getText(float normalised, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isAutomatable() const override { return !notAutomatable; }
    bool isMetaParameter() const override { return meta; }

    //==============================================================================================
    // Framework operations.
    virtual void setScaledValueClamped(float scaled, bool updateNormalised);
    virtual void setScaledValue(float scaled, bool updateNormalised);
    virtual void setNormalisedValue(float normalised, bool updateScaled);
    virtual juce::String getCurrentValueText(int maximumLength) const;
    /** The value the DSP uses for a normalised input under modulation. */
    virtual float getProcessingValue(float normalised) const;
    virtual void randomize();
    virtual float convertFrom0to1(float x) const;
    virtual float convertTo0to1(float x) const;
    /** The leading number of a text, as the framework reads numbers: trailing text is ignored and a text
        without a leading number gives 0. */
    virtual float textToScaledValue(const juce::String& text) const;

    //==============================================================================================
    /** setValue, then the host notification when automatable. */
    void setValueAndNotify(float newValue);
    /** A value typed into a control's label; a non-finite result changes nothing. */
    void setValueFromText(const juce::String& text);
    void resetToDefault();
    /** setValue without the host notification (controls of the modulation and effect rows). */
    void setValueAndAutomation(float newValue);
    void restoreUnrandomizedValue();

    /** Replaces the parameter's own pin with a new main pin of the row; does nothing without a row. */
    void createModulationPin(ModulationPinRegistry* manager, float relativeX, float relativeY);
    /** Uses a pin owned elsewhere (or none). */
    void setModulationPin(ModulationPinBase* pin) noexcept { modulationPin = pin; }
    ModulationPinBase* getModulationPin() const noexcept { return modulationPin; }

    float getScaledValue() const noexcept { return scaledValue.load(std::memory_order_relaxed); }
    float getUnrandomizedValue() const noexcept { return unrandomizedValue.load(std::memory_order_relaxed); }

    /** The scaled value the DSP hears: the stored one, or under an active pin with a non-zero sum the
        processing value of the offset normalised value. The stored values never change. */
    float getModulatedValue(bool skipModulation = false) const
    {
        if (!skipModulation && modulationPin != nullptr && modulationPin->isActive())
        {
            const float sum = modulationPin->getSum();
            if (sum != 0.0f)
                return getProcessingValue(juce::jlimit(0.0f, 1.0f, getValue() + sum));
        }
        return getScaledValue();
    }

    float getModulatedNormalisedValue(bool skipModulation = false) const noexcept
    {
        if (!skipModulation && modulationPin != nullptr && modulationPin->isActive())
        {
            const float sum = modulationPin->getSum();
            if (sum != 0.0f)
                return juce::jlimit(0.0f, 1.0f, getValue() + sum);
        }
        return getValue();
    }

    float getModulatedValueForVoice(int voice, bool skipModulation = false) const
    {
        if (!skipModulation && modulationPin != nullptr && modulationPin->isActive())
        {
            const float sum = voiceSum(voice);
            if (sum != 0.0f)
                return getProcessingValue(juce::jlimit(0.0f, 1.0f, getValue() + sum));
        }
        return getScaledValue();
    }

    float getModulatedNormalisedValueForVoice(int voice, bool skipModulation = false) const noexcept
    {
        if (!skipModulation && modulationPin != nullptr && modulationPin->isActive())
        {
            const float sum = voiceSum(voice);
            if (sum != 0.0f)
                return juce::jlimit(0.0f, 1.0f, getValue() + sum);
        }
        return getValue();
    }

    //==============================================================================================
    // Texts shared with the unit kinds.

    /** A number in fixed point with exactly `decimals` digits after the point, rounded half away from zero.
        A result that rounds to zero carries no sign. */
    static juce::String formatFixed(double value, int decimals);
    /** A number with its fraction dropped toward zero. */
    static juce::String formatTruncated(double value);
    /** Single-precision arithmetic leaves a value a few units of its last place off the number it stands
        for (a typed 1000 Hz comes back as 999.99994 Hz, 90.075 s as 90.074997 s). Within this much of a
        rounding or truncation boundary, the texts above take the value as lying on it. */
    static double floatNoiseAt(double magnitude);
    /** The value at six significant digits: what the time, frequency and kilo texts choose their form by. */
    static double withoutFloatNoise(double value);
    static constexpr double floatNoiseShare = 1.0e-6;
    static constexpr double floatNoiseLimit = 0.05;
    /** Seconds as "0 ms", "0.50 ms", "12.5 ms", "250 ms", "1.500 s", "12.50 s" or "120.0 s". */
    static juce::String formatTimeText(float seconds);
    /** Hertz as "5.00Hz", "44.0Hz", "440Hz", "1.23kHz" or "15.0kHz". */
    static juce::String formatFrequencyText(float hertz);
    /** "100%" above 0.999, else 100 v with one decimal and "%". */
    static juce::String formatPercentText(float value);
    /** "440", "1.23k" or "15.0k". */
    static juce::String formatKiloText(float value);
    /** Decibels without the unit; "-inf" at or below `minimumDecibels`. */
    juce::String formatDecibelText(float decibels) const;
    /** Note number (truncated, clamped to 0..127) as a name and octave: 60 reads "C3". */
    static juce::String getNoteNameText(float noteNumber);

    //==============================================================================================
    // Settings shared by every parameter; the randomisation menu sets both before a randomisation.
    static inline float randomizationDepth = 0.1f;
    static inline bool driftPrevention = true;

    //==============================================================================================
    // Flags and settings (message thread). The locks are also set by a restore on the host's thread while
    // the editor reads them.
    std::atomic<bool> locked{false};
    bool notAutomatable = false;
    std::atomic<bool> lockedInState{false};
    bool excludedFromPresets = false;
    bool separatelyRandomized = false;

    juce::String unitLabel;
    /** The display name (what getName answers when it fits). */
    juce::String displayName;
    juce::String shortName;
    juce::String xmlKey;

    MapFunction from0to1 = nullptr;
    MapFunction to0to1 = nullptr;

    float minimumDecibels = -120.0f;
    float defaultValue = 0.0f;
    int numSteps = continuousSteps;

    /** The row control that edits the parameter, set by the automatable controls to themselves; not owned. */
    QMParamControl* attachedControl = nullptr;

    /** The host's highlight of the parameter's controls, which the controls drawing the parameter copy on
        their refresh. Any thread. */
    struct ModulationHighlight
    {
        int index = -1;
        bool on = false;
        juce::uint32 colour = 0;
    };
    void setModulationHighlight(int index, bool on, juce::Colour colour) noexcept
    {
        highlightIndex.store(index, std::memory_order_relaxed);
        highlightColour.store(colour.getARGB(), std::memory_order_relaxed);
        highlightOn.store(on, std::memory_order_release);
    }
    ModulationHighlight getModulationHighlight() const noexcept
    {
        const bool on = highlightOn.load(std::memory_order_acquire);
        return {highlightIndex.load(std::memory_order_relaxed), on,
                highlightColour.load(std::memory_order_relaxed)};
    }

    /** The processor whose parameter-changed hook setValue calls; not owned. */
    QMPluginProcessor* owner = nullptr;

    float randomMinimum = 0.0f;
    float randomMaximum = 1.0f;
    bool randomizable = true;
    bool lockable = true;
    bool meta = false;

    ParameterRandomGenerator random;

    /** Locked for randomisation, the lock lamp and the state writer. */
    bool isLocked() const noexcept { return locked || lockedInState; }

protected:
    /** Stores a normalised value by exchange and copies it to the unrandomised value unless a randomisation
        is running. No clamping and no unchanged-value test: kinds that skip those use it directly. */
    void storeNormalisedValue(float x) noexcept;
    void storeScaledValue(float s) noexcept { scaledValue.exchange(s); }

    /** The host notification of a value, when the parameter is automatable. */
    void notifyHostIfAutomatable(float value);

    std::atomic<float> normalisedValue{0.0f};
    std::atomic<float> scaledValue{0.0f};
    std::atomic<float> unrandomizedValue{0.0f};

    ModulationPinBase* modulationPin = nullptr;
    std::unique_ptr<ModulationPinBase> ownedModulationPin;

    // Raised by randomize on the message thread while host automation may store on another.
    std::atomic<bool> randomizing{false};

private:
    std::atomic<int> highlightIndex{-1};
    std::atomic<bool> highlightOn{false};
    std::atomic<juce::uint32> highlightColour{0};

    float voiceSum(int voice) const noexcept
    {
        return modulationPin->isMono() ? modulationPin->getSum() : modulationPin->getVoiceSum(voice);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMParameter)
};
