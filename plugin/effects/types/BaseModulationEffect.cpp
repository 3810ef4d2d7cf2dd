/*
 * Turns the RANGE selector, the RATE knob and the Follow MIDI switch into one oscillator frequency
 * for the derived effects. applyRangeMode pushes the selected item into the rate parameter on the
 * audio thread and publishes the flags as atomics, and getRateHz then reads the parameter. A
 * change of range also raises needsRefresh, which refreshControls consumes to rewrite the knob's
 * text, so the audio thread touches no component. The remaining helpers build sliders and set
 * defaults for derived constructors.
 */
#include "effects/types/BaseModulationEffect.h"

#include "effects/EffectRow.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMInstrument.h"

#include <cmath>
#include <cstring>

namespace
{
// A small keyboard: three white keys with two black keys between them; off adds two crossing strokes.
const char* const keyboardOnSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
    R"(<rect x="30" y="50" width="140" height="100" fill="none" stroke="#000000" stroke-width="10"/>)"
    R"(<path d="M77 50V150M123 50V150" stroke="#000000" stroke-width="8"/>)"
    R"(<rect x="63" y="50" width="28" height="58" fill="#000000"/>)"
    R"(<rect x="109" y="50" width="28" height="58" fill="#000000"/></svg>)";

const char* const keyboardOffSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
    R"(<rect x="30" y="50" width="140" height="100" fill="none" stroke="#000000" stroke-width="10"/>)"
    R"(<path d="M77 50V150M123 50V150" stroke="#000000" stroke-width="8"/>)"
    R"(<rect x="63" y="50" width="28" height="58" fill="#000000"/>)"
    R"(<rect x="109" y="50" width="28" height="58" fill="#000000"/>)"
    R"(<path d="M20 20L180 180M180 20L20 180" stroke="#000000" stroke-width="10"/></svg>)";

const char* const rateHelpText = "Rate: Sets the frequency of the tremolo effect.";
const char* const rangeHelpText = "RANGE: Sets the range of the ring modulator's internal oscillator.";
const char* const followMidiHelpText =
    "Follow MIDI: When active, the frequency of this effect will be scaled "
    "based on the most recently played MIDI note.";
const char* const transposeKey = "Transpose";

// Sets the button without a notification, so that showing an item does not trigger the selector's
// own change handling. An item without a button is ignored.
void showItem(QMRadioCombo& combo, int item)
{
    if (auto* button = combo.buttons[item])
        button->setToggleState(true, juce::dontSendNotification);
}

// Both kinds carry the same name, key and default, and come back through the common base type, so
// the rest of the class handles them alike.
std::unique_ptr<QMQuantizedFreqParam> makeRateParameter(QMPluginProcessor* processor, bool bipolar)
{
    if (bipolar)
        return std::make_unique<QMQuantizedBipolarFreqParam>(processor, "Frequency", "Freq",
                                                             BaseModulationEffect::rateDefault);
    return std::make_unique<QMQuantizedFreqParam>(processor, "Frequency", "Freq",
                                                  BaseModulationEffect::rateDefault);
}
} // namespace

// The two flags form a pair that covers the four items: Low has neither, Synced and High have one
// each, and Quantized (3) has both. Any other number falls through to Low.
BaseModulationEffect::RangeFlags BaseModulationEffect::flagsForRangeMode(int mode) noexcept
{
    switch (mode)
    {
    case synced:
        return {true, false};
    case high:
        return {false, true};
    case quantized:
        return {true, true};
    case low:
    default:
        return {false, false};
    }
}

