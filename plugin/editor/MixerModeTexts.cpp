/*
 * Keeps a fixed table of display texts, one row per mixer mode, and finds a row by its mode
 * number. The number is used directly as the index, so the order of the rows must match the order
 * of the mode values. Callers get a pointer into static storage, which they neither own nor free.
 */
#include "editor/MixerModeTexts.h"

#include <array>
#include <cstddef>

namespace
{
const char* const crossfadeHelp = "Crossfade between Oscillator 1 and Oscillator 2.";

// Fields run bipolar, caption, captionHelp, modeHelp. The size is fixed at numModes: an extra row
// does not compile, but a missing one compiles and leaves a last row with null text pointers.
const std::array<MixerModeTexts, MixerModeTexts::numModes> modes{{
    {true, "FADE", crossfadeHelp,
     "Linear XFade: In this mode, the mixer crossfades between Oscillators 1 and 2 using a linear "
     "algorithm."},
    {true, "FADE", crossfadeHelp,
     "Equal XFade: In this mode, the mixer crossfades between Oscillators 1 and 2. At 50%, both oscillators "
     "are summed at their current amplitude, without any gain reduction."},
    {true, "FADE", "Crossfade between the minimum value and maximum value between the two oscillators.",
     "Min-Max: In this mode, the amplitudes of the two oscillators are analyzed, and the minimum and maximum "
     "of the two are found and crossfaded. At 50%, this gives the sum of both oscillators."},
    {false, "ANALOG",
     "Crossfade between the digital multiplication of Oscillator 1 and 2 and a more analog style of ring "
     "modulation with diode simulation.",
     "Ring Mod: In this mode, the two oscillators are ring modulated together. Both a digital multiplication "
     "and an analog style with diode simulation are simulated."},
    {false, "ALGO", "Crossfade between various comparison algorithms.",
     "Compare: In this mode, many comparisons are found between the two oscillators. Some of the algorithms "
     "add rectification distortion, e.g. the positive half of Oscillator 1 summed with the negative half of "
     "Oscillator 2."},
    {false, "ALGO", "Crossfade between various wave terrain algorithms.",
     "Terrain: In this mode, a series of wave terrains are created which are then navigated by the two "
     "oscillators. The ALGO knob crossfades between the terrains, making a three-dimensional terrain."},
    {false, "ALGO", "Crossfade between various bitwise algorithms.",
     "Bitter: In this mode, many bitwise operations are applied to the oscillators. Examples are XOR, "
     "bitwise interleave and bitshifting."},
    {false, "ALGO", "Crossfade between various sample-and-hold mashups of the two oscillators.",
     "Ash: In this mode, various sample-and-hold algorithms are applied to the oscillators. For example, "
     "Oscillator 2 samples and holds Oscillator 1 at its zero crossings, or the reverse."},
}};
} // namespace

// The range is checked before the cast, since -1 turned into an unsigned index would lie far
// outside the table. Mode 7 gives the "Ash" row; 8 and -1 give nullptr, so callers must test the
// result.
const MixerModeTexts* MixerModeTexts::forMode(int mode)
{
    return mode >= 0 && mode < numModes ? &modes[static_cast<std::size_t>(mode)] : nullptr;
}
