/*
 * Wraps the sound processing of one effect with an enable crossfade, a dry/wet mix, an output
 * fader with headroom scaling and level meters, and lays out and refreshes its panel. Audio enters
 * as a stereo frame, a mono sample or a span; pending requests run first, then the current routine
 * (direct, crossfade or bypass), the mix, the gain and the meters. The enabled flag, ramp target,
 * routine and fader value are atomics shared by the panel and the audio side. Controls are created
 * from left to right by advancing nextX, and finishPanel must follow the last one to fix the
 * panel's size.
 */
#include "effects/Effect.h"

#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "gui/EffectMeter.h"
#include "gui/controls/QMLockIndicator.h"
#include "gui/controls/QMParamControl.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSlider.h"
#include "modulation/MacroAssignment.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/PanelControlWalks.h"
#include "modulation/PinComponent.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/presets/QMEffectPresetManager.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const mixHelpText =
    "Mix: Sets the balance between the dry, unprocessed signal and the wet, processed signal.";
constexpr float mixRandomMinimum = 0.6f;

} // namespace

Effect::Effect(EffectRow* r, EffectComponent* f) : row(r), frame(f)
{
    // The meters keep their level per sample; the panel converts it to dB when it draws.
    for (auto* meter : {&leftMeter, &rightMeter})
    {
        meter->peakMode = true;
        meter->deferred = true;
    }
    // Both meters start at the floor, so they show silence until the first samples arrive.
    leftMeter.levelDb.store(QMMeterAmplitude::floorDb);
    rightMeter.levelDb.store(QMMeterAmplitude::floorDb);

    outputMeter = std::make_unique<EffectMeter>(&leftMeter, &rightMeter);
    outputMeter->setSize(meterWidth, meterHeight);
    // Copies the fader into an atomic, so outputGainTarget never has to ask the component for its
    // value.
    outputMeter->onValueChange = [this]
    {
        faderValue.store(outputMeter->getValue());
    };
    outputMeter->addListener(this);
    addAndMakeVisible(*outputMeter);

    positionIndex = frame != nullptr ? frame->getIndex() : 0;
    // Leaves the routine at crossfade with a target of 1, so a new effect fades in unless reset()
    // settles it first.
    setActive(true);
    setSize(startWidth, startHeight);
    presetManager = std::make_unique<QMEffectPresetManager>(*this);

    auto* mix = new QMParameterDryWet(1.0f);
    mix->setValue(mix->getDefaultValue());
    mix->setScaledValue(mix->convertFrom0to1(mix->getValue()), false);
    mix->randomMinimum = mixRandomMinimum;
    mixSlider = std::make_unique<EffectSlider>("MIX", mix, this, getManager());
    addAndMakeVisible(*mixSlider);
    mixSlider->setHelpText(TRANS(mixHelpText));
    // The first added control starts here and not after the mix slider, because placeHeader later
    // moves the mix slider to the right of the others.
    nextX = firstControlX;
    // Jumps so that the mix does not glide to its starting value.
    dryWet.mix.jumpTo(mix->getModulatedValue());
    // The ramp's length in samples follows the domain from here on; its base could not set it.
    enableRamp.updateCoefficients();
}

Effect::~Effect()
{
    // The listener entry and the callback both point at this object, so they are removed before
    // its members are destroyed.
    outputMeter->removeListener(this);
    outputMeter->onValueChange = nullptr;
}

ModulationManager* Effect::getManager() const noexcept
{
    return row != nullptr ? row->getManager() : nullptr;
}

// Maps the fader position to a linear gain through decibels: v to the power faderExponent, times
// 80, minus 71. At v = 1 that is 9 dB, a gain of about 2.82. With a positive exponent v = 0 gives
// -71 dB, about 0.00028, so the lowest position is very quiet but not zero.
float Effect::faderGain(double v)
{
    // Tested before the limit, because clamping does not turn NaN into a usable number.
    if (!std::isfinite(v))
        v = unityFader;
    v = juce::jlimit(0.0, 1.0, v);
    const double x = std::pow(v, faderExponent) * 80.0 - 71.0;
    return std::pow(10.0f, (float)x / 20.0f);
}

double Effect::getFaderValue() const
{
    return faderValue.load(std::memory_order_relaxed);
}

