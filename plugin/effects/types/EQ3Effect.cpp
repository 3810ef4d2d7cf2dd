/*
 * Drives a three-band equalizer core from six controls: three gains, two crossover frequencies and
 * a unity switch. On each update the control values go through bandGains and on to the core, which
 * then processes the audio without any further work here. The three gain parameters know each
 * other as partners, because in unity mode the value one of them shows depends on the other two.
 * The unity flag is therefore handed to them both on the update path and when the controls are
 * refreshed.
 */
#include "effects/types/EQ3Effect.h"

#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMLevelParameters.h"

namespace
{
constexpr float lowFrequencyDefault = 0.32396119f;
constexpr float highFrequencyDefault = 0.70405805f;
} // namespace

EQ3Effect::EQ3Effect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    mixesInFrame = true;
    // The sliders are built on these parameters, and the plain pointers stay as members because
    // the later calls need the gain type's own methods. All three must exist before they can be
    // linked as partners.
    lowGain = new QMParameterEQGain("low", "low");
    midGain = new QMParameterEQGain("mid", "mid");
    highGain = new QMParameterEQGain("high", "high");
    lowGain->setPartnerBands(midGain, highGain);
    midGain->setPartnerBands(lowGain, highGain);
    highGain->setPartnerBands(lowGain, midGain);

    low = makeSlider("LOW", lowGain, "Low Gain: Sets low gain amount.");
    lowFrequency = makeSlider("FREQ L", new QMParameterFreq("lowFreq", lowFrequencyDefault),
                              "Low Frequency: Sets low cutoff frequency.");
    lowFrequency->shortLabel.setText("LF", juce::dontSendNotification);
    mid = makeSlider("MID", midGain, "Mid Gain: Sets mid gain amount.");
    highFrequency = makeSlider("FREQ H", new QMParameterFreq("highFreq", highFrequencyDefault),
                               "High Frequency: Sets high cutoff frequency.");
    highFrequency->shortLabel.setText("HF", juce::dontSendNotification);
    high = makeSlider("HIGH", highGain, "High Gain: Sets high gain amount.");
    unity =
        makeSwitch("UNITY", "UNITY",
                   "Unity Gain: When this is enabled then gains will always be compensated to maintain an "
                   "even value when the bands are summed. Raising one band's gain lowers the other two to "
                   "compensate, and lowering it raises them.");
    hideMix();
    // With the mix control hidden, UNITY is the last control in the row, so its right edge sets
    // the panel's width.
    setSize(unity->getRight(), getHeight());

    id = "eq3";
    category = 5;
    displayName = "3-Band EQ";
    helpText =
        "3-Band EQ: An equalizer is an essential tool for mixing. It controls the amplitudes of separate "
        "frequency bands. This one is a quick DJ-style three-band equalizer, meant for colorful, "
        "modulation-friendly changes rather than precision.";
    // Comes last because it reads the sliders and the switch made above.
    updateParameters();
}

EQ3Effect::~EQ3Effect() = default;

// Dividing by the mean keeps the ratios between the bands and makes the results add up to 3. For
// example (2, 1, 1) has a mean of 1.333 and becomes (1.5, 0.75, 0.75), while three equal gains all
// become 1.
std::array<float, 3> EQ3Effect::bandGains(float l, float m, float h, bool unityMode)
{
    if (!unityMode)
        return {l, m, h};
    const float sum = l + m + h;
    // Three gains of zero have no ratios to keep, and dividing by their mean would give no number.
    if (sum == 0.0f)
        return {1.0f, 1.0f, 1.0f};
    const auto mean = (float)((double)sum / 3.0);
    return {l / mean, m / mean, h / mean};
}

void EQ3Effect::updateParameters()
{
    Effect::updateParameters();
    core.setCrossoverFrequencies(lowFrequency->getParameter()->getModulatedValue(),
                                 highFrequency->getParameter()->getModulatedValue());
    const bool unityMode = unity->getParameter()->getModulatedValue() > 0.0f;
    for (auto* p : {lowGain, midGain, highGain})
        p->setShareMode(unityMode);
    // The scaled gains go to the core alone; the parameters keep the values the user set, so
    // switching UNITY off brings those back.
    const auto gains = bandGains(lowGain->getModulatedValue(), midGain->getModulatedValue(),
                                 highGain->getModulatedValue(), unityMode);
    core.setBandGains(gains[0], gains[1], gains[2]);
}

void EQ3Effect::reset()
{
    Effect::reset();
    core.reset();
}

void EQ3Effect::refreshControls()
{
    Effect::refreshControls();
    // The texts follow UNITY as it is now: the audio side's copy of the flag waits for the next block,
    // and a randomise or reset while no block runs would leave them in the other form.
    const bool unityMode = unity->getParameter()->getModulatedValue() > 0.0f;
    for (auto* p : {lowGain, midGain, highGain})
        p->setShareMode(unityMode);
    // In unity mode each gain's text depends on the other two.
    for (auto* s : {low.get(), mid.get(), high.get()})
        s->refreshValueText();
}

void EQ3Effect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