BaseModulationEffect::BaseModulationEffect(EffectRow* r, EffectComponent* f, bool withWave, bool bipolar)
    : Effect(r, f), bipolarRate(bipolar)
{
    // Without a row there is no processor, and transpose stays null as well. getRateHz tests both
    // and uses a factor of 1 in their place.
    processor = r != nullptr ? &r->getProcessor() : nullptr;
    transpose = processor != nullptr ? processor->findParameterByXmlKey(transposeKey) : nullptr;

    auto parameter = makeRateParameter(processor, bipolar);
    if (bipolar)
    {
        parameter->randomMinimum = bipolarRandomMinimum;
        parameter->randomMaximum = bipolarRandomMaximum;
    }
    // The plain pointer is taken before release() empties the unique_ptr. It stays in use for the
    // life of the effect, so the rate slider's parameter must not be replaced.
    rateParameter = parameter.get();
    rate = makeSlider("RATE", parameter.release(), rateHelpText);

    const juce::StringArray rangeItems{"Low", "Synced", "High", "Quantized"};
    range = makeRadioCombo("RANGE", "RangeType", "Range", rangeItems, 0.0f, selectorWidth, 1);
    range->setTooltip(rangeHelpText);
    if (withWave)
    {
        wave = makeRadioCombo("RANGE", "WaveType", "Wave", {"Tri", "Sine", "Saw", "Square"}, 0.0f,
                              selectorWidth, 1);
        wave->setTooltip(rangeHelpText);
    }
    // wave is null when the effect was built without a wave selector, hence the test inside the
    // loop.
    for (auto* combo : {range.get(), wave.get()})
        if (combo != nullptr)
        {
            combo->getParameter()->randomMinimum = 0.0f;
            combo->getParameter()->randomMaximum = 1.0f;
        }

    followMidi = std::make_unique<EffectIconButton>(this, getManager(), "MIDI", 0.0f, keyboardOffSvg,
                                                    std::strlen(keyboardOffSvg), keyboardOnSvg,
                                                    std::strlen(keyboardOnSvg));
    followMidi->setHelpText(followMidiHelpText);
    followMidi->getProperties().set("customSpacing", true);
    addAndMakeVisible(*followMidi);
    // The header list holds a plain pointer, while the followMidi member owns the button.
    headerItems.push_back(followMidi.get());

    setSize(minimumExpandedWidth, getHeight());
    id = "modUnused";
    category = 6;
    displayName = "Delay";
    // Virtual calls made in a constructor do not reach derived overrides, so a derived effect has
    // to run its own updateParameters once its controls exist.
    Effect::updateParameters();
}

BaseModulationEffect::~BaseModulationEffect() = default;

// The flags are stored on each call, but a refresh is requested only when the parameter really
// changed. Moving from Low to Quantized sets both flags and requests one refresh; the next call
// with the same item requests none.
void BaseModulationEffect::applyRangeMode()
{
    RangeFlags flags;
    const bool changed = applyRangeItem(range->getParameter()->getModulatedValue(), *rateParameter, flags);
    rateSynced.store(flags.synced, std::memory_order_relaxed);
    rateHigh.store(flags.high, std::memory_order_relaxed);
    if (changed)
        needsRefresh.store(true, std::memory_order_relaxed);
}

bool BaseModulationEffect::applyRangeItem(float item, QMQuantizedFreqParam& p, RangeFlags& flags)
{
    // The range test comes before the cast, because converting NaN or a huge float to int is
    // undefined. NaN fails both comparisons and gives Low, as do -1 and 3.5, while 2.7 truncates
    // to 2, High.
    flags = flagsForRangeMode(item >= 0.0f && item <= (float)quantized ? (int)item : low);
    // flags is already filled at this point, so the caller gets valid flags even when nothing
    // changes. The early return also spares the parameter from deriving its scaled value again on
    // each update.
    if (p.isQuantised() == flags.synced && p.isAudioRate() == flags.high)
        return false;
    p.setQuantised(flags.synced);
    p.setAudioRate(flags.high);
    return true;
}

// With Follow MIDI on, the knob's frequency is multiplied by the transpose value and the last
// note's ratio: 2 Hz with a transpose of 1 and a ratio of 1.5 gives 3 Hz. A missing transpose
// parameter or instrument counts as 1.
float BaseModulationEffect::getRateHz()
{
    float hz = rateParameter->getTempoSyncedValue();
    if (followMidi->getParameter()->getModulatedValue() > 0.0f)
    {
        const float t = transpose != nullptr ? transpose->getModulatedValue() : 1.0f;
        const auto* instrument = processor != nullptr ? processor->instrument.get() : nullptr;
        const float n =
            instrument != nullptr ? instrument->lastNoteRatio.load(std::memory_order_relaxed) : 1.0f;
        hz *= t * n;
    }
    // An infinite or NaN product becomes 0 Hz, so that it cannot enter an oscillator's phase and
    // stay there.
    return std::isfinite(hz) ? hz : 0.0f;
}