// --- registration --------------------------------------------------------------------------------------

void Effect::addSlider(ModulationSlider* slider)
{
    if (slider == nullptr)
        return;
    // The sliders list is walked for refreshing, colouring and randomizing, while layoutList sets
    // the order from left to right. Both hold plain pointers, so a control must live as long as
    // the effect still uses these lists.
    sliders.push_back(slider);
    layoutList.push_back(slider);
    if (auto* pin = slider->getPin())
        pin->setHideMarker(true);
    moveMixSliderToEnd();
}

void Effect::addButton(ModulationButton* button)
{
    if (button == nullptr)
        return;
    buttons.push_back(button);
    layoutList.push_back(button);
    if (auto* p = button->getParameter())
        if (auto* pin = dynamic_cast<PinComponent*>(p->getModulationPin()))
            pin->setHideMarker(true);
    moveMixSliderToEnd();
}

void Effect::addComboBox(ModulationComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    comboBoxes.push_back(comboBox);
    // Combo boxes sit in the header, which setMinimised fills from the right edge. They are not in
    // layoutList, so the mix slider need not be moved.
    headerItems.push_back(comboBox);
}

void Effect::addRadioCombo(QMRadioCombo* radioCombo)
{
    if (radioCombo == nullptr)
        return;
    radioCombos.push_back(radioCombo);
    layoutList.push_back(radioCombo);
    moveMixSliderToEnd();
}

void Effect::moveMixSliderToEnd()
{
    // Controls can be registered before mixSlider is assigned in the constructor; there is nothing
    // to move then.
    if (mixSlider == nullptr)
        return;
    juce::Component* mix = mixSlider.get();
    const auto it = std::find(layoutList.begin(), layoutList.end(), mix);
    // Rotating by one puts the mix slider last and keeps the order of the rest: A, mix, B becomes
    // A, B, mix. If it is last already, nothing changes.
    if (it != layoutList.end())
        std::rotate(it, it + 1, layoutList.end());
}

// The control must have its size before the call, since its right edge becomes the next control's
// left edge: 60 wide at x = 10 moves nextX to 70.
void Effect::placeControl(juce::Component& control, int y)
{
    addAndMakeVisible(control);
    control.setTopLeftPosition(nextX, y);
    nextX = control.getRight();
}

std::vector<PinComponent*> Effect::getPins() const
{
    std::vector<PinComponent*> pins;
    const auto add = [&pins](PinComponent* pin)
    {
        if (pin != nullptr && std::find(pins.begin(), pins.end(), pin) == pins.end())
            pins.push_back(pin);
    };
    forEachInputPin([&add](PinComponent* pin, QMParameter*) { add(pin); });
    // The mix slider may also be in the sliders list; the duplicate test in add keeps its pin from
    // being listed twice.
    if (mixSlider != nullptr)
        add(mixSlider->getPin());
    return pins;
}

// The visitor has to accept null pins and null parameters, as they are passed on unchecked. A
// button with a parameter is visited twice, once with its companion pin and once with the
// parameter's modulation pin.
void Effect::forEachInputPin(const std::function<void(PinComponent*, QMParameter*)>& visit) const
{
    for (auto* s : sliders)
        if (s != nullptr)
            visit(s->getPin(), s->getParameter());
    for (auto* b : buttons)
        if (b != nullptr)
        {
            auto* p = b->getParameter();
            visit(b->getCompanionPin(), p);
            if (p != nullptr)
                visit(dynamic_cast<PinComponent*>(p->getModulationPin()), p);
        }
}

std::unique_ptr<EffectSlider> Effect::makeSlider(const juce::String& label, QMParameter* parameter,
                                                 const juce::String& tooltip)
{
    auto slider = std::make_unique<EffectSlider>(label, parameter, this, getManager());
    slider->setHelpText(TRANS(tooltip));
    placeControl(*slider, firstControlY);
    return slider;
}

