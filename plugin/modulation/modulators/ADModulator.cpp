/*
 * Turns the controls of an attack-decay envelope into a modulation value for the instrument and
 * for each voice. The refresh methods read the modulated controls and pass them through configure,
 * which sets the times and curves of the mono or voice envelope. The value methods then check the
 * trigger input, restart a finished envelope that is cycling, advance it one step and scale the
 * result by the amplitude. While polyphonic, the mono value is the last step of the displayed
 * voice, which getNextValueForVoice leaves in lastVoiceValue.
 */
#include "modulation/modulators/ADModulator.h"

#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterModulationFrequency.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/TempoRecordLookup.h"

#include <cstring>

namespace
{
constexpr float durationDefault = 0.5f;
constexpr float centreDefault = 0.5f;
// TILT 0..1 spans this share of the duration for the decay, starting from the smallest one.
constexpr double tiltSpan = 0.98;
// With the span above, the decay share runs from 0.01 to 0.99, so neither stage loses its whole
// share of the duration at the ends of TILT.
constexpr double tiltFloor = 0.01;
constexpr float curveScale = 2.0f;

// Linear, so 0.5 gives 2 seconds. The function below is its inverse and has to change with it.
float durationFromNormalised(float n)
{
    return ADModulator::longestFreeDuration * n;
}

float durationToNormalised(float seconds)
{
    return seconds / ADModulator::longestFreeDuration;
}

const char* const adHelp =
    "AD Envelope: This is a percussive Attack-Decay envelope. This envelope does not have a Hold/Sustain "
    "stage, so the length of the incoming gate or trigger does not matter. It generates a rising Attack "
    "stage that is followed immediately by a falling Decay stage. This type of envelope is frequently used "
    "for synthesizing drum hits.";
const char* const durationHelp = "Duration: Sets the total duration on the envelope.";
const char* const tiltHelp =
    "Tilt: Sets the attack-decay ratio of the envelope. At 100%, the envelope will have an instantaneous "
    "attack with a decay equal to the length of the envelope's duration. At -100%, the envelope will have an "
    "instantaneous decay. At 0%, the attack and decay lengths will be equal.";
const char* const shapeHelp =
    "Shape: At 0%, the attack and decay stages will be linear. At 100%, the attack will be exponential "
    "while the decay will be logarithmic. At -100%, the decay will be exponential while the attack will be "
    "logarithmic.";
const char* const tempoSyncHelp =
    "Tempo Sync: Enables tempo syncing (music note) or free-running (Millisecond) frequency selection. When "
    "tempo syncing is enabled, the dur slider can only select times that are divisions of the host tempo.";
const char* const cycleHelp =
    "Cycle: Causes envelope to continually cycle. Enabling cycle will trigger the envelope if it was not "
    "already running.";
const char* const triggerHelp = "Trigger: This trigger will trigger the envelope.";

// A white disc with an attack-decay curve across it.
const char* const iconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
                            R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
                            R"(<path d="M6 31 Q12 30 15 12 Q19 28 38 31" fill="none" stroke="#000000" )"
                            R"(stroke-width="2.5" stroke-linecap="round"/></svg>)";
} // namespace

