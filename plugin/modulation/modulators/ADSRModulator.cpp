/*
 * Produces a gated attack-decay-sustain-release envelope for the instrument and for each voice.
 * Seven parameters, held in one array by index, feed the panel's display, the saved state and
 * configure, which sets them on the envelopes during the refresh calls. Notes arrive as retriggers
 * and releases without a trigger and go through noteOn and noteOff, which also drive the mono
 * envelope when the voice is the last one started. A patched trigger moves only the envelope it
 * addresses. The value methods advance the envelopes and apply the amplitude.
 */
#include "modulation/modulators/ADSRModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMValueMaps.h"
#include "processor/state/QMXmlReader.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// The two functions are a pair: from turns the normalised value into the scaled one, and to is its
// inverse.
struct ParameterRow
{
    const char* name;
    const char* key;
    float defaultValue;
    QMParameter::MapFunction from;
    QMParameter::MapFunction to;
};

// Rows are found by the index constants of ADSRModulator, so their order has to match those
// constants; a swapped row would give a stage another one's range and default.
const ParameterRow parameterRows[ADSRModulator::numParameters] = {
    {"Attack", "Attack", 0.334716469f, mapEnvelopeTime, unmapCube20},
    {"Attack Curve", "Attack_Curve", 0.2f, mapCurve, unmapCurve},
    {"Decay", "Decay", 0.334716469f, mapEnvelopeTime, unmapCube20},
    {"Decay Curve", "Decay_Curve", 0.8f, mapCurveInverted, unmapCurveInverted},
    {"Sustain", "Sustain", 0.65f, mapPassThrough, mapPassThrough},
    {"Release", "Release", 0.5f, mapEnvelopeTime, unmapCube20},
    {"Release Curve", "Release_Curve", 0.8f, mapCurveInverted, unmapCurveInverted},
};

// Links a knob to its parameter by index, because the curves sit between the stages in the
// parameter table: SUSTAIN is the third knob but the fifth parameter row.
struct StageRow
{
    const char* name;
    int parameter;
    const char* help;
};

const StageRow stageRows[4] = {
    {"ATTACK", ADSRModulator::attackIndex, "Attack: Sets the envelope attack."},
    {"DECAY", ADSRModulator::decayIndex, "Decay: Sets the envelope decay."},
    {"SUSTAIN", ADSRModulator::sustainIndex, "Sustain: Sets the envelope sustain."},
    {"RELEASE", ADSRModulator::releaseIndex, "Release: Sets the envelope release."},
};

// The constructor tests for the same three indices when it decides what ownedCurves keeps, so both
// places have to agree.
constexpr int curveIndices[] = {ADSRModulator::attackCurveIndex, ADSRModulator::decayCurveIndex,
                                ADSRModulator::releaseCurveIndex};

// "value" of an "adsrParam" that means no value.
constexpr double noValue = -999.0;

const char* const adsrHelpText =
    "ADSR Envelope: This is the classic Attack-Decay-Sustain-Release envelope, perhaps the most common type "
    "of envelope seen on synthesizers. Upon the reception of a gate, the rising Attack stage is started. "
    "Once "
    "the Attack stage is complete, the falling Decay stage will lead to an amplitude set by Sustain. The "
    "Sustain stage will be active for as long as the input gate is true. Once the input gate goes low, the "
    "falling Release stage will bring the envelope down to zero.";

// A white disc carrying a black envelope outline.
const char* const iconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
    R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
    R"(<path d="M7 30 Q10 30 13 13 Q15 18 19 18 L28 18 Q31 30 37 30" fill="none" stroke="#000000" )"
    R"(stroke-width="2.5" stroke-linecap="round"/></svg>)";

float identity(float x)
{
    return x;
}

// A parameter open to automation is set with notification, any other one silently. Null is
// ignored.
void setDefault(QMParameter* p)
{
    if (p == nullptr)
        return;
    if (p->isAutomatable())
        p->setValueAndNotify(p->getDefaultValue());
    else
        p->setValue(p->getDefaultValue());
}
} // namespace

