#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

class QMPluginProcessor;
struct QMColourScheme;
struct ModulationInput;

// The modulation row. Until modulators exist it holds the flags, counters and tempo the processor
// drives, and its ticks produce nothing.
class ModulationManager
{
public:
    explicit ModulationManager(QMPluginProcessor& processor);

    std::atomic<bool> freeze{false};
    std::atomic<bool> mute{false};
    std::atomic<bool> perNoteRetrigger{false};
    std::atomic<float> tempo{120.0f};
    std::int32_t controlTickCounter = 0;
    std::int32_t refreshCounter = 0;
    std::int32_t refreshInterval = 100;
    std::array<std::int32_t, 16> voiceCounters{};
    std::array<std::int32_t, 16> voiceRefreshCounters{};
    const QMColourScheme* colourScheme = nullptr;

    void setColourScheme(const QMColourScheme* scheme) { colourScheme = scheme; }
    void setFirstFrameToMacroModulator() {}
    void tickMono(const ModulationInput&) {}
    void resetPhases() {}
    void refreshParameters() {}
    void randomize() {}
    void writeToXml(juce::XmlElement&) const {}
    void restoreFromXml(const juce::XmlElement&) {}
    void resetModulators() {}

private:
    QMPluginProcessor& processor;
};
