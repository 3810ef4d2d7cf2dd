/*
 * Turns the granulator's controls into settings for a grain cloud that counts in samples. Control
 * values are gathered in writeCoreSettings, converted by cloudSettings, which touches no members,
 * and copied into the cloud. That path runs on each update, after a clear, and when the sample
 * rate's domain changes. A change of scale on the update path also raises a flag, which
 * refreshControls later takes down to renew the pitch texts.
 */
#include "effects/types/GranulatorEffect.h"

#include "effects/types/QuantizeSwitchUpgrade.h"
#include "effects/types/RandomRange.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterGranulatorRate.h"
#include "processor/parameters/QMParameterGranulatorSize.h"
#include "processor/parameters/QMParameterScaleSelector.h"
#include "processor/parameters/QMPitchParameters.h"

#include <cmath>

namespace
{
constexpr int pitchOctaves = 4;
// The floor for the speed in alternate mode, where the sign is dropped and a control at the centre
// would otherwise give exactly 0.
constexpr double stillSpeed = 0.000001;

// The A switch: an arch over a right-pointing arrow (off) or over a double-headed arrow (on), drawn
// black on a 200 x 200 canvas and shown white.
const char alternateOffSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 200\">"
    "<path d=\"M30 110a70 70 0 0 1 140 0\" fill=\"none\" stroke=\"#000000\" stroke-width=\"16\"/>"
    "<path d=\"M30 150h110v-20l40 28-40 28v-20H30z\" fill=\"#000000\"/></svg>";
const char alternateOnSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 200\">"
    "<path d=\"M30 110a70 70 0 0 1 140 0\" fill=\"none\" stroke=\"#000000\" stroke-width=\"16\"/>"
    "<path d=\"M20 158l40-28v20h80v-20l40 28-40 28v-20H60v20z\" fill=\"#000000\"/></svg>";

// Positions 0..1 cover -5 to 5 with a standstill at 0.5, so the control's start at 0.6 is speed 1.
float speedValue(float x)
{
    return 10.0f * (x - 0.5f);
}
// The exact inverse, for typed speeds: 1 / 10 + 0.5 = 0.6.
float speedPosition(float v)
{
    return v / 10.0f + 0.5f;
}

QMParameter* percent(const char* name, float highest)
{
    return percentParameter(name, 0.0f, 0.0f, highest);
}
} // namespace

GranulatorEffect::GranulatorEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    grainSize = makeSlider("GR.SIZE", withRandomRange(new QMParameterGranulatorSize(), 0.1f, 0.6f),
                           "Grain Size: Sets the size of each generated grain.");
    sizeDeviation =
        makeSlider("GR DEV", percent("LengthDeviation", 0.5f),
                   "Grain Size Deviation: Sets the amount of randomization for the size of each grain.");
    speed = makeSlider(
        "SPEED",
        withRandomRange(new QMParameter("Speed", 0.6f, speedValue, speedPosition, "x", "Speed"), 0.3f, 0.7f),
        "Speed: Sets how quickly each grain plays back its chunk of audio. Negative values play the "
        "chunk backwards.");
    speed->knob->setDisplayFlag(true);

    // The pictures are character arrays, not pointers, so sizeof gives their full length; the 1
    // taken off is the terminating zero.
    alternateSpeed = std::make_unique<EffectIconButton>(this, getManager(), "A", 0.0f, alternateOffSvg,
                                                        sizeof(alternateOffSvg) - 1, alternateOnSvg,
                                                        sizeof(alternateOnSvg) - 1);
    alternateSpeed->setHelpText(
        TRANS("Alternate Speed Mode: When active, granulator speed will stay positive when "
              "you go below 0.0 but the pitch speed will be reversed."));
    alternateSpeed->getProperties().set("customSpacing", true);
    addAndMakeVisible(*alternateSpeed);
    // This button is not made through makeSlider, so it is shown and entered in the header's list
    // by hand.
    headerItems.push_back(alternateSpeed.get());

    speedDeviation =
        makeSlider("S DEV", percent("SpeedDeviation", 0.5f),
                   "Speed Deviation: Sets the amount of randomization for the playback speed of each "
                   "grain.");
    rate = makeSlider("RATE", withRandomRange(new QMParameterGranulatorRate(), 0.0f, 0.5f),
                      "Rate: Sets how frequently new grains are created.");
    rateDeviation =
        makeSlider("R DEV", percent("RateDeviation", 0.5f),
                   "Rate Deviation: Sets the amount of randomization for grain generation. At 0%, this "
                   "is synchronous granular synthesis.");
    // Kept as a pointer of its own type, because each update hands it the scale chosen in the box
    // below.
    pitchParameter = new QMQuantizedPitchParam("Pitch", "Pitch", pitchOctaves);
    pitch = makeSlider("PITCH", withRandomRange(pitchParameter, 0.1f, 0.9f),
                       "Pitch: Sets the pitch of each grain.");
    pitch->knob->setDisplayFlag(true);

    quantize = std::make_unique<ModulationComboBox>(
        "Quantize", new QMParameterScaleSelector("Scale", "Scale"), this, getManager());
    addAndMakeVisible(*quantize);

    pitchDeviation = makeSlider("P DEV", percent("PitchDeviation", 0.3f),
                                "Pitch Deviation: Sets the amount of pitch randomization for each grain.");
    freeze =
        makeSlider("FREEZE", percent("Freeze", 1.0f),
                   "Freeze: Sets how much new audio gets written to the grain buffer. At 0%, only new audio "
                   "will be recorded. At 100%, only old audio will be recycled.");
    spread = makeSlider(
        "SPREAD", percent("Spread", 0.7f),
        "Stereo Spread: Increases the stereo image of the granulator by placing each grain randomly "
        "in the stereo field. Higher values also add a pitch warble.");
    spread->getProperties().set("monoDisable", true);
    finishPanel();

    id = "granulator";
    category = 4;
    displayName = "Granulator";
    helpText =
        "Granulator: This is a massive, sophisticated effect that takes incoming audio and breaks it into "
        "individual grains, small chunks of sound, which can be manipulated in many ways to alter the "
        "pitch, timbre, speed or stereo image of a signal.";
    // Needs every control made above, since it reads them all.
    updateParameters();
}