ADSRModulator::ADSRModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f), display(m)
{
    // The curves are the modulator's; the four stage parameters go to their sliders below.
    std::array<QMParameter*, numParameters> made{};
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterRows[i];
        auto p = std::make_unique<QMParameter>(row.name, row.defaultValue, row.from, row.to, "", row.key);
        p->notAutomatable = true;
        // The array keeps plain pointers to all seven, whoever ends up owning them.
        made[(size_t)i] = p.get();
        // A released parameter has no owner until its slider is built further down, so the loop
        // that creates the sliders has to cover every index that is not a curve.
        if (i == attackCurveIndex || i == decayCurveIndex || i == releaseCurveIndex)
            ownedCurves[(size_t)i] = std::move(p);
        else
            p.release();
    }
    // Has to be set before the sliders are built, as they take their parameters from this array.
    parameters = made;

    trigger = std::make_unique<Trigger>(this, "ResetTrigger", false);
    trigger->setTopLeftPosition(triggerX, triggerY);
    const juce::String triggerTip = TRANS("Trigger: This trigger will trigger the envelope.");
    trigger->setTooltip(triggerTip);
    // JUCE asks the component under the mouse for its tooltip, so the children that cover the
    // trigger need the text as well.
    for (auto* child : trigger->getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(child))
            client->setTooltip(triggerTip);
    addAndMakeVisible(*trigger);

    display.setBounds(trigger->getRight() + displayGap, displayY, displayWidth, displayHeight);
    addAndMakeVisible(display);
    layoutControls.insert(0, &display);

    durationSlider =
        std::make_unique<ModulationSlider>("DUR", "", identity, identity, 0.5f, this, &getManager(), "xml");

    // Each knob starts at the right edge of the one before it.
    int x = display.getRight();
    for (size_t i = 0; i < std::size(stageRows); ++i)
    {
        const auto& row = stageRows[i];
        // The slider owns its parameter and gives it a pin of the row.
        stageSliders[i] = std::make_unique<ModulationSlider>(row.name, parameters[(size_t)row.parameter],
                                                             this, &getManager(), false);
        stageSliders[i]->setHelpText(TRANS(row.help));
        stageSliders[i]->setTopLeftPosition(x, sliderY);
        addAndMakeVisible(*stageSliders[i]);
        x = stageSliders[i]->getRight();
    }
    display.setParameters(parameters);
    // The places above leave the trigger and AMP under the display: the panel takes the row's own layout
    // (display, trigger, AMP, the stage knobs), the same one a later collapse and expand gives it.
    setMinimised(false, true);
    // Comes after the layout call, because the panel width is taken from where the last knob ended
    // up.
    finishPanel(stageSliders.back()->getRight());

    id = "adsrmod";
    name = "ADSR";
    Modulator::helpText = TRANS(adsrHelpText);
    icon = juce::Drawable::createFromImageData(iconSvg, std::strlen(iconSvg));
    applyColours();

    // Takes the place of the pin name passed to the trigger's constructor above.
    trigger->getPin().setParameterXmlName("ADSRTrigger");
    // The voice methods use this without a null check, so it has to exist before any of them runs.
    voiceEnvelopes = std::make_unique<std::array<QMADSR, numVoices>>();
}

ADSRModulator::~ADSRModulator() = default;

void ADSRModulator::finishPanel(int rightEdge)
{
    setSize(rightEdge + rightMargin, panelHeight);
    setFullSize((float)getWidth(), (float)panelHeight);
}

// Moves the panel and the envelopes onto parameters owned elsewhere, which have to stay alive as
// long as they are bound. The list must not contain this object's own curves, since they are
// destroyed here. A null stage entry leaves its slider on the old parameter, yet the array still
// takes the null.
void ADSRModulator::bindParameters(const std::array<QMParameter*, numParameters>& list)
{
    for (size_t i = 0; i < stageSliders.size(); ++i)
    {
        auto* p = list[(size_t)stageRows[i].parameter];
        if (p != nullptr && stageSliders[i] != nullptr)
            stageSliders[i]->setParameter(p);
    }
    for (int i : curveIndices)
        ownedCurves[(size_t)i].reset();
    parameters = list;
    display.setParameters(parameters);
}

