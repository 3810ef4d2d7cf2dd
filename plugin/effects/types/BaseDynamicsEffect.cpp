/*
 * Builds the shared parts of the dynamics effects: header switches, a choice of detector signal
 * and the values the wide meter draws. Parameter updates decide once whether the sidechain is in
 * use, and detectorOf then reads that decision for each sample. Meter values travel through
 * relaxed atomics: writeMeter stores them and refreshControls copies them into the meter's plain
 * fields, so the two sides share no lock.
 */
#include "effects/types/BaseDynamicsEffect.h"

#include "effects/EffectRow.h"
#include "effects/types/EffectIconSvgs.h"
#include "gui/EffectMeter.h"
#include "modulation/EffectIconButton.h"

#include <cmath>

// The sidechain switch is made first, so switches added later by a derived effect land to its
// right. It starts hidden, and refreshControls shows it when a sidechain is available.
BaseDynamicsEffect::BaseDynamicsEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    mixesInFrame = true;
    const auto on = EffectIconSvgs::sidechainOn();
    const auto off = EffectIconSvgs::sidechainOff();
    sidechainButton = makeHeaderSwitch(
        "S", 0.0f, off.data, off.size, on.data, on.size,
        "Sidechain: When enabled, the sidechain input will be used for threshold calculation.");
    sidechainButton->getParameter()->randomizable = false;
    sidechainButton->setVisible(false);
}

BaseDynamicsEffect::~BaseDynamicsEffect() = default;

// The returned pointer is the sole owner of the button. The child list and headerItems hold plain
// references to it, so the caller must keep it for as long as the effect lays out or draws its
// header.
std::unique_ptr<EffectIconButton> BaseDynamicsEffect::makeHeaderSwitch(const juce::String& name,
                                                                       float defaultValue, const char* offSvg,
                                                                       size_t offSize, const char* onSvg,
                                                                       size_t onSize,
                                                                       const juce::String& tooltip)
{
    auto button = std::make_unique<EffectIconButton>(this, getManager(), name, defaultValue, offSvg, offSize,
                                                     onSvg, onSize);
    button->getProperties().set("customSpacing", true);
    button->setHelpText(TRANS(tooltip));
    addAndMakeVisible(*button);
    headerItems.push_back(button.get());
    return button;
}

std::unique_ptr<EffectIconButton> BaseDynamicsEffect::makePeakSwitch(float defaultValue,
                                                                     const juce::String& tooltip)
{
    const auto on = EffectIconSvgs::peakOn();
    const auto off = EffectIconSvgs::peakOff();
    return makeHeaderSwitch("P", defaultValue, off.data, off.size, on.data, on.size, tooltip);
}

// The meter keeps the address of the level and does not copy it, so the level must live as long as
// the meter reads it.
void BaseDynamicsEffect::attachLevelMeter(QMMeterAmplitude& level)
{
    auto& meter = getOutputMeter();
    meter.meterC = &level;
    meter.setSize(dynamicsMeterWidth, meter.getHeight());
}

// The three stores are independent, so a refresh in between may pair a new gain change with an old
// makeup for one redraw.
void BaseDynamicsEffect::writeMeter(float gainChange, float makeup, float threshold) noexcept
{
    gainChangeDb.store(gainChange, std::memory_order_relaxed);
    makeupDb.store(makeup, std::memory_order_relaxed);
    thresholdDb.store(threshold, std::memory_order_relaxed);
}

void BaseDynamicsEffect::updateParameters()
{
    Effect::updateParameters();
    useSidechain = isSidechainAvailable() && sidechainButton->getParameter()->getModulatedValue() > 0.0f;
}

// The shared level is loaded once and given to both channels, so left and right cannot come from
// two different writes.
StereoFrame BaseDynamicsEffect::detectorOf(StereoFrame in) const noexcept
{
    if (useSidechain && getRow() != nullptr)
    {
        const float level = getRow()->sideChainSample.load(std::memory_order_relaxed);
        return {level, level};
    }
    return in;
}

float BaseDynamicsEffect::detectorOf(float in) const noexcept
{
    if (useSidechain && getRow() != nullptr)
        return getRow()->sideChainSample.load(std::memory_order_relaxed);
    return in;
}

void BaseDynamicsEffect::setMinimised(bool shouldBeMinimised, bool force)
{
    // The base runs first, because its layout would otherwise show the switch again after it was
    // hidden here.
    Effect::setMinimised(shouldBeMinimised, force);
    if (sidechainButton != nullptr && !isSidechainAvailable())
        sidechainButton->setVisible(false);
}

void BaseDynamicsEffect::refreshControls()
{
    Effect::refreshControls();
    const bool available = isSidechainAvailable();
    // Visibility and enablement change together, and only when availability differs from what is
    // shown.
    if (sidechainButton->isVisible() != available)
    {
        sidechainButton->setVisible(available);
        sidechainButton->setEnabled(available);
    }

    auto& meter = getOutputMeter();
    meter.markerLevel = makeupDb.load(std::memory_order_relaxed);
    meter.markerSpan = gainChangeDb.load(std::memory_order_relaxed);
    meter.thresholdLevel = thresholdDb.load(std::memory_order_relaxed);
    meter.thresholdSpan = hysteresisDb.load(std::memory_order_relaxed);
    meter.markerAlternate = flipMeter.load(std::memory_order_relaxed);
}
