#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** What a parameter reads from its modulation input: the active flag, the summed value of the outputs wired
    to it and one sum per voice. The modulation row's pin component derives from this and writes the sums at
    every control tick; the parameter only reads them, without locks or virtual calls. */
class ModulationPinBase
{
public:
    static constexpr int numVoices = 16;

    virtual ~ModulationPinBase() = default;

    bool isActive() const noexcept { return active.load(std::memory_order_relaxed); }
    void setActive(bool shouldBeActive) noexcept { active.store(shouldBeActive, std::memory_order_relaxed); }

    bool isMono() const noexcept { return mono.load(std::memory_order_relaxed); }
    void setMono(bool shouldBeMono) noexcept { mono.store(shouldBeMono, std::memory_order_relaxed); }

    float getSum() const noexcept { return sum.load(std::memory_order_relaxed); }
    void setSum(float newSum) noexcept { sum.store(newSum, std::memory_order_relaxed); }

    /** The sum of one voice (0..15); an index outside that range reads the nearest voice. */
    float getVoiceSum(int voice) const noexcept
    {
        return voiceSums[(size_t)juce::jlimit(0, numVoices - 1, voice)].load(std::memory_order_relaxed);
    }
    void setVoiceSum(int voice, float newSum) noexcept
    {
        voiceSums[(size_t)juce::jlimit(0, numVoices - 1, voice)].store(newSum, std::memory_order_relaxed);
    }

    /** Where the editor places the pin on its control, relative to the control's bounds. */
    void setRelativePosition(float x, float y) noexcept
    {
        relativeX = x;
        relativeY = y;
    }
    float getRelativeX() const noexcept { return relativeX; }
    float getRelativeY() const noexcept { return relativeY; }

    /** The XML key of the parameter that owns the pin; saved cables name their target by it. */
    virtual void setParameterXmlName(const juce::String& xmlName) { parameterXmlName = xmlName; }
    const juce::String& getParameterXmlName() const noexcept { return parameterXmlName; }

protected:
    std::atomic<bool> active{true};
    std::atomic<bool> mono{false};
    std::atomic<float> sum{0.0f};
    std::array<std::atomic<float>, numVoices> voiceSums{};
    float relativeX = 0.0f;
    float relativeY = 0.0f;
    juce::String parameterXmlName;
};