ADModulator::ADModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    // May be null; configure then keeps the free-running duration even with the sync switch on.
    tempo = findTempoRecord(&m.getProcessor());
    voiceEnvelopes = std::make_unique<std::array<QMADSR, numVoices>>();
    monoEnvelope.setADMode(true);
    for (auto& envelope : *voiceEnvelopes)
        envelope.setADMode(true);
    // Without a host domain the envelopes keep the one they were constructed with.
    if (auto* domain = m.getProcessor().hostDomain.get())
    {
        monoEnvelope.setDomain(*domain);
        for (auto& envelope : *voiceEnvelopes)
            envelope.setDomain(*domain);
    }

    trigger = std::make_unique<Trigger>(this, "ResetTrigger", false);
    trigger->setTopLeftPosition(triggerX, triggerY);
    trigger->setTooltip(TRANS(triggerHelp));
    addAndMakeVisible(*trigger);

    durationSlider = std::make_unique<ModulationSlider>(
        "DUR", "S", durationFromNormalised, durationToNormalised, durationDefault, this, &m, "xml");
    durationSlider->setHelpText(TRANS(durationHelp));
    // The cast gives null if the slider made another kind of parameter, which is why
    // refreshControls tests the pointer.
    durationParameter = dynamic_cast<QMParameterModulationFrequency*>(durationSlider->getParameter());
    tiltSlider = std::make_unique<ModulationSlider>(
        "TILT", new QMParameterPercentBipolar("TILT", centreDefault, "TILT"), this, &m, false);
    tiltSlider->setHelpText(TRANS(tiltHelp));
    shapeSlider = std::make_unique<ModulationSlider>(
        "SHAPE", new QMParameterPercentBipolar("SHAPE", centreDefault, "SHAPE"), this, &m, false);
    shapeSlider->setHelpText(TRANS(shapeHelp));

    // Each control is placed from the right edge of the one before it, so the order of these calls
    // matters and a change of width moves all that follow.
    durationSlider->setTopLeftPosition(amplitudeSlider->getRight(), knobY);
    tiltSlider->setTopLeftPosition(durationSlider->getRight(), knobY);
    shapeSlider->setTopLeftPosition(tiltSlider->getRight(), knobY);
    for (auto* s : {durationSlider.get(), tiltSlider.get(), shapeSlider.get()})
        addAndMakeVisible(*s);

    tempoSyncButton = std::make_unique<EffectTempoSyncButton>(this, &m);
    tempoSyncButton->setHelpText(TRANS(tempoSyncHelp));
    tempoSyncButton->getProperties().set("customSpacing", true);
    tempoSyncButton->setTopLeftPosition(durationSlider->getRight(), switchY);
    addAndMakeVisible(*tempoSyncButton);
    titleBarItems.add(tempoSyncButton.get());

    cycleButton = std::make_unique<EffectButtonModulated>("CYCLE", "active", 0.0f, this, &m, true, "xml");
    cycleButton->setHelpText(TRANS(cycleHelp));
    cycleButton->getParameter()->randomizable = false;
    cycleButton->getParameter()->lockable = false;
    // A modulator's own input, saved as such with its cables.
    if (auto* pin = cycleButton->getPin())
        pin->isEffectParameter = false;
    cycleButton->setTopLeftPosition(shapeSlider->getRight(), cycleY);
    addAndMakeVisible(*cycleButton);

    // The panel width comes from the last control in the chain, so this has to wait until the
    // cycle button is placed.
    setSize(cycleButton->getRight() + rightMargin, getHeight());
    setMinimised(false, true);

    // readFromXml compares the saved type with this same string; the two have to change together.
    id = "admod";
    name = "AD";
    helpText = TRANS(adHelp);
    icon = juce::Drawable::createFromImageData(iconSvg, std::strlen(iconSvg));
    applyColours();
    // Takes the place of the pin name passed to the trigger's constructor above.
    trigger->getPin().setParameterXmlName("ADTrigger");
    // Reads the sync button and the duration parameter, so both must exist by now.
    refreshControls();
}

ADModulator::~ADModulator() = default;

// An index out of range is clamped, not refused: -1 gives voice 0.
QMADSR& ADModulator::getVoiceEnvelope(int voice) noexcept
{
    return (*voiceEnvelopes)[(size_t)juce::jlimit(0, numVoices - 1, voice)];
}

int ADModulator::getCurrentVoice() const noexcept
{
    return getManager().getDisplayVoice();
}

// --- audio thread ----------------------------------------------------------------------------------------

float ADModulator::getNextValue(QMVoiceRecord&)
{
    // Checked before the mono test so that edges on the input are still followed while polyphonic,
    // and before process so that a restart already shows in this value.
    trigger->checkTrigger();
    const float amplitude = amplitudeSlider->getParameter()->getModulatedValue();
    if (!isMono())
        return value = amplitude * lastVoiceValue;
    // A finished envelope restarts before it is advanced, so a cycle has no idle step between
    // rounds. Turning CYCLE on also starts an envelope that had already ended.
    if (monoCycle && monoEnvelope.done)
        monoEnvelope.trigger(false);
    return value = amplitude * monoEnvelope.process();
}

float ADModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    const int v = juce::jlimit(0, numVoices - 1, voice);
    trigger->checkVoiceTrigger(v);
    auto& envelope = (*voiceEnvelopes)[(size_t)v];
    // The shift binds tighter than the mask: for voice 3 this tests bit 3 of voiceCycleBits.
    if ((voiceCycleBits >> v & 1u) != 0 && envelope.done)
        envelope.trigger(false);
    const float x = envelope.process();
    // Stored before the voice's amplitude is applied, because getNextValue multiplies it by the
    // mono amplitude itself.
    if (v == getCurrentVoice())
        lastVoiceValue = x;
    return value = amplitudeSlider->getParameter()->getModulatedValueForVoice(v) * x;
}

// The decay gets the share g and the attack the rest, so the two always add up to the duration.
// For 2 seconds, a tilt of 0.5 gives 1 and 1, and a tilt of 1 gives an attack of 0.02 and a decay
// of 1.98.
std::pair<double, double> ADModulator::splitDuration(float duration, float tilt) noexcept
{
    const double g = (double)tilt * tiltSpan + tiltFloor;
    return {(1.0 - g) * (double)duration, g * (double)duration};
}