std::unique_ptr<QMRadioCombo> Effect::makeRadioCombo(const juce::String& label, const juce::String& name,
                                                     const juce::String& xmlKey,
                                                     const juce::StringArray& items, float defaultValue,
                                                     int width, int columns)
{
    auto* parameter = new QMParameterComboBox(name, defaultValue, items.size(), xmlKey);
    for (int i = 0; i < items.size(); ++i)
        parameter->setItemText(i, items[i]);
    parameter->setValue(defaultValue);
    // Zero or fewer columns means one column for each item, which puts all of them in a single
    // row.
    auto radio = std::make_unique<QMRadioCombo>(label, parameter, width, getManager(),
                                                columns > 0 ? columns : items.size(), false);
    // setMinimised reads this property back, so later layouts keep the same space on both sides as
    // the first placement here.
    radio->getProperties().set("horizontalPadding", radioComboPadding);
    addAndMakeVisible(*radio);
    radio->setTopLeftPosition(nextX + radioComboPadding, radioComboY);
    // The padding counts on both sides: with a width of 60 and a padding of p, nextX advances by
    // 60 + 2p.
    nextX = radio->getRight() + radioComboPadding;
    addRadioCombo(radio.get());
    return radio;
}

std::unique_ptr<EffectButtonModulated>
Effect::makeSwitch(const juce::String& label, const juce::String& xmlKey, const juce::String& tooltip)
{
    auto button = std::make_unique<EffectButtonModulated>(label, juce::String(), 0.0f, this, getManager(),
                                                          false, xmlKey);
    button->setHelpText(TRANS(tooltip));
    useDarkLock(*button->getBinding().lockIndicator);
    placeControl(*button, switchY);
    return button;
}

void Effect::useDarkLock(QMLockIndicator& indicator)
{
    indicator.setColours(juce::Colour(darkLockColour), juce::Colour(darkStateLockColour));
}

// setMinimised gives places to visible controls only, so hiding the slider takes it out of the
// row. Its pin is hidden separately.
void Effect::hideMix()
{
    mixSlider->setVisible(false);
    if (auto* pin = mixSlider->getPin())
        pin->hidden = true;
}

// Call this once, after the last control has been placed, since nextX is then the right edge of
// the controls.
void Effect::finishPanel()
{
    placeHeader(nextX);
}

// --- audio side ----------------------------------------------------------------------------------------

StereoFrame Effect::processStereo(StereoFrame input)
{
    // The plain load keeps the usual case cheap on this path, which runs for each frame; the
    // costlier exchange is done only when something is pending.
    if (requests.load(std::memory_order_relaxed) != 0)
        performRequests();
    const StereoFrame wet = runRoutine(input);
    // An effect that mixes inside its own frame has already combined dry and wet, so a second mix
    // here would weaken the wet signal again.
    return applyOutput(mixesInFrame ? wet : dryWet.processStereo(input, wet));
}

float Effect::processMono(float input)
{
    if (requests.load(std::memory_order_relaxed) != 0)
        performRequests();
    const float wet = runMonoRoutine(input);
    return applyOutput(mixesInFrame ? wet : dryWet.processMono(input, wet));
}

void Effect::processStereoSpan(float* left, float* right, int n)
{
    if (requests.load(std::memory_order_relaxed) != 0)
        performRequests();
    // Only the settled direct routine runs the span as a whole; a crossfade may end on any frame.
    if (routine.load(std::memory_order_relaxed) != Routine::direct)
    {
        processFramesInPlace(left, right, n, [this](StereoFrame x) { return processStereo(x); });
        return;
    }
    // The dry copies in processDirectSpan are fixed arrays of spanCapacity samples, so a longer
    // span is cut up. Twice the capacity plus 10 frames makes three calls, the last with 10.
    for (int start = 0; start < n; start += spanCapacity)
        processDirectSpan(left + start, right + start, std::min(spanCapacity, n - start));
}

