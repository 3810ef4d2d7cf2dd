#pragma once

#include <atomic>
#include <cstdint>

class QMInstrumentVoice;

// The record the modulation row reads at every control tick.
struct ModulationInput
{
    float monoInput = 0.0f;
    float sideInput = 0.0f;
    float centroid = 0.0f;
    float centroidLevel = 0.0f;
    float flatness = 0.0f;
    float flatnessLevel = 0.0f;
    std::uint64_t reserved = 0;
    // Cleared by the message thread while the voice pool changes; set by the audio thread every block.
    std::atomic<QMInstrumentVoice*> mostRecentVoice{nullptr};
    std::atomic<bool> voiceModeChanging{false};
    std::int32_t noteCounter = 0;
    // The instrument's sounding voices, counted once after the voices rendered; -1 while unknown (the MIDI
    // Input modulator then asks the instrument).
    std::int32_t activeVoices = -1;
    // Last mod-wheel value 0..1, written every block.
    float modWheel = 0.0f;
};
