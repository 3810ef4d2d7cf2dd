/*
 * Places a stereo signal with a pan slider and a choice of three pan laws. During normal updates
 * the pan value is a target for the core to move towards, while a reset puts it in place at once.
 * The law is passed on as an item index with each update.
 */
#include "effects/types/PannerEffect.h"

#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

PannerEffect::PannerEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    pan = makeSlider("PAN", new QMParameterPan("Pan", "Pan"),
                     "Pan: Sets the position of the audio within the stereo field.");
    pan->knob->setDisplayFlag(true);
    pan->getProperties().set("monoDisable", true);
    // The order of these items is a contract with the core: their indices 0, 1 and 2 are the law
    // numbers setPanLaw accepts, so reordering the labels would change the sound of saved
    // settings.
    panLaw =
        makeRadioCombo("PAN LAW", "PanLaw", "PanLaw", {"Equal", "Equal +3dB", "Linear"}, 0.0f, lawWidth, 1);
    useDarkLock(panLaw->getLockIndicator());
    panLaw->buttons[0]->setTooltip(TRANS(
        "Equal: A standard panning method that keeps the signal at the same perceived loudness across the "
        "stereo field. However, it will lower the amplitude of the signal by about -3 dB."));
    panLaw->buttons[1]->setTooltip(TRANS("Equal +3dB: This is the same as Equal, but it provides a constant "
                                         "+3 dB boost to offset the gain loss."));
    panLaw->buttons[2]->setTooltip(
        TRANS("Linear: A naive algorithm that changes channel amplitudes in opposite amounts. This causes an "
              "amplitude dip in the middle compared to the sides."));
    finishPanel();

    id = "panner";
    category = 5;
    displayName = "Panner";
    helpText =
        "Panner: This effect will move a signal around within the stereo field. You can combine this with "
        "our modulation system to create a complex auto-panner.";
    // Reads both pan and panLaw, so it has to stay after the two controls are made.
    updateParameters();
}

PannerEffect::~PannerEffect() = default;

void PannerEffect::updateParameters()
{
    Effect::updateParameters();
    core.pan.setTarget(pan->getParameter()->getModulatedValue());
    // The core keeps its law for anything but 0, 1 and 2.
    core.setPanLaw(QMComboBox::itemIndexFor(panLaw->getParameter()->getModulatedValue()));
}

void PannerEffect::reset()
{
    Effect::reset();
    // Jumps instead of setting a target, so audio after a reset starts at the current position and
    // does not glide in from the old one.
    core.pan.jumpTo(pan->getParameter()->getModulatedValue());
}

void PannerEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
