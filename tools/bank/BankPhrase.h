#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zezi::bank
{
/** The test phrase of a category, at 120 BPM from time 0: notes chosen to suit the sounds it holds (a
    low line for basses, a held chord for pads, short hits for percussion ...), velocity 100. With
    `expression`, every note plays on a channel of its own (MPE's member channels 2..16) and swells in
    pressure and slide while it is held. */
struct BankPhrase
{
    juce::MidiMessageSequence events; // time stamps in seconds
    double lastNoteOff = 0.0;

    static BankPhrase forCategory(const juce::String& category, bool expression);
};
} // namespace zezi::bank