void Effect::processDirectSpan(float* left, float* right, int n)
{
    // The mix and fader change only between spans or by their own steps, so what holds at the start
    // holds for the whole span.
    const bool mixing = !mixesInFrame && !dryWet.passesWet();
    float dryLeft[spanCapacity];
    float dryRight[spanCapacity];
    if (mixing)
    {
        // The effect writes its result over its input, so the dry signal has to be saved first.
        // The copy is skipped when the output is wet only or the effect mixes by itself.
        std::copy(left, left + n, dryLeft);
        std::copy(right, right + n, dryRight);
    }
    processStereoFrames(left, right, n);
    if (mixing)
        dryWet.processStereoSpan(dryLeft, dryRight, left, right, n);
    // A settled gain is one factor for the whole span. While it still moves it must advance once
    // per frame, just as applyOutput does on the path for single frames.
    if (gainSmoother.isSettled())
        scaleFramesInPlace(left, right, n, gainSmoother.current);
    else
        for (int i = 0; i < n; ++i)
        {
            const float g = nextGain();
            left[i] *= g;
            right[i] *= g;
        }
    // Metered after the gain, so the meters show the level that leaves the effect, fader included.
    leftMeter.stepLevels(left, n);
    rightMeter.stepLevels(right, n);
}

void Effect::processStereoFrames(float* left, float* right, int n)
{
    processFramesInPlace(left, right, n, [this](StereoFrame x) { return processStereoFrame(x); });
}

StereoFrame Effect::applyOutput(StereoFrame out)
{
    const float g = nextGain();
    out.left *= g;
    out.right *= g;
    leftMeter.stepLevel(out.left);
    rightMeter.stepLevel(out.right);
    return out;
}

float Effect::applyOutput(float out)
{
    out *= nextGain();
    // The mono path feeds the left meter only.
    leftMeter.stepLevel(out);
    return out;
}

StereoFrame Effect::runRoutine(StereoFrame input)
{
    switch (routine.load(std::memory_order_relaxed))
    {
    case Routine::direct:
        return processStereoFrame(input);
    case Routine::crossfade:
    {
        // Read once per frame, so the ramp and finishCrossfade work with the same target even if
        // the effect is switched in between.
        const float target = rampTarget.load(std::memory_order_acquire);
        // The ramp is restarted only for a new target. A switch in the middle of a fade turns it
        // round from the level it has reached.
        if (enableRamp.rampTarget != target || enableRamp.target != target)
            enableRamp.setTarget(target);
        const float e = enableRamp.step();
        const StereoFrame wet = processStereoFrame(input);
        // Blends from the input to the effect's output by e: an input of 1.0, a wet value of 0.2
        // and e = 0.25 give 0.8. At e = 0 the input passes unchanged.
        const StereoFrame out{input.left + (wet.left - input.left) * e,
                              input.right + (wet.right - input.right) * e};
        if (enableRamp.rampFinished)
            finishCrossfade(target);
        return out;
    }
    case Routine::bypass:
    default:
        // The effect is not run at all here, so its internal state stands still until it is
        // switched on again.
        return input;
    }
}

// The mono counterpart of runRoutine. It steps the same ramp and routine, so a given sample must
// go through only one of the two.
float Effect::runMonoRoutine(float input)
{
    switch (routine.load(std::memory_order_relaxed))
    {
    case Routine::direct:
        return processMonoSample(input);
    case Routine::crossfade:
    {
        const float target = rampTarget.load(std::memory_order_acquire);
        if (enableRamp.rampTarget != target || enableRamp.target != target)
            enableRamp.setTarget(target);
        const float wet = processMonoSample(input);
        const float e = enableRamp.step();
        const float out = input + (wet - input) * e;
        if (enableRamp.rampFinished)
            finishCrossfade(target);
        return out;
    }
    case Routine::bypass:
    default:
        return input;
    }
}

void Effect::finishCrossfade(float reachedTarget)
{
    auto expected = Routine::crossfade;
    const auto settled = reachedTarget > 0.5f ? Routine::direct : Routine::bypass;
    // The exchange succeeds only if the routine is still crossfade, so a state settled elsewhere
    // in the meantime is not overwritten. Say the fade reached 1 while the effect was just
    // switched off: the routine becomes direct, the check below finds a target of 0, and the
    // crossfade starts again.
    routine.compare_exchange_strong(expected, settled, std::memory_order_acq_rel);
    // A switch stored its target before its routine: a target newer than the one reached fades on.
    if (rampTarget.load(std::memory_order_acquire) != reachedTarget)
        routine.store(Routine::crossfade, std::memory_order_release);
}

void Effect::performRequests()
{
    // Takes all pending bits in one step. A request posted while these are being carried out sets
    // its bit anew and is handled on the next call.
    const int pending = requests.exchange(0, std::memory_order_acq_rel);
    if ((pending & resetRequest) != 0)
        reset();
    if ((pending & clearRequest) != 0)
        clear();
}