// An index out of range is clamped to the nearest voice, so -1 gives voice 0.
QMADSR& ADSRModulator::getVoiceEnvelope(int voice) noexcept
{
    return (*voiceEnvelopes)[(size_t)juce::jlimit(0, numVoices - 1, voice)];
}

bool ADSRModulator::isTriggerPatched() const
{
    return trigger != nullptr && trigger->getPin().getNumSources() > 0;
}

// --- audio thread ----------------------------------------------------------------------------------------

float ADSRModulator::getNextValue(QMVoiceRecord&)
{
    // Comes first so that edges are followed in both modes and a restart already shows in this
    // value.
    trigger->checkTrigger();
    const float amplitude = amplitudeSlider->getParameter()->getModulatedValue();
    // With no mono/poly button the modulator counts as mono. While polyphonic the mono envelope is
    // not advanced; it stays at the step it had reached.
    if (getMonoPolyButton() != nullptr && !isMono())
        return amplitude * lastVoiceValue;
    return amplitude * monoEnvelope.process();
}

float ADSRModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    const int v = juce::jlimit(0, numVoices - 1, voice);
    trigger->checkVoiceTrigger(v);
    const float x = (*voiceEnvelopes)[(size_t)v].process();
    // The bare envelope is kept, without the voice's amplitude. If it is at 0.5 with a voice
    // amplitude of 0.8 and a mono amplitude of 0.6, the voice returns 0.4 and the mono value is
    // 0.3.
    if (v == getLastStartedVoice())
        lastVoiceValue = x;
    return amplitudeSlider->getParameter()->getModulatedValueForVoice(v) * x;
}

// Only the times are divided, since they depend on how often the envelope is advanced; the sustain
// level and the curves do not.
void ADSRModulator::configure(QMADSR& envelope, float a, float ac, float d, float dc, float s, float r,
                              float rc, float divisor) noexcept
{
    envelope.setAttackTime(a / divisor);
    envelope.setDecayTime(d / divisor);
    envelope.setReleaseTime(r / divisor);
    envelope.setSustainLevel(s);
    envelope.setAttackCurve(ac);
    // The falling stages take their curve with the sign reversed, so a decay curve of 1.5 reaches
    // the envelope as -1.5 while the attack keeps its sign.
    envelope.setDecayCurve(-dc);
    envelope.setReleaseCurve(-rc);
}

void ADSRModulator::refreshParameters()
{
    // No entry is skipped here, unlike in the XML methods: all seven parameters have to be set
    // before the audio thread refreshes.
    auto value = [this](int i)
    {
        return parameters[(size_t)i]->getModulatedValue();
    };
    configure(monoEnvelope, value(attackIndex), value(attackCurveIndex), value(decayIndex),
              value(decayCurveIndex), value(sustainIndex), value(releaseIndex), value(releaseCurveIndex),
              monoTimeDivisor);
}

void ADSRModulator::refreshParametersForVoice(int voice)
{
    const int v = juce::jlimit(0, numVoices - 1, voice);
    auto value = [this, v](int i)
    {
        return parameters[(size_t)i]->getModulatedValueForVoice(v);
    };
    configure((*voiceEnvelopes)[(size_t)v], value(attackIndex), value(attackCurveIndex), value(decayIndex),
              value(decayCurveIndex), value(sustainIndex), value(releaseIndex), value(releaseCurveIndex),
              voiceTimeDivisor);
}

void ADSRModulator::retrigger(Trigger*)
{
    // Clears a release left over from an earlier gate before the attack restarts.
    monoEnvelope.cancelRelease();
    monoEnvelope.trigger(false);
}

