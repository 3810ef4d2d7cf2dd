#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>
#include <vector>

// A dense song for the block-time benchmark: thirteen parts (drums, bass, pads, arpeggios, leads, plucks,
// keys, a texture), each on its own MIDI channel for its own factory patch, with pitch bends, controllers,
// pressure and the sustain pedal. The same seed gives the same song on every machine.
namespace zezi::bench
{
struct SongEvent
{
    std::int64_t sample = 0;
    juce::MidiMessage message;
};

struct SongPart
{
    // The factory patch's path under the bank folder.
    std::string patch;
    int channel = 1;
    // Ordered by sample.
    std::vector<SongEvent> events;
};

std::vector<SongPart> makeSong(double seconds, double sampleRate, std::uint32_t seed);

// Note-ons over all parts.
int countNotes(const std::vector<SongPart>& song);
} // namespace zezi::bench