void Effect::clearToSilence()
{
    clear();
    // Only a compensating mix reads its line; a whole second of it is not emptied for nothing.
    if (dryWet.compensate)
        dryWet.clear();
}

void Effect::updateMix()
{
    // Sets only the target; reset() is the place where the mix jumps to its value.
    dryWet.mix.setTarget(mixSlider->getParameter()->getModulatedValue());
}

void Effect::updateParameters()
{
    gainSmoother.setTarget(outputGainTarget());
}

float Effect::outputGainTarget() const
{
    const bool trueBypass = row != nullptr && row->trueBypass.load(std::memory_order_relaxed);
    // A disabled effect gets no headroom scaling, as it adds no level of its own. With the row's
    // true bypass on, even the fader is left out and the gain is 1.
    if (!isEnabled())
        return trueBypass ? 1.0f : faderGain(getFaderValue());
    return faderGain(getFaderValue()) * getHeadroomScale();
}

void Effect::setWetPeak(float peak) noexcept
{
    // Negative and non-finite peaks become 0, which ownReach takes as no known peak, so the effect
    // then counts with a reach of 1.
    wetPeak = std::isfinite(peak) ? std::max(0.0f, peak) : 0.0f;
    gainSmoother.setTarget(outputGainTarget());
}

// Estimates the highest output level for a full-scale input as the dry share plus the wet share
// times wetPeak. With a peak of 4 and the mix at 0.5, a linear mix gives 0.5 + 0.5 * 4 = 2.5. The
// equal-gain mix keeps both shares at 1 there and gives 5.
float Effect::ownReach() const noexcept
{
    if (wetPeak <= 0.0f || !isEnabled())
        return 1.0f;
    float m = mixesInFrame ? 1.0f : mixSlider->getParameter()->getModulatedValue();
    // A mix value that is not finite counts as fully wet.
    m = std::isfinite(m) ? juce::jlimit(0.0f, 1.0f, m) : 1.0f;
    const bool equal = !mixesInFrame && dryWet.equalGain;
    const float dry = equal ? std::min(1.0f, 2.0f - 2.0f * m) : 1.0f - m;
    const float wet = equal ? std::min(1.0f, 2.0f * m) : m;
    return dry + wet * wetPeak;
}

float Effect::getHeadroomScale() const noexcept
{
    const float reach = ownReach();
    // What the effects before this one have used up is divided out first. If 2 is still allowed
    // and this effect reaches 2.5, the scale is 0.8; a reach within the limit is left alone.
    // reachBefore must not be 0.
    const float allowed = rowHeadroom / reachBefore;
    return reach > allowed ? allowed / reach : 1.0f;
}

float Effect::getReachAfter() const noexcept
{
    // The floor of 1 means that an effect which lowers the level does not reduce the reach counted
    // so far.
    return std::max(1.0f, reachBefore * ownReach() * getHeadroomScale());
}

void Effect::reset()
{
    dryWet.mix.jumpTo(mixSlider->getParameter()->getModulatedValue());
    // This only sets the gain's target, so it has to come before the jump below, which lands on
    // that target without a glide.
    updateParameters();
    gainSmoother.jumpTo(gainSmoother.target);
    dryWet.reset();
    // Ends a crossfade in progress, so after a reset the effect is fully on or fully bypassed.
    setActiveImmediately(isEnabled());
}

void Effect::setDomain(gam::Domain& domain)
{
    // Mix, ramp, gain and meters take their timing from the domain, so they have to change
    // together to keep running at the same rate.
    dryWet.setDomain(domain);
    enableRamp.setDomain(domain);
    gainSmoother.setDomain(domain);
    leftMeter.setDomain(domain);
    rightMeter.setDomain(domain);
}

// --- enable state --------------------------------------------------------------------------------------

void Effect::useFullLevelMixWhileOn()
{
    fullLevelMixWhileOn = true;
    // Applies only while the effect is on. setActive and setActiveImmediately work it out again
    // from fullLevelMixWhileOn at each switch.
    dryWet.equalGain = isEnabled();
}