GranulatorEffect::~GranulatorEffect() = default;

// Converts plain control values at a given sample rate. The cubes and the 1.8 power give the lower
// part of a deviation control fine steps: half of the speed deviation is 0.015 * 0.125 = 0.001875,
// an eighth of its full effect.
GranulatorEffect::CloudSettings GranulatorEffect::cloudSettings(const ControlValues& v, double sr)
{
    CloudSettings s{};
    const double seconds = v.grainSeconds * sr;
    // Turning a value that is not finite or is too large into an int is undefined, so the first
    // becomes 0 and the second stops at 1e9, which still fits. A grain of 0.1 s at 48 kHz is 4800
    // samples.
    s.grainLength = std::isfinite(seconds) ? (int)juce::jlimit(0.0, 1.0e9, seconds) : 0;
    s.sizeDeviation = v.sizeDeviation;
    // In alternate mode a speed of -2 becomes 2 and the reversal moves to the pitch below. A speed
    // of 0 becomes the tiny floor and also counts as reversed. Outside that mode the signed speed
    // passes through.
    s.speed = v.alternateSpeed ? std::fmax(std::abs((double)v.speed), stillSpeed) : (double)v.speed;
    s.speedDeviation = 0.015 * std::pow((double)v.speedDeviation, 3.0);
    // Grains per sample: 20 a second at 48 kHz is about 0.00042. A sample rate of 0 gives a rate
    // of 0 instead of a division by zero.
    s.rate = v.grainsPerSecond * (sr > 0.0 ? 1.0 / sr : 0.0);
    // A full control gives 0.98, so the deviation stays just short of the whole.
    s.rateDeviation = 0.98 * v.rateDeviation;
    s.pitch = v.pitchRatio;
    // Alternate mode plays the grain forwards while its pitch runs reversed.
    if (v.alternateSpeed && v.speed <= 0.0f)
        s.pitch = -s.pitch;
    s.pitchDeviation = 0.2 * std::pow((double)v.pitchDeviation, 3.0);
    s.spread = 0.04 * std::pow((double)v.spread, 1.8);
    return s;
}

void GranulatorEffect::updateParameters()
{
    // The scale is set before the pitch is read further down, so the new scale already applies to
    // this pass. The texts are not touched here; the flag leaves them to refreshControls.
    if (pitchParameter->setScale((int)quantize->getParameter()->getScaledValue()))
        refreshPending.store(true, std::memory_order_relaxed);
    Effect::updateParameters();
    writeCoreSettings();
}

void GranulatorEffect::writeCoreSettings()
{
    auto value = [](const std::unique_ptr<EffectSlider>& s)
    {
        return s->getParameter()->getModulatedValue();
    };
    // The values are matched to the struct's fields by position, so this order must follow the
    // order in which they are declared.
    const ControlValues v{value(grainSize), value(sizeDeviation),
                          value(speed),     value(speedDeviation),
                          value(rate),      value(rateDeviation),
                          value(pitch),     value(pitchDeviation),
                          value(spread),    alternateSpeed->getParameter()->getModulatedValue() > 0.0f};
    const auto s = cloudSettings(v, sampleRate.spu());
    auto& cloud = core.getGrainCloud();
    cloud.grainLength = s.grainLength;
    cloud.sizeDeviation = s.sizeDeviation;
    cloud.speed = s.speed;
    // The scheduler deviates each grain's start along the capture buffer: the speed deviation.
    cloud.positionDeviation = s.speedDeviation;
    cloud.rate = s.rate;
    cloud.rateDeviation = s.rateDeviation;
    cloud.pitch = s.pitch;
    cloud.pitchDeviation = s.pitchDeviation;
    // Freeze goes to the core as it is, without passing through cloudSettings.
    core.setFreeze(value(freeze));
    cloud.spread = s.spread;
}

void GranulatorEffect::clear()
{
    // The core restarts on its own defaults; the controls' settings replace them before the next sample.
    core.clear();
    writeCoreSettings();
}

void GranulatorEffect::refreshControls()
{
    Effect::refreshControls();
    // The exchange reads and lowers the flag in one step, so a request raised in between is not
    // lost; it is met now or at the next refresh.
    if (refreshPending.exchange(false, std::memory_order_relaxed))
        refreshPitchDisplay();
}

void GranulatorEffect::refreshPitchDisplay()
{
    pitch->refreshValueText();
    quantize->refreshFromParameter();
    quantize->repaint();
}

void GranulatorEffect::readFromXml(juce::XmlElement& element)
{
    Effect::readFromXml(element);
    // Runs after the base class has read the element, so what it sets on the scale's parameter is
    // not overwritten by that read. The display is renewed last to show the final state.
    upgradeQuantizeSwitch(element, id, *quantize->getParameter());
    refreshPitchDisplay();
}

void GranulatorEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    // The sample rate has to follow the new domain before the settings are written again, because
    // grain length and rate are counted in samples: 0.1 s is 4800 samples at 48 kHz but 9600 at 96
    // kHz.
    sampleRate.domain(domain);
    core.setDomain(domain);
    writeCoreSettings();
}
