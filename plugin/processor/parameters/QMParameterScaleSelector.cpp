/*
 * Fills a combo box with the scale names, one item per index. The index is what ties a name to its
 * behaviour: the quantized pitch parameter uses the same number to pick its snap table and to
 * switch quantising off at 0. Names and tables therefore have to stay in the same order.
 */
#include "QMParameterScaleSelector.h"

namespace
{
// The order matches the rows of snapTables in the pitch parameters, so a scale added, removed or
// moved here needs the same change there, and in both numScales constants. A name left out at the
// end still compiles and leaves a null pointer in the last entry.
const char* const scaleNames[QMParameterScaleSelector::numScales] = {"No Quantization",
                                                                     "Chromatic",
                                                                     "Major",
                                                                     "Minor",
                                                                     "Harmonic Minor",
                                                                     "Jazz Minor",
                                                                     "Minor Pentatonic",
                                                                     "Major Pentatonic",
                                                                     "Suspended Pentatonic",
                                                                     "Blues Minor Pentatonic",
                                                                     "Blues Major Pentatonic",
                                                                     "Blues Minor Hexatonic",
                                                                     "Blues Major Hexatonic",
                                                                     "Dorian",
                                                                     "Phrygian",
                                                                     "Lydian",
                                                                     "Mixolydian",
                                                                     "Locrian",
                                                                     "Octaves",
                                                                     "Octaves + Fifths",
                                                                     "Whole Tone",
                                                                     "Double Harmonic",
                                                                     "Enigmatic",
                                                                     "Hungarian Minor",
                                                                     "Bebop Dominant",
                                                                     "Bebop Major"};
} // namespace

// The default 0.04 is 1 / 25, the place of index 1 when 26 items are spread over 0..1, so it has
// to be worked out again if numScales changes.
QMParameterScaleSelector::QMParameterScaleSelector(const juce::String& name, const juce::String& key)
    : QMParameterComboBox(name, 0.04f, numScales, key)
{
    for (int i = 0; i < numScales; ++i)
        setItemText(i, getScaleName(i));
}

juce::String QMParameterScaleSelector::getScaleName(int index)
{
    // The single test rejects negative indices as well as 26 and above, so the array is not read
    // outside its bounds.
    return juce::isPositiveAndBelow(index, numScales) ? juce::String(scaleNames[index]) : juce::String();
}
