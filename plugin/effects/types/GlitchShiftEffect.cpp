/*
 * Feeds a granular delay core with one pitch ratio per channel, the delay times and the feedback
 * filter. A link switch decides how the right channel's ratio is found from the two glitch
 * parameters, and the refresh hides the right slider while the switch is on.
 */
#include "effects/types/GlitchShiftEffect.h"

#include "effects/types/LinkedShift.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMPitchParameters.h"

namespace
{
const char* const glitchHelp =
    "Glitch: Sets the glitch parameter for the channel. It is an unpredictable parameter, but the best way "
    "to "
    "explain it is as a broken pitch shifter that wildly runs its way through an input buffer.";

// One octave each way, not rounded to semitones.
QMPitchShiftParam* makeGlitch(const char* name, const char* key)
{
    // One octave each way means ratios from 0.5 to 2. Without rounding, the control can also reach
    // the ratios between semitones.
    auto* p = new QMPitchShiftParam(name, key, 1);
    p->setQuantised(false);
    p->randomMinimum = 0.1f;
    p->randomMaximum = 0.9f;
    return p;
}
} // namespace

GlitchShiftEffect::GlitchShiftEffect(EffectRow* r, EffectComponent* f) : DelayCoreEffect(r, f)
{
    // Kept as plain pointers next to the sliders built on them, because the update reads the
    // ratios straight from the parameters.
    leftPitch = makeGlitch("Pitch Shift L", "PShiftL");
    rightPitch = makeGlitch("Pitch Shift R", "PShiftR");

    glitchLeft = makeSlider("GLITCH L", leftPitch, glitchHelp);
    LinkedShift::showAsShift(*glitchLeft, "GL");
    linkButton =
        LinkedShift::addLinkButton(*this, getManager(),
                                   "Link: When active, the glitch parameter will be identical for both "
                                   "channels. When inactive, they can be set independently.");
    glitchRight = makeSlider("GLITCH R", rightPitch, glitchHelp);
    LinkedShift::showAsShift(*glitchRight, "GR");
    glitchRight->getProperties().set("monoDisable", true);

    finishDelay(
        "glitchShift", "Glitch Shifter",
        "Glitch Shifter: This effect was created by breaking our Pitch Delay algorithm in an entertaining "
        "fashion. A granular window tears through a buffer unpredictably, with care taken to avoid "
        "clicks. The echo time is always around 100 ms; the Delay Time instead changes how far the "
        "window travels each cycle.");
}

GlitchShiftEffect::~GlitchShiftEffect() = default;

void GlitchShiftEffect::updateParameters()
{
    Effect::updateParameters();
    const float left = leftPitch->getModulatedValue();
    // The left ratio is read directly, but the right one has to go through the helper with both
    // parameters and the switch; reading the right parameter alone would ignore the link.
    const float right = LinkedShift::rightRatio(*leftPitch, *rightPitch,
                                                linkButton->getParameter()->getModulatedValue() > 0.0f);
    core.leftShifter.setPitchRatio(left);
    core.rightShifter.setPitchRatio(right);
    // The core takes the times as the shifters' windows, held to 0.001..0.25 s.
    pushDelayTimes(core);
    pushFeedbackFilter(core);
}

void GlitchShiftEffect::refreshControls()
{
    BaseDelayEffect::refreshControls();
    const bool linked = linkButton->getParameter()->getModulatedValue() > 0.0f;
    // Visibility should be the opposite of the link, so the two being equal means the slider is
    // out of step: linked and shown, or unlinked and hidden. In the other two cases nothing is
    // touched.
    if (glitchRight->isVisible() == linked)
        glitchRight->setVisible(!linked);
}

// The base class's clear is not called from here, so this override has to start the core's own
// clear and empty both shifters itself.
void GlitchShiftEffect::clear()
{
    core.startClear();
    core.leftShifter.clear();
    core.rightShifter.clear();
}
