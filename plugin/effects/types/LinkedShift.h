#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class Effect;
class EffectLinkButton;
class EffectSlider;
class ModulationComboBox;
class ModulationManager;
class QMPitchShiftParam;
class QMQuantizedPitchParam;

// The left and right shift parameters of the pitch effects: one scale for both, and a link that makes
// the right follow the left.
namespace LinkedShift
{
// A scale-snapped shift of the given octaves each way, randomised within 0.1..0.9.
QMQuantizedPitchParam* makeQuantizedShift(const char* name, const char* key, int octaves);
// A shift knob: drawn from its centre, with a short label while minimised.
void showAsShift(EffectSlider& slider, const char* shortLabel);
// The "Scale" selector, shown in the effect's panel.
std::unique_ptr<ModulationComboBox> addQuantizeSelector(Effect& effect, ModulationManager* manager);
// The "L" switch with its help text, at the right of the effect's header.
std::unique_ptr<EffectLinkButton> addLinkButton(Effect& effect, ModulationManager* manager,
                                                const juce::String& help);
// Audio thread: selects the scale on both; true when either changed (their value texts are stale).
bool applyScale(QMQuantizedPitchParam& left, QMQuantizedPitchParam& right, int scaleIndex);
// Audio thread: the right channel's pitch ratio. Linked, the right parameter takes the left knob by a
// plain store (no listener, owner hook or host notification) and the ratio is the left one.
float rightRatio(QMPitchShiftParam& left, QMPitchShiftParam& right, bool linked);
} // namespace LinkedShift
