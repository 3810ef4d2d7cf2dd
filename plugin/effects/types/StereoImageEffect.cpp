/*
 * Gives a stereo width processor its panel: a width knob, a choice of eight algorithms and a mono
 * preview switch. The constructor builds the controls and then runs a first update, so the core
 * starts from their defaults. Each later update copies the modulated values into plain fields of
 * the core. Resets and domain changes go to the base effect first and then to the core.
 */
#include "effects/types/StereoImageEffect.h"

#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

namespace
{
// One text per MODE button, in the same order as the item list in the constructor. The two lists
// are matched by position alone, so an algorithm that is added, removed or moved has to change in
// both.
const char* const modeTooltips[] = {
    "M/S Widener: Converts a signal into its Mid-Side representation. 0% width is mono, 100% is the original "
    "stereo image and 200% is super-stereo. This algorithm does not work on mono material.",
    "L/R EQ: Applies opposite amounts of EQ to each channel.",
    "M/S EQ: Applies opposite amounts of EQ to the Mid and Side components of a signal. This algorithm does "
    "not "
    "work on mono material.",
    "Polarity: This adds an inverted amount of each channel to their opposite side. This does not work on "
    "mono "
    "material and is especially bad for mono mixdowns.",
    "Micro Delay L: This applies a small amount of delay to the left channel. Watch out for phase "
    "cancellation "
    "effects in a mono mixdown.",
    "Micro Delay R: This applies a small amount of delay to the right channel. Watch out for phase "
    "cancellation "
    "effects in a mono mixdown.",
    "Rotation: This uses an unusual algorithm that treats each channel as a point in space. WIDTH rotates "
    "the "
    "points around a circle. At 100% width the signal is unchanged.",
    "Micro Pitch: This applies a micro pitch shift to the left and right channels in opposite amounts. The "
    "pitch "
    "shifted copy is summed with the centered original.",
};
} // namespace

StereoImageEffect::StereoImageEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    width =
        makeSlider("WIDTH", new QMParameterStereoWidth(), "Width: Sets the intensity of the stereo effect.");
    width->knob->setDisplayFlag(true);
    width->getProperties().set("monoDisable", true);
    // An item's position becomes core.mode, so this order has to agree with the core's numbering:
    // "M/S Widener" is 0 and "Micro Pitch" is 7.
    mode = makeRadioCombo("MODE", "MODE", "xml",
                          {"M/S Widener", "L/R EQ", "M/S EQ", "Polarity", "Micro Delay L", "Micro Delay R",
                           "Rotation", "Micro Pitch"},
                          0.0f, modeWidth, modeColumns);
    useDarkLock(mode->getLockIndicator());
    // The loop is bounded by the number of buttons and not by the tooltip array, so a ninth item
    // without a text would read past the array's end.
    for (int i = 0; i < mode->buttons.size(); ++i)
        mode->buttons[i]->setTooltip(TRANS(modeTooltips[i]));
    mono = makeSwitch(
        "MONO", "MONO",
        "Mono: Preview what the stereo signal will sound like in a mono mixdown. These algorithms can "
        "have phase cancellation side effects in a mono mixdown, so it is useful to monitor "
        "frequently.");
    finishPanel();

    id = "stereoImage";
    category = 5;
    displayName = "Stereo Image";
    helpText =
        "Stereo Image: This is a collection of algorithms that are useful for boosting the apparent stereo "
        "width of a signal.";
    // Run once the three controls exist, since it reads all of them. Called from this constructor,
    // it resolves to this class's own override.
    updateParameters();
}

StereoImageEffect::~StereoImageEffect() = default;

void StereoImageEffect::updateParameters()
{
    Effect::updateParameters();
    // Uses the modulated value, so modulation can change the algorithm as well as the width.
    core.mode = QMComboBox::itemIndexFor(mode->getParameter()->getModulatedValue());
    core.width = width->getParameter()->getModulatedValue();
    // The switch value is continuous once modulated, and anything above zero turns the preview on:
    // 0.1 counts as on, 0 and negative values as off.
    core.monoPreview = mono->getParameter()->getModulatedValue() > 0.0f;
}

void StereoImageEffect::reset()
{
    Effect::reset();
    core.reset();
}

void StereoImageEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
