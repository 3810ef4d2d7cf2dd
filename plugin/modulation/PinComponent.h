#pragma once

#include "modulation/PinSums.h"
#include "processor/handoff/QMSnapshot.h"
#include "processor/parameters/ModulationPinBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

class ModulationManager;
class ModulationComponent;

// One end of a modulation cable. A target pin (a modulation input) sums the output pins wired to it, once
// for the instrument and once per voice; an output pin carries a modulator output's values. The summed
// value and active/mono flags live in ModulationPinBase, where parameters read them.
class PinComponent : public juce::Component, public juce::SettableTooltipClient, public ModulationPinBase
{
public:
    static constexpr int pinSize = 32;
    // The disc a person sees and aims at, centred in the pin's box.
    static constexpr float discInset = 8.0f, discSize = 16.0f;
    // An owner's own disc colour; without it the disc takes the scheme's pin rim colour.
    static constexpr int discColourId = 0x1001312;

    // Target pin (modulation input).
    PinComponent(ModulationManager& manager, bool isSubPin, bool isModulatorInput);
    // Output pin of a modulator frame.
    PinComponent(ModulationManager& manager, ModulationComponent* ownerFrame, bool isSubPin);
    ~PinComponent() override;

    // Per-voice value record: its 16 per-voice sub-pins, never shown or parented.
    struct VoiceValue
    {
        std::atomic<float> previousValue{0.0f};
    };

    void setValue(float x) noexcept { sum.store(x, std::memory_order_relaxed); }
    float getValue() const noexcept { return sum.load(std::memory_order_relaxed); }
    void setVoiceValue(float x, int voice) noexcept { setVoiceSum(voice, x); }
    float getValueForVoice(int voice) const noexcept { return isMono() ? getValue() : getVoiceSum(voice); }
    float getPreviousValue() const noexcept { return previousValue.load(std::memory_order_relaxed); }

    // Audio thread: the sums over the published source list.
    void updateMonoSum(bool muted) noexcept;
    void updateVoiceSum(bool muted, int voice) noexcept;

    // Message thread: edit the source list (one entry per cable) and publish it to the audio side.
    void addSource(PinComponent* source);
    void removeSource(PinComponent* source);
    const std::vector<PinComponent*>& getSources() const { return sources.latest(); }
    int getNumSources() const { return (int)sources.latest().size(); }
    // Frees replaced source lists the audio thread has left.
    void collectRetiredSources() { sources.collect(); }

    // The row's pin colour; colour ids (the disc's own colour) stay reachable beside it.
    void setColour(juce::Colour c) { colour = c; }
    using juce::Component::setColour;
    juce::Colour getColour() const { return colour; }
    void setParameterXmlName(const juce::String& xmlName) override { parameterXmlName = xmlName; }
    void setHideMarker(bool shouldHide);

    // Set on the audio thread when a sum changed; exchanged (read and cleared) on the message thread.
    bool testAndClearChanged() noexcept { return changed.exchange(false, std::memory_order_relaxed); }
    bool isChanged() const noexcept { return changed.load(std::memory_order_relaxed); }

    // Whether voice 0..15 is sounding, under the instrument's voice lock (or the row's test source).
    bool isVoiceActive(int voice) const;

    ModulationManager& getManager() const noexcept { return manager; }

    bool highlighted = false;
    bool isTarget = true;
    bool isModulatorInput = false;
    ModulationComponent* ownerFrame = nullptr;
    bool isControlPin = false;
    bool hidden = false;
    bool isEffectParameter = false;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

private:
    friend struct PinSums;

    void registerWithManager();

    // For PinSums on the audio thread.
    void storePreviousValue(float x) noexcept { previousValue.store(x, std::memory_order_relaxed); }
    float getVoicePreviousValue(int voice) const noexcept
    {
        return voicePrevious[voiceSlot(voice)].previousValue.load(std::memory_order_relaxed);
    }
    void storeVoicePreviousValue(int voice, float x) noexcept
    {
        voicePrevious[voiceSlot(voice)].previousValue.store(x, std::memory_order_relaxed);
    }
    void markChanged() noexcept { changed.store(true, std::memory_order_relaxed); }
    static size_t voiceSlot(int voice) noexcept { return (size_t)juce::jlimit(0, numVoices - 1, voice); }

    // Geometry of the pin's picture, in its 32 x 32 box.
    static constexpr float centreInset = 12.0f, centreSize = 8.0f;
    static constexpr float spokeLength = 5.0f, spokeStep = 2.095238f;
    static constexpr juce::uint32 hoverColour = 0xffd3d3d3;
    static constexpr int dragRepeatMs = 20;

    ModulationManager& manager;
    const bool isSubPin;
    std::atomic<float> previousValue{0.0f};
    std::array<VoiceValue, numVoices> voicePrevious{};
    std::atomic<bool> changed{false};
    juce::Colour colour{0xff000000};
    bool mouseOver = false;
    QMSnapshot<std::vector<PinComponent*>> sources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PinComponent)
};