void ADModulator::configure(QMADSR& envelope, float duration, float durationNormalised, float tilt,
                            float shape, float divisor, bool floorTimes) const noexcept
{
    float seconds = duration;
    // The switch is read by its mono value, so all voices are synced or free together. The
    // normalised duration picks the division in reverse: 0.75 gives index 5 and 0.5 gives index
    // 10, so turning DUR up lowers the index.
    if (tempoSyncButton->getParameter()->getModulatedValue() != 0.0f && tempo != nullptr)
        seconds = tempo->getSlowDivisionSeconds((int)(numDivisions * (1.0 - (double)durationNormalised)));
    const float d = seconds / divisor;
    auto [attack, decay] = splitDuration(d, tilt);
    // The floor applies after the division. A free duration of 0.1 seconds at full tilt gives a
    // voice an attack of 0.001 / 16 = 0.0000625, which is raised to 0.0001, while the decay of
    // about 0.0062 stays. The sum can therefore exceed the requested duration.
    if (floorTimes)
    {
        attack = juce::jmax(attack, shortestVoiceTime);
        decay = juce::jmax(decay, shortestVoiceTime);
    }
    envelope.setAttackTime((float)attack);
    envelope.setDecayTime((float)decay);
    // Both stages take the same signed curve; a shape of 0.5 sets 1.0 on each.
    const float curve = shape * curveScale;
    envelope.setAttackCurve(curve);
    envelope.setDecayCurve(curve);
}

void ADModulator::refreshParameters()
{
    // The duration is passed in both forms because configure uses the seconds when free-running
    // and the normalised value when synced.
    const auto* d = durationSlider->getParameter();
    configure(monoEnvelope, d->getModulatedValue(), d->getModulatedNormalisedValue(),
              tiltSlider->getParameter()->getModulatedNormalisedValue(),
              shapeSlider->getParameter()->getModulatedValue(), monoTimeDivisor, false);
    monoCycle = cycleButton->getParameter()->getModulatedValue() != 0.0f;
}

void ADModulator::refreshParametersForVoice(int voice)
{
    const int v = juce::jlimit(0, numVoices - 1, voice);
    const auto* d = durationSlider->getParameter();
    configure((*voiceEnvelopes)[(size_t)v], d->getModulatedValueForVoice(v),
              d->getModulatedNormalisedValueForVoice(v),
              tiltSlider->getParameter()->getModulatedNormalisedValueForVoice(v),
              shapeSlider->getParameter()->getModulatedValueForVoice(v), voiceTimeDivisor, true);
    // One bit per voice, so only this voice's flag changes: voice 3 sets or clears the value 8.
    // The 32-bit mask limits numVoices to 32.
    const auto bit = 1u << v;
    if (cycleButton->getParameter()->getModulatedValueForVoice(v) != 0.0f)
        voiceCycleBits |= bit;
    else
        voiceCycleBits &= ~bit;
}

void ADModulator::retrigger(Trigger*)
{
    monoEnvelope.trigger(false);
}

void ADModulator::retriggerVoice(Trigger* from, int voice)
{
    // Ignored here instead of clamped, so a stray index cannot restart the first or last voice.
    if (voice < 0 || voice >= numVoices)
        return;
    (*voiceEnvelopes)[(size_t)voice].trigger(false);
    if (from == nullptr && voice == getCurrentVoice())
        monoEnvelope.trigger(false);
}

// --- message thread --------------------------------------------------------------------------------------

juce::Image ADModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    juce::Path path;
    // Drawn in the pixels of the 100 by 100 image, where y grows downward: the line rises from 50
    // to 5 over the first 30, stays flat for 5 and falls back over the remaining 65.
    path.startNewSubPath(0.0f, 50.0f);
    path.quadraticTo(15.0f, 50.0f, 30.0f, 5.0f);
    path.lineTo(35.0f, 5.0f);
    path.quadraticTo(55.0f, 50.0f, 100.0f, 50.0f);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(iconStroke));
    return image;
}

void ADModulator::readFromXml(juce::XmlElement& element)
{
    // The base class reads first so that the sync setting below has the last word.
    Modulator::readFromXml(element);
    // States saved before the switch existed keep their free-running duration.
    if (element.getStringAttribute("type") != "admod")
        return;
    // A state with no buttons element at all is left as the base class read it.
    if (const auto* buttons = element.getChildByName("buttons"))
        if (buttons->getChildByAttribute("name", "T") == nullptr)
            setTempoSync(false);
}

void ADModulator::refreshControls()
{
    Modulator::refreshControls();
    const bool synced = tempoSyncButton->getParameter()->getModulatedValue() > 0.0f;
    if (durationParameter != nullptr && synced != durationParameter->tempoSynced)
    {
        // Stored before the call, so a refresh made from inside setTempoSync would find the two
        // equal and stop there. The comparison above also keeps repeated refreshes from applying
        // the same mode again.
        durationParameter->tempoSynced = synced;
        setTempoSync(synced);
    }
}

void ADModulator::buttonClicked(juce::Button* button)
{
    Modulator::buttonClicked(button);
    // A click on the switch is applied at once, without waiting for refreshControls to notice the
    // change.
    if (button == tempoSyncButton->button.get())
        setTempoSync(button->getToggleState());
}
