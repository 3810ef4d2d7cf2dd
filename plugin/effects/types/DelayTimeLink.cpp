/*
 * Derives a left and a right time from two parameters, a sync switch and a link mode. The audio
 * thread calls update, which writes the times and records the mode and a refresh request in
 * relaxed atomics; the message thread polls those to redraw the spread knob and texts. The owner
 * must make the parameters and fill in the sync and link pointers before the first update.
 */
#include "effects/types/DelayTimeLink.h"

#include "effects/types/ChoiceParameter.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "modulation/EffectSwitchImages.h"
#include "processor/parameters/QMTimeParameters.h"

namespace
{
// A plus sign, drawn black on a 100 x 100 canvas and shown white like the chain pictures.
const char plusSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                       "<path d=\"M42 14h16v28h28v16H58v28H42V58H14V42h28z\" fill=\"#000000\"/></svg>";
} // namespace

void DelayTimeLink::makeParameters(QMPluginProcessor* processor, float defaultValue)
{
    time = new QMParameterDelayTime(processor, "Delay Time", defaultValue, "DelayT");
    spread = new QMParameterDelaySpread(processor, "Delay Spread", defaultValue, "DelaySpr");
    // Made in offset mode; a new one starts plain.
    spread->setBipolar(false);
    // Recomputes the scaled value, which still belongs to offset mode after the switch above.
    spread->refreshScaledValue();
}

std::unique_ptr<QMRadioCombo> DelayTimeLink::makeSelector(ModulationManager* manager, int width, int padding,
                                                          const char* const (&tooltips)[3])
{
    // The item order must match LinkMode, as the item index is used as the mode; the default 0 is
    // therefore linked.
    auto selector = std::make_unique<QMRadioCombo>(
        "Link", makeChoiceParameter("Link", "Link", {"L", "I", "O"}, 0.0f), width, manager, 1, true);
    selector->getProperties().set("horizontalPadding", padding);
    setupLinkIcons(*selector, tooltips);
    return selector;
}

void DelayTimeLink::setSpreadBipolar(bool bipolar)
{
    // Called on every update, so an unchanged mode leaves early and asks for no refresh.
    if (spread->isBipolar() == bipolar)
        return;
    spread->setBipolar(bipolar);
    spread->refreshScaledValue();
    needsRefresh.store(true, std::memory_order_relaxed);
}

void DelayTimeLink::update(float& left, float& right)
{
    const bool synced = sync->getModulatedValue() > 0.0f;
    // A true result asks for new texts. The two calls stay separate because joining them with ||
    // would skip the spread whenever the time had changed.
    if (time->setSynced(synced))
        needsRefresh.store(true, std::memory_order_relaxed);
    if (spread->setSynced(synced))
        needsRefresh.store(true, std::memory_order_relaxed);

    // Re-derives the time first when the host tempo moved.
    left = time->getTempoSyncedValue();

    const int mode = (int)link->getScaledValue();
    // The exchange stores the new mode and returns the old one, so a refresh is requested just
    // when the mode changes.
    if (linkMode.exchange(mode, std::memory_order_relaxed) != mode)
        needsRefresh.store(true, std::memory_order_relaxed);

    switch (mode)
    {
    case linked:
    {
        // Leaves offset mode before the knob position is copied, so the spread is rescaled as a
        // plain time.
        setSpreadBipolar(false);
        right = left;
        // A plain store: no listener, owner hook or host notification from the audio thread.
        const float v = time->getValue();
        if (spread->getValue() != v)
            spread->setNormalisedValue(v, true);
        break;
    }
    case unlinked:
        setSpreadBipolar(false);
        right = spread->getTempoSyncedValue();
        break;
    // A mode outside the enum is treated as offset too.
    case offset:
    default:
        // The spread must be signed before it is read: a left time of 0.25 s and a spread of -0.05
        // s give 0.2 s.
        setSpreadBipolar(true);
        right = left + spread->getTempoSyncedValue();
        break;
    }
}

void DelayTimeLink::showSpread(EffectSlider& spreadSlider, int mode)
{
    spreadSlider.setVisible(mode != linked);
    const bool bipolar = mode == offset;
    // Repaints on a change of mode only, so this can be called repeatedly at little cost.
    if (spreadSlider.knob->getDisplayFlag() != bipolar)
    {
        spreadSlider.knob->setDisplayFlag(bipolar);
        spreadSlider.knob->repaint();
    }
}

void DelayTimeLink::setupLinkIcons(QMRadioCombo& selector, const char* const (&tooltips)[3])
{
    // In button order: linked, unlinked, offset. The -1 leaves out the string's closing zero byte.
    std::unique_ptr<juce::Drawable> icons[] = {EffectSwitchImages::make(EffectSwitchImages::linkOn),
                                               EffectSwitchImages::make(EffectSwitchImages::linkOff),
                                               EffectSwitchImages::make(plusSvg, sizeof(plusSvg) - 1)};
    for (int i = 0; i < selector.buttons.size() && i < 3; ++i)
    {
        auto* button = selector.buttons[i];
        button->setTooltip(TRANS(tooltips[i]));
        // A button of another type or a picture that failed to load is passed over. The button
        // keeps its own copies, so the local drawables may go at the end of this function.
        if (auto* drawable = dynamic_cast<juce::DrawableButton*>(button); drawable != nullptr && icons[i])
            drawable->setImages(icons[i].get());
    }
}