void ADSRModulator::retriggerVoice(Trigger* from, int voice)
{
    // Without a trigger this is a note start, which may restart the mono envelope too and ignores
    // an index out of range. With one, only the voice's envelope restarts, and the index is
    // clamped.
    if (from == nullptr)
    {
        noteOn(voice);
        return;
    }
    auto& envelope = getVoiceEnvelope(voice);
    envelope.cancelRelease();
    envelope.trigger(false);
}

void ADSRModulator::release()
{
    monoEnvelope.release();
}

void ADSRModulator::releaseVoice(Trigger* from, int voice)
{
    // Mirrors retriggerVoice: a note end may release the mono envelope too, a falling trigger
    // input only the voice's own.
    if (from == nullptr)
    {
        noteOff(voice);
        return;
    }
    getVoiceEnvelope(voice).release();
}

void ADSRModulator::noteOn(int voice) noexcept
{
    if (voice < 0 || voice >= numVoices)
        return;
    auto& envelope = (*voiceEnvelopes)[(size_t)voice];
    envelope.cancelRelease();
    envelope.trigger(false);
    // The mono envelope follows the newest note only, so setLastStartedVoice has to be called
    // before this. If voice 3 starts while voice 2 is still recorded, the mono envelope does not
    // restart.
    if (voice == getLastStartedVoice())
    {
        monoEnvelope.cancelRelease();
        monoEnvelope.trigger(false);
    }
}

void ADSRModulator::noteOff(int voice) noexcept
{
    if (voice < 0 || voice >= numVoices)
        return;
    (*voiceEnvelopes)[(size_t)voice].release();
    // Ending an older note leaves the mono envelope held. With voice 1 started and then voice 2,
    // the end of voice 1 releases just that voice, and the end of voice 2 releases the mono
    // envelope as well.
    if (voice == getLastStartedVoice())
        monoEnvelope.release();
}

void ADSRModulator::setLastStartedVoice(int voice) noexcept
{
    // Clamped on the way in, so a stored index always names a voice. Relaxed order is enough
    // because the index stands alone and publishes no other data.
    lastStartedVoice.store(juce::jlimit(0, numVoices - 1, voice), std::memory_order_relaxed);
}

// --- message thread --------------------------------------------------------------------------------------

juce::Image ADSRModulator::createIcon(juce::Colour colour)
{
    return ModulatorPanelKit::drawStepCurve(colour);
}

void ADSRModulator::writeToXml(juce::XmlElement& element)
{
    Modulator::writeToXml(element);
    auto* list = element.createNewChildElement("adsrParams");
    for (auto* p : parameters)
    {
        if (p == nullptr)
            continue;
        auto* entry = list->createNewChildElement("adsrParam");
        entry->setAttribute("name", p->xmlKey);
        // This is the value readFromXml restores; the scaled one below is not read back there.
        entry->setAttribute("value", (double)p->getValue());
        entry->setAttribute("scaledValue", QMXmlReader::finiteNumber(p->getScaledValue()));
    }
}

void ADSRModulator::readFromXml(juce::XmlElement& element)
{
    if (auto* list = element.getChildByName("adsrParams"))
    {
        for (auto* p : parameters)
        {
            if (p == nullptr)
                continue;
            // Matched by key, so the order of the entries is free, and a parameter with no entry
            // keeps its current value.
            auto* entry = list->getChildByAttribute("name", p->xmlKey);
            if (entry == nullptr || !entry->hasAttribute("value"))
                continue;
            const double v = entry->getDoubleAttribute("value", noValue);
            // The finite test is needed because jlimit lets a NaN through. Other values outside
            // the range are clamped, so 1.7 becomes 1.
            if (v == noValue || !std::isfinite(v))
                continue;
            p->setValue(juce::jlimit(0.0f, 1.0f, (float)v));
        }
    }
    Modulator::readFromXml(element);
}

void ADSRModulator::restoreUnlockedDefaults()
{
    Modulator::restoreUnlockedDefaults();
    // The curves have no slider on the panel, so they are reset here, without asking for a lock.
    // They are reached through parameters, not ownedCurves, because bindParameters empties the
    // latter.
    for (int i : curveIndices)
        setDefault(parameters[(size_t)i]);
}
