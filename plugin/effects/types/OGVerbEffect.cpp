/*
 * Builds the deep reverb's controls and passes their modulated values to the core at each update.
 * Flushing takes a path of its own: a click records its time and raises a pending flag, the next
 * parameter update takes the flag and passes it to the core, and a later control refresh lets the
 * button up again. The flag is atomic because clicks and updates may come from different threads.
 */
#include "effects/types/OGVerbEffect.h"

#include "effects/types/RandomRange.h"
#include "modulation/EffectButtonModulated.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMParameterDeepReverbSize.h"
#include "processor/parameters/QMParameterTypedSeconds.h"

#include <cmath>

namespace
{
constexpr float shortestTime = 0.1f;
constexpr float timeSpan = 359.9f;
constexpr float levelDefault = 8.0f / 9.0f;

// Maps a knob position to seconds. Squaring gives the short times more of the travel: 0 is 0.1 s,
// 0.5 is 0.1 + 359.9 * 0.25 = about 90.1 s, and 1 is 360 s.
float reverbTime(float x)
{
    return shortestTime + timeSpan * x * x;
}
// The inverse of reverbTime: 90.075 s gives 0.5 again. Times under 0.1 s are held at position 0,
// because the square root of a negative number would be NaN. Both functions must change together,
// or a typed time would land elsewhere on the knob.
float timePosition(float s)
{
    return std::sqrt(juce::jmax(0.0f, s - shortestTime) / timeSpan);
}
} // namespace

OGVerbEffect::OGVerbEffect(EffectRow* r, EffectComponent* f) : ReverbCoreEffect(r, f, maximumRoomSize)
{
    makePreDelaySlider();
    size = makeSlider("SIZE", new QMParameterDeepReverbSize(), "Size: Sets the apparent room size.");
    // Randomising between positions 0.1 and 0.7 gives about 3.7 s to 176 s, well short of the
    // longest tails.
    time =
        makeSlider("TIME",
                   withRandomRange(new QMParameterTypedSeconds("TIME", 0.5f, reverbTime, timePosition, false),
                                   0.1f, 0.7f),
                   "Time: Sets the overall length of the reverb.");
    damping =
        makeSlider("DAMPING", percentParameter("Damping", 0.8f, 0.3f, 0.95f),
                   "Damping: Sets the intensity of low-pass filtering applied to the echoes. Higher values "
                   "produce a darker sound.");
    bandwidth = makeSlider(
        "BANDWIDTH", percentParameter("Bandwidth", 1.0f, 0.5f, 1.0f),
        "Sets the reverb's bandwidth, or how much low-pass filtering is applied to the tail. Lower "
        "values will tighten up the echoes by removing the more diffuse tail.");
    early = makeSlider("EARLY", withRandomRange(new QMParameterDB("EARLY", levelDefault), 0.65f, 0.9f),
                       "Early: Sets the amplitude of the early reflections.");
    tail = makeSlider("TAIL", withRandomRange(new QMParameterDB("TAIL", levelDefault), 0.65f, 0.9f),
                      "Tail: Sets the amplitude of more diffuse echoes occurring later in the reverb.");
    flush = std::make_unique<EffectButtonModulated>("FLUSH", juce::String(), 0.0f, this, getManager(), false,
                                                    "FLUSH");
    flush->setHelpText(TRANS("Flush: Clears the reverb buffer."));
    placeControl(*flush, flushY);
    finishReverb(
        "deepverb", "Deep Reverb",
        "Deep Reverb: A rich, powerful reverb that works well on nearly anything. It can produce long, "
        "frozen tails that seem to sustain forever.");
}

OGVerbEffect::~OGVerbEffect() = default;

void OGVerbEffect::updateParameters()
{
    Effect::updateParameters();
    core.setRoomSize(size->getParameter()->getModulatedValue());
    core.setReverbTime(time->getParameter()->getModulatedValue());
    core.setDamping(damping->getParameter()->getModulatedValue());
    core.setInputBandwidth(bandwidth->getParameter()->getModulatedValue());
    core.setEarlyLevel(early->getParameter()->getModulatedValue());
    core.setTailLevel(tail->getParameter()->getModulatedValue());
    // A click holds for exactly one update: the core fades out, then empties and fades back in.
    core.setFlush(flushPending.exchange(false, std::memory_order_acq_rel));
    pushPreDelay();
}

void OGVerbEffect::buttonClicked(juce::Button* button)
{
    // The button toggles, so a click that switches it off must not flush again. Clicks from other
    // buttons are ignored, as are any that arrive before this one is built.
    if (flush == nullptr || button != flush->button.get() || !button->getToggleState())
        return;
    flushClickTime = juce::Time::getMillisecondCounter();
    // Pairs with the exchange in updateParameters. Being a flag and not a count, it merges several
    // clicks before one update into a single flush.
    flushPending.store(true, std::memory_order_release);
}

void OGVerbEffect::refreshControls()
{
    Effect::refreshControls();
    auto* p = flush->getParameter();
    // Nothing to do while the button is up or its hold time has not run out. The hold only
    // concerns how long the button stays lit, as the flush was already triggered by the click.
    if (p->getValue() == 0.0f ||
        juce::Time::getMillisecondCounter() - flushClickTime <= flushHoldMilliseconds)
        return;
    p->setValue(0.0f);
    // Set without notification, so letting the button up is not reported as another click.
    flush->button->setToggleState(false, juce::dontSendNotification);
}