void Effect::setActive(bool shouldBeEnabled)
{
    enabled.store(shouldBeEnabled, std::memory_order_release);
    dryWet.equalGain = fullLevelMixWhileOn && shouldBeEnabled;
    // Must be stored before the routine. finishCrossfade looks at the target once more after
    // settling; with the opposite order it could settle between the two stores, see the old target
    // and lose the switch.
    rampTarget.store(shouldBeEnabled ? 1.0f : 0.0f, std::memory_order_release);
    // The audio thread starts the ramp from wherever it stands and settles the routine when it ends.
    routine.store(Routine::crossfade, std::memory_order_release);
}

void Effect::setActiveImmediately(bool shouldBeEnabled)
{
    enabled.store(shouldBeEnabled, std::memory_order_release);
    dryWet.equalGain = fullLevelMixWhileOn && shouldBeEnabled;
    const float target = shouldBeEnabled ? 1.0f : 0.0f;
    rampTarget.store(target, std::memory_order_release);
    // Changes the ramp itself, which is not atomic and is also stepped by the audio routines. Call
    // this from the audio side, as reset() does, or while no audio runs; otherwise use setActive.
    enableRamp.jumpTo(target);
    routine.store(shouldBeEnabled ? Routine::direct : Routine::bypass, std::memory_order_release);
}

bool Effect::isReadyForRemoval() const noexcept
{
    // A disabled effect may still be fading out, so it is ready only once the routine has settled
    // at bypass. The keep flag holds it back even then.
    return !enabled.load(std::memory_order_acquire) && !keep.load(std::memory_order_acquire) &&
           routine.load(std::memory_order_acquire) == Routine::bypass;
}

// --- panel ---------------------------------------------------------------------------------------------

juce::Image Effect::createIcon(juce::Colour colour)
{
    constexpr int size = 100;
    constexpr float period = 48.0f;
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    juce::Path path;
    path.startNewSubPath(0.0f, 50.0f);
    // Draws a sawtooth. At x = 0 the height is 80 - 1.2 * 25 = 50, which meets the starting point;
    // it climbs to 23.6 at x = 22 and drops back to 80 at x = 23, where the remainder wraps to 0.
    for (int x = 0; x < size; ++x)
        path.lineTo((float)x, 80.0f - 1.2f * std::fmod((float)x + 25.0f, period));
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(4.5f));
    return image;
}

void Effect::placeHeader(int x)
{
    mixSlider->setTopLeftPosition(x, firstControlY);
    setSize(mixSlider->getRight(), getHeight());
    // Runs after the mix slider and the width are set, because this layout pass starts from the
    // controls' present positions and sizes.
    setMinimised(false, false);
}

bool Effect::effectIsMinimisedInRow() const
{
    return row != nullptr && row->isMinimised();
}

