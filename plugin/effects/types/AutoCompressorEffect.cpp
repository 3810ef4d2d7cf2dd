/*
 * Builds the controls of the auto-threshold compressor and passes their values to its core. The
 * constructor makes the controls and ends with a first updateParameters(), which then carries each
 * later change across. Attack and release have no knobs: the chosen style supplies both from a
 * table. The audio itself runs in the base class, which calls the same core.
 */
#include "effects/types/AutoCompressorEffect.h"

#include "effects/types/CompressorEffect.h"
#include "effects/types/DynamicsParameters.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameterComboBox.h"

// The position in this table is the item number of the STYLE selector. Times are in seconds, so
// Normal attacks in 6 ms and releases in 180 ms. Goopy is the only style whose attack is longer
// than its release.
const std::array<AutoCompressorEffect::Style, 4> AutoCompressorEffect::styles{{
    {"Normal", 0.006, 0.18, "Normal: A typical compressor envelope shape."},
    {"Fast", 0.003, 0.06, "Fast: A faster envelope optimized for transients."},
    {"Goopy", 0.2, 0.1, "Goopy: A slower envelope for a more vintage feel."},
    {"Wonky", 0.3, 0.8, "Wonky: An unusual envelope type that works well for lo-fi hip-hop."},
}};

AutoCompressorEffect::AutoCompressorEffect(EffectRow* r, EffectComponent* f) : AlignedDynamicsEffect(r, f)
{
    // Auto threshold and peak detection set here hold only until updateParameters() at the end of
    // the constructor replaces them with the states of the AUTO and PEAK buttons.
    core.autoThreshold = true;
    core.setPeakDetection(true);
    core.getLevelMeter().peakMode = true;
    attachLevelMeter(core.getLevelMeter());

    filter = makeSlider("FILTER", DynamicsParameters::makeFilter(), DynamicsParameters::filterTooltip);
    threshold =
        makeSlider("THRESH", DynamicsParameters::makeThreshold80(1.0f), DynamicsParameters::thresholdTooltip);
    autoThreshold =
        std::make_unique<EffectButtonModulated>("AUTO", juce::String(), 1.0f, this, getManager(), false, "A");
    autoThreshold->setHelpText(TRANS(
        "Auto Threshold: When enabled, the compressor tries to automatically adjust the threshold in real "
        "time to create pleasing results. Use the threshold knob in this mode to nudge it slightly up or "
        "down."));
    placeControl(*autoThreshold, autoButtonY);
    ratio = makeSlider("RATIO", DynamicsParameters::makeRatio(), DynamicsParameters::ratioTooltip);

    // Items are taken from the styles table itself, so an item's number always matches its row
    // there.
    juce::StringArray items;
    for (const auto& s : styles)
        items.add(s.text);
    style = makeRadioCombo("STYLE", "Style Mode", "StyleMode", items, 0.0f, styleWidth, 1);
    style->setTooltip(TRANS("Style: changes the speed of attack and release."));
    for (size_t i = 0; i < styles.size(); ++i)
        if (auto* b = style->buttons[(int)i])
            b->setTooltip(TRANS(styles[i].tooltip));

    makeup = makeSlider("MAKEUP", DynamicsParameters::makeMakeup(), DynamicsParameters::makeupTooltip);
    peak = makePeakSwitch(
        0.0f, "Peak: When enabled, the compressor's meter with use peak threshold detection. When "
              "disabled it will use RMS.");
    finishPanel();

    id = "autoCompressor";
    displayName = "Auto Compressor";
    category = 2;
    helpText =
        "Auto Compressor: This is a small, intelligent compressor that takes a lot of guesswork out of "
        "setting the controls. It uses the auto-threshold algorithm and envelope shapes from Corvel to "
        "quickly dial in the sound that you need. Note that it uses 6ms of lookahead internally so your "
        "signal will be delayed by this amount.";
    // Has to come last: it dereferences the sliders, both buttons and the style selector, which
    // must all exist by now.
    updateParameters();
}

// Defined here because the header only forward-declares the control types, and unique_ptr needs
// them complete to delete them.
AutoCompressorEffect::~AutoCompressorEffect() = default;

void AutoCompressorEffect::updateParameters()
{
    BaseDynamicsEffect::updateParameters();
    // The look-ahead is constant, so no control changes the latency: 6 ms is 288 samples at 48
    // kHz.
    core.setLookahead(lookaheadSeconds, true);
    const float gain = CompressorEffect::pushSharedControls(core, *threshold, *ratio, *makeup, *filter);
    const float item = style->getParameter()->getScaledValue();
    // Guards the index before the cast. A value outside 0 to just under 4 leaves the previous
    // attack and release in force; inside it the fraction is cut, so 2.0 picks Goopy.
    if (item >= 0.0f && item < (float)styles.size())
    {
        const auto& s = styles[(size_t)item];
        core.setAttack(s.attackSeconds);
        core.setRelease(s.releaseSeconds);
    }
    core.setKnee(kneeDb);
    // The modulated value is tested, so modulation can flip AUTO as well as a click; PEAK works
    // the same way.
    core.autoThreshold = autoThreshold->getParameter()->getModulatedValue() > 0.0f;
    core.setPeakDetection(peak->getParameter()->getModulatedValue() > 0.0f);
    // The threshold shown is the one the core holds, not the slider's position, since the two can
    // differ in auto mode.
    writeMeter(core.gainReduction.current, QMMeterAmplitude::toDb(gain), (float)core.getThreshold());
}