void BaseModulationEffect::refreshControls()
{
    Effect::refreshControls();
    // exchange reads and clears the request in one step, so a range change that arrives during the
    // refresh raises the flag again and is handled next time. The flag starts true, which makes
    // the first refresh write the text.
    if (!needsRefresh.exchange(false, std::memory_order_relaxed))
        return;
    rate->refreshValueText();
    if (bipolarRate)
    {
        // A signed rate is drawn from the centre only in Low and High. Synced and Quantized both
        // set the synced flag and turn the centre display off.
        const bool fromCentre = !isRateSynced();
        if (rate->knob->getDisplayFlag() != fromCentre)
        {
            rate->knob->setDisplayFlag(fromCentre);
            rate->knob->repaint();
        }
    }
}

void BaseModulationEffect::resetToDefaults()
{
    Effect::resetToDefaults();
    // A start range lives in the scaled value alone; the base's reset leaves it while the normalised
    // value already equals the default.
    for (auto* combo : {range.get(), wave.get()})
        if (combo != nullptr)
        {
            auto* p = combo->getParameter();
            // The default is a normalised value while setScaledValue takes the item's index, so it
            // is converted first. The button is then set to match.
            const int item = p->getItemIndexForValue(p->getDefaultValue());
            p->setScaledValue((float)item, false);
            showItem(*combo, item);
        }
}

// The knob's text depends on the new maximum, but it is only marked here and rewritten by the next
// refreshControls.
void BaseModulationEffect::setRateLowMaximum(float hz)
{
    rateParameter->setSlowMaximum(hz);
    markRateForRefresh();
}

// Parameter, knob and double-click value must all move together, or the knob would show or return
// to the old default. The knob is set silently because the parameter already holds the value, and
// the text is refreshed last so that it reads the new one. Alt-click resets the knob too.
void BaseModulationEffect::setSliderDefault(EffectSlider& slider, float normalisedDefault)
{
    auto* p = slider.getParameter();
    p->defaultValue = normalisedDefault;
    p->setValue(normalisedDefault);
    slider.knob->setValue(normalisedDefault, juce::dontSendNotification);
    slider.knob->setDoubleClickReturnValue(true, normalisedDefault, juce::ModifierKeys::altModifier);
    slider.refreshValueText();
}

void BaseModulationEffect::setMixDefault(float normalisedDefault, float randomMinimum, float randomMaximum)
{
    auto& mix = getMixSlider();
    setSliderDefault(mix, normalisedDefault);
    mix.getParameter()->randomMinimum = randomMinimum;
    mix.getParameter()->randomMaximum = randomMaximum;
    // The mix jumps to the new value instead of gliding there from the old default when sound
    // starts.
    getDryWet().mix.jumpTo(mix.getParameter()->getModulatedValue());
}

// Only the selector's item and its button change here; the rate parameter's flags follow at the
// next applyRangeMode.
void BaseModulationEffect::startOnRange(int item)
{
    range->getParameter()->setScaledValue((float)item, false);
    showItem(*range, item);
}

// Returns a new object through a plain pointer, which the caller must hand on to an owner, as the
// slider makers below do. One branch is cast so that both have the common type QMParameter*.
QMParameter* BaseModulationEffect::makePercent(const juce::String& name, float normalisedDefault,
                                               float randomMinimum, float randomMaximum, bool bipolar)
{
    QMParameter* p =
        bipolar ? static_cast<QMParameter*>(new QMParameterPercentBipolar(name, normalisedDefault, name))
                : new QMParameterPercent(name, normalisedDefault, name);
    p->randomMinimum = randomMinimum;
    p->randomMaximum = randomMaximum;
    return p;
}

// The label is free, but the parameter is always named "Feedback", so relabelling the knob leaves
// its XML key alone.
std::unique_ptr<EffectSlider> BaseModulationEffect::makeFeedbackSlider(const juce::String& label,
                                                                       float normalisedDefault,
                                                                       float randomMinimum,
                                                                       float randomMaximum,
                                                                       const juce::String& tooltip)
{
    auto slider = makeSlider(
        label, makePercent("Feedback", normalisedDefault, randomMinimum, randomMaximum, true), tooltip);
    slider->shortLabel.setText("FB", juce::dontSendNotification);
    slider->knob->setDisplayFlag(true);
    return slider;
}

// Starts in the middle of an unsigned 0 to 1 range, and random values may use all of it.
std::unique_ptr<EffectSlider> BaseModulationEffect::makeStereoSlider()
{
    return makeSlider(
        "STEREO", makePercent("Stereo", 0.5f, 0.0f, 1.0f),
        "Stereo: Determines the difference of phase shift between the left and right channels.");
}