void Effect::setMinimised(bool shouldBeMinimised, bool force)
{
    // Two states act together: r says that the whole row is minimised, while minimised concerns
    // this effect alone. A change of either one needs a new layout.
    const bool r = effectIsMinimisedInRow();
    if (shouldBeMinimised == minimised && sizesStored && !force && r == lastRowState)
        return;
    minimised = shouldBeMinimised;
    int x = minimised ? 3 : 0;
    int n = 0;

    for (auto* c : layoutList)
    {
        auto& props = c->getProperties();
        // The unshifted height is recorded until the full size has been stored. Later passes start
        // from it, so the shift for a minimised row does not add up: 40 becomes 30 there and goes
        // back to 40 afterwards.
        if (!sizesStored)
            props.set("originalY", c->getY());
        const int padding = (int)props.getWithDefault("horizontalPadding", 0);
        if (auto* slider = dynamic_cast<EffectSlider*>(c))
        {
            const bool changed = slider->compact != r;
            slider->compact = r;
            slider->setMinimised(minimised, changed);
        }
        else if (auto* radio = dynamic_cast<QMRadioCombo*>(c))
        {
            radio->setVisible(!r && !minimised);
            if (!minimised && n == 0)
                x += 2;
            // The hidden radio combo still takes up its width and padding, so the controls after
            // it keep their distance.
            if (r && !minimised)
                x += radio->getWidth() + 2 * padding;
        }
        else if (auto* modulated = dynamic_cast<EffectButtonModulated*>(c);
                 modulated != nullptr && modulated->showPin)
        {
            const bool changed = modulated->compact != r;
            modulated->compact = r;
            modulated->setMinimised(false, changed);
        }
        else if (dynamic_cast<EffectButton*>(c) != nullptr)
        {
            c->setVisible(!r);
            // A hidden switch keeps its place in the row; a header switch never had one there.
            if (r && !(bool)props.getWithDefault("customSpacing", false))
                x += c->getWidth() + 2 * (minimised ? 0 : padding);
        }

        // Hidden controls and those with customSpacing keep their own position and do not move x.
        if (c->isVisible() && !(bool)props.getWithDefault("customSpacing", false))
        {
            const int p = minimised ? 0 : padding;
            const int y = (int)props.getWithDefault("originalY", c->getY()) - (r ? 10 : 0);
            c->setTopLeftPosition(x + p, y);
            // With x at 0, a padding of 4 and a width of 60, the control goes to 4 and the next
            // one starts at 68.
            x += c->getWidth() + 2 * p;
        }
        ++n;
    }

    outputMeter->setSize(outputMeter->getWidth(), r ? compactMeterHeight : meterHeight);
    const int y = r ? compactMeterY : meterY;

    auto layOutHeader = [this](int right)
    {
        // Works from the last header item back to the first, moving left with gaps of 3: with the
        // right edge at 200, an item 50 wide goes to 150 and the next one ends at 147.
        for (auto it = headerItems.rbegin(); it != headerItems.rend(); ++it)
        {
            auto* item = *it;
            const int itemY = dynamic_cast<ModulationComboBox*>(item) != nullptr ? 2 : 5;
            item->setTopLeftPosition(right - item->getWidth(), itemY);
            right -= item->getWidth() + 3;
        }
    };

    if (minimised)
    {
        outputMeter->setTopLeftPosition(x + 3, y);
        setSize(x + 3 + outputMeter->getWidth() + 8, getHeight());
        layOutHeader(getWidth() - 3);
    }
    else
    {
        outputMeter->setVisible(true);
        outputMeter->setTopLeftPosition(x, y);
        x += outputMeter->getWidth() + 8;
        // A panel with few controls is widened to the minimum, and the meter moves to 3 pixels
        // from its right edge.
        if (x < minimumExpandedWidth)
        {
            outputMeter->setTopLeftPosition(minimumExpandedWidth - 3 - outputMeter->getWidth(), y);
            x = minimumExpandedWidth;
        }
        if (!sizesStored)
            setFullSize((float)x, (float)getHeight());
        // Uses the stored full width and not the x just found, so expanding the effect again gives
        // back the size stored earlier.
        setSize((int)fullWidth, getHeight());
        layOutHeader(getWidth() - headerRightMargin);
    }
    lastRowState = r;
}

void Effect::applyColours()
{
    auto* source = frame != nullptr ? static_cast<juce::Component*>(frame) : nullptr;
    auto* manager = getManager();
    const auto* scheme = manager != nullptr ? manager->colourScheme : nullptr;
    // Copies only the colours set explicitly on the frame; the meter keeps its own for the others.
    if (source != nullptr)
        source->copyAllExplicitColoursTo(*outputMeter);
    auto pinOutline = [source](PinComponent* pin)
    {
        if (pin != nullptr && source != nullptr)
            pin->setColour(juce::Slider::rotarySliderOutlineColourId,
                           source->findColour(juce::Slider::rotarySliderOutlineColourId));
    };
    for (auto* s : sliders)
    {
        if (source != nullptr)
        {
            source->copyAllExplicitColoursTo(*s);
            source->copyAllExplicitColoursTo(*s->knob);
        }
        pinOutline(s->getPin());
        // Comes after the frame's colours have been copied, so where both set a colour the
        // scheme's stands.
        if (scheme != nullptr)
            s->applyColours(*scheme);
    }
    for (auto* b : buttons)
    {
        if (source != nullptr)
            source->copyAllExplicitColoursTo(*b->button);
        if (auto* p = b->getParameter())
            pinOutline(dynamic_cast<PinComponent*>(p->getModulationPin()));
        if (scheme != nullptr)
        {
            b->letterLabel.setColour(juce::Label::textColourId, scheme->text);
            b->letterLabel.setColour(juce::TextEditor::textColourId, scheme->text);
        }
    }
    if (source != nullptr)
        for (auto* r : radioCombos)
            for (auto* radioButton : r->buttons)
                source->copyAllExplicitColoursTo(*radioButton);
    for (auto* c : comboBoxes)
    {
        if (source != nullptr)
            c->comboBox->setColour(juce::Slider::rotarySliderFillColourId,
                                   source->findColour(juce::Slider::rotarySliderFillColourId));
        c->comboBox->repaint();
    }
}

void Effect::refreshControls()
{
    for (auto* s : sliders)
    {
        auto* p = s->getParameter();
        if (p == nullptr)
            continue;
        // A knob being held keeps the user's value; writing the parameter back during a drag would
        // work against the mouse.
        if (!s->knob->isMouseButtonDown())
        {
            // Small differences are left alone to save repaints: 0.500 against 0.505 stays, 0.500
            // against 0.520 is updated. No notification is sent, so the refresh does not count as
            // an edit.
            if (std::abs(s->knob->getValue() - (double)p->getValue()) > 0.01)
            {
                s->knob->setValue(p->getValue(), juce::dontSendNotification);
                s->refreshValueText();
            }
            // The ring is repainted only when what it draws moved.
            if (s->knob->takeCompanionChange(s->getPin()))
                s->knob->repaintModulation();
        }
        s->knob->lockIndicator->refresh();
    }
    for (auto* b : buttons)
    {
        auto* p = b->getParameter();
        if (p == nullptr)
            continue;
        if (!b->button->isMouseButtonDown())
        {
            const bool on = p->getValue() != 0.0f;
            if (b->button->getToggleState() != on)
                b->button->setToggleState(on, juce::dontSendNotification);
        }
        b->refreshLockIndicator();
    }
    for (auto* r : radioCombos)
        r->getLockIndicator().refresh();
}

void Effect::randomize()
{
    PanelControlWalks::randomize(sliders, buttons, comboBoxes, radioCombos);
}

void Effect::resetToDefaults()
{
    PanelControlWalks::resetToDefaults(sliders, buttons, comboBoxes, radioCombos);
    outputMeter->setValue(unityFader, juce::sendNotificationAsync);
    // The notification above arrives later, so the value is stored directly as well and the audio
    // side can use it at once.
    faderValue.store(unityFader);
}

void Effect::setAllLocked(bool locked)
{
    PanelControlWalks::setAllLocked(sliders, buttons, comboBoxes, radioCombos, locked);
}

namespace
{
// The knob keeps the macro whose gesture its drag opened, so the drag's end closes that one.
const juce::Identifier gestureMacroProperty{"gestureMacro"};
} // namespace

void Effect::sliderDragStarted(juce::Slider* slider)
{
    // Panel parameters are not host parameters: the host macro a knob is assigned to carries the gesture.
    auto* manager = getManager();
    // A knob that already carries the property has a gesture open. Opening a second one would
    // leave the begin and end calls unpaired.
    if (manager == nullptr || slider == nullptr || slider->getProperties().contains(gestureMacroProperty))
        return;
    // The output fader also reports its drags here, but it is not in this list and therefore opens
    // no gesture.
    for (auto* s : sliders)
        if (s != nullptr && s->knob.get() == slider)
        {
            if (auto* macro = assignedMacroParameter(*manager, s->knob.get()))
            {
                // The macro's index is kept and not a pointer, so sliderDragEnded can look the
                // parameter up again from the processor.
                slider->getProperties().set(gestureMacroProperty, macro->getParameterIndex());
                macro->beginChangeGesture();
            }
            return;
        }
}

void Effect::sliderDragEnded(juce::Slider* slider)
{
    auto* manager = getManager();
    if (manager == nullptr || slider == nullptr || !slider->getProperties().contains(gestureMacroProperty))
        return;
    const int index = slider->getProperties()[gestureMacroProperty];
    // Removed before the lookup, so the knob can open a new gesture next time even if the index no
    // longer gives a parameter.
    slider->getProperties().remove(gestureMacroProperty);
    if (auto* macro = manager->getProcessor().getParameterByIndex(index))
        macro->endChangeGesture();
}
