/*
 * Drives a step sequencer from an LFO-rate clock, from trigger inputs and from phase restarts, for
 * the mono signal and for each voice. The steps themselves live in the object returned by model();
 * this code moves its playhead and then calls landed or landedVoice so the concrete sequencer can
 * react to the new step. Refreshes set the clock rate and the active window from LENGTH and START.
 * Movement changes start on the message thread and reach the audio side as a posted request. A
 * concrete sequencer must call finishSequencerPanel once its display exists.
 */
#include "modulation/modulators/SequencerModulator.h"

#include "gui/QMSteppedSequencer.h"
#include "gui/controls/QMComboBox.h"
#include "modulation/EffectMonoPolyButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/EffectUniBiButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "modulation/Trigger.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterIntRange.h"

#include <array>
#include <cmath>

namespace
{
// Three bars with tops at 60, 30 and 0, each falling back to the base line at 80 before the next
// one rises.
const std::vector<juce::Point<float>> iconPoints{
    {0.0f, 80.0f},  {0.0f, 60.0f},  {33.0f, 60.0f}, {33.0f, 80.0f}, {33.0f, 30.0f},
    {66.0f, 30.0f}, {66.0f, 80.0f}, {66.0f, 0.0f},  {100.0f, 0.0f}, {100.0f, 80.0f}};

const char* const incrementHelp = "Trigger: This trigger will move the sequencer forward one step. It will "
                                  "trigger if the input goes positive or if you click the associated button.";
const char* const resetHelp =
    "Reset: This trigger will immediately reset the sequencer to the step selected by the START control. It "
    "will trigger if the input goes positive or if you click the associated button.";
const char* const selectorHelp = "Direction: This controls the playback direction of the sequencer.";
const char* const lengthHelp =
    "Length: This control determines how many active steps are available in the sequence, from 1 to 16.";
const char* const startHelp =
    "Start: This control determines which step of the sequence is the starting step. This step is selected "
    "when playback restarts or when a trigger is received on the reset input.";
// The order is significant: an item's id is its index plus one, and that id is used as the
// movement type and written to the XML. Reordering the names would change what saved settings
// mean.
const std::array<const char*, 5> movementNames{"Forward", "Reverse", "Ping Pong 1", "Ping Pong 2", "Random"};
// Counts the leading entries that randomize may choose, which leaves out the last one, Random.
constexpr int randomisedMovements = 4;

// Builds the LENGTH or START knob as a whole-number parameter from 1 to numSteps. The separate
// random limits narrow what randomising can pick without narrowing what the user can set.
std::unique_ptr<ModulationSlider> makeWindowKnob(const char* name, int defaultValue, const char* help,
                                                 SequencerModulator* owner, ModulationManager& m)
{
    auto* parameter = new QMParameterIntRange(name, 1, SequencerModulator::numSteps, defaultValue, name);
    parameter->randomMinimum = SequencerModulator::windowRandomMinimum;
    parameter->randomMaximum = SequencerModulator::windowRandomMaximum;
    auto knob = std::make_unique<ModulationSlider>(name, parameter, owner, &m, false);
    knob->setHelpText(TRANS(help));
    knob->setTopLeftPosition(knob->getX(), ModulatorLFO::knobY);
    owner->addAndMakeVisible(*knob);
    return knob;
}
} // namespace

SequencerModulator::SequencerModulator(ModulationManager& m, ModulationComponent* f) : ModulatorLFO(m, f)
{
    removePhaseSlider();
    // FREQ stands in the knob row with the others (the LFO's own placing is not used here).
    getFrequencySlider().setTopLeftPosition(getFrequencySlider().getX(), ModulatorLFO::knobY);
    auto* frequency = getFrequencySlider().getParameter();
    // Default and current value are set together, so a fresh sequencer and one reset to its
    // default run at the same rate.
    frequency->defaultValue = frequencyStart;
    frequency->setValue(frequencyStart);

    getTrigger().getPin().setParameterXmlName(incrementPinName);
    getTrigger().setTooltip(TRANS(incrementHelp));

    resetTrigger = std::make_unique<Trigger>(this, "ResetTrigger", false);
    resetTrigger->setLabelText(TRANS("RES."));
    resetTrigger->setTooltip(TRANS(resetHelp));
    resetTrigger->setTopLeftPosition(resetX, triggerY);
    addAndMakeVisible(*resetTrigger);

    lengthSlider = makeWindowKnob("LENGTH", numSteps, lengthHelp, this, m);
    startSlider = makeWindowKnob("START", 1, startHelp, this, m);

    selector = std::make_unique<QMComboBox>("MOVEMENT_SELECTOR");
    selector->setJustificationType(juce::Justification::centred);
    for (int i = 0; i < (int)movementNames.size(); ++i)
        selector->addItem(movementNames[(size_t)i], i + 1);
    // The first selection is made silently and before the listener is added, so comboBoxChanged
    // does not run and model() is not needed during construction.
    selector->setSelectedId(QMSteppedSequencer::forward, juce::dontSendNotification);
    selector->setTooltip(TRANS(selectorHelp));
    selector->setSize(selectorWidth, selectorHeight);
    selector->addListener(this);
    addAndMakeVisible(*selector);
    // It stands in the title band: as a title-bar item the frame places it, and the title ends before it.
    titleBarItems.add(selector.get());

    // Without a host domain this step is skipped, and the clocks get theirs when setDomain is
    // called later.
    if (auto* domain = m.getProcessor().hostDomain.get())
        setDomain(*domain);
    monoClock.phaseI(0);
    for (auto& clock : voiceClocks)
        clock.phaseI(0);
}

SequencerModulator::~SequencerModulator()
{
    // The listener is removed while the selector still exists, so it is not left holding a pointer
    // to this object.
    selector->removeListener(this);
    resetTrigger.reset();
    selector.reset();
    startSlider.reset();
    lengthSlider.reset();
}

// Completes the layout around a display owned by the caller; only its address is kept, so it must
// outlive its use here. The display pointer is set before setMinimised, because that method
// returns early without it. The final width is measured from the display's right edge and
// remembered for later expansion.
void SequencerModulator::finishSequencerPanel(juce::Component& shown, const juce::Component& leftNeighbour,
                                              int y)
{
    display = &shown;
    setMinimised(false, true);
    tempoSyncButton->setTopLeftPosition(lengthSlider->getX(), switchY);
    getUniBiButton().setTopLeftPosition(tempoSyncButton->getRight(), switchY);
    selector->setTopLeftPosition(getUniBiButton().getRight() + selectorGap, selectorY);
    addAndMakeVisible(shown);
    shown.setTopLeftPosition(leftNeighbour.getRight(), y);
    expandedWidth = shown.getRight() + panelMargin;
    fullWidth = (float)expandedWidth;
    setSize(expandedWidth, getHeight());
}

// Until finishSequencerPanel has supplied a display, this does no more than the base class.
// Afterwards it hides or shows the display and selector with the panel, and restores the measured
// width on expansion.
void SequencerModulator::setMinimised(bool shouldBeMinimised, bool force)
{
    ModulatorLFO::setMinimised(shouldBeMinimised, force);
    if (display == nullptr)
        return;
    display->setVisible(!minimised);
    selector->setVisible(!minimised);
    if (!minimised && expandedWidth > 0)
        setSize(expandedWidth, getHeight());
}

// The step clocks are separate from the LFO's own accumulators, so they must be given the domain
// here as well.
void SequencerModulator::setDomain(gam::Domain& domain)
{
    ModulatorLFO::setDomain(domain);
    monoClock.domain(domain);
    for (auto& clock : voiceClocks)
        clock.domain(domain);
}

// --- audio thread --------------------------------------------------------------------------------------

int SequencerModulator::windowStart(float start) noexcept
{
    // Turns the one-based START into a zero-based index: 3.7 truncates to 3 and gives index 2, and
    // 0 is clamped to index 0. The finite check comes first because converting NaN or infinity to
    // int is undefined.
    return std::isfinite(start) ? juce::jlimit(0, numSteps - 1, (int)start - 1) : 0;
}

// Truncates to whole steps, so 4.9 gives 4, and anything below 1 gives 1 so the window is not
// empty. A non-finite length opens the full window.
int SequencerModulator::windowLength(float length) noexcept
{
    return std::isfinite(length) ? juce::jlimit(1, numSteps, (int)length) : numSteps;
}

// A panel without a mono/poly button counts as mono.
bool SequencerModulator::isMonoPanel() const
{
    return getMonoPolyButton() == nullptr || isMono();
}

bool SequencerModulator::isBipolarSwitchOn() const
{
    return getUniBiButton().getParameter()->getModulatedValue() != 0.0f;
}

// Passes the LFO's current increment to the step clock, runs the concrete sequencer's own refresh,
// then updates the window. The voice version runs its own refresh after the window instead, so an
// override cannot assume the same order in both.
void SequencerModulator::refreshParameters()
{
    monoClock.incI(updatePhaseIncrement());
    refreshOwn();
    model().setLength(windowLength(lengthSlider->getParameter()->getModulatedValue()));
    model().setStart(windowStart(startSlider->getParameter()->getModulatedValue()));
}

void SequencerModulator::refreshParametersForVoice(int voice)
{
    // The index is put through voiceSlot once, and the result then serves the clock array, the
    // parameters and the model alike.
    const int v = (int)voiceSlot(voice);
    voiceClocks[(size_t)v].incI(updatePhaseIncrementForVoice(v));
    model().setVoiceLength(windowLength(lengthSlider->getParameter()->getModulatedValueForVoice(v)), v);
    model().setVoiceStart(windowStart(startSlider->getParameter()->getModulatedValueForVoice(v)), v);
    refreshOwnForVoice(v);
}

// Must run once per sample, since cycle() both advances the clock and reports the wrap. The model
// moves first, so landed finds the playhead on the new step.
void SequencerModulator::tickClock()
{
    if (monoClock.cycle())
    {
        model().advance(false);
        landed(false);
    }
}

void SequencerModulator::tickVoiceClock(int voice)
{
    const auto v = voiceSlot(voice);
    // Each voice has its own clock and playhead, so voices started at different times step
    // independently.
    if (voiceClocks[v].cycle())
    {
        model().advanceFrom((int)v, false);
        landedVoice((int)v, false);
    }
}

// The trigger is recognised by its address: the increment input moves one step, the reset input
// returns to the start, and any other source leaves without calling landed. The clock phase is
// untouched, so the next clocked step still arrives when it was due.
void SequencerModulator::retrigger(Trigger* source)
{
    if (source == &getTrigger())
        model().advance(false);
    else if (source == resetTrigger.get())
        model().reset();
    else
        return;
    landed(false);
}

// Does for one voice what retrigger does for mono, leaving the other voices' playheads alone.
void SequencerModulator::retriggerVoice(Trigger* source, int voice)
{
    const int v = (int)voiceSlot(voice);
    if (source == &getTrigger())
        model().advanceFrom(v, false);
    else if (source == resetTrigger.get())
        model().resetVoice(v);
    else
        return;
    landedVoice(v, false);
}

// Restarts the LFO phase and the step clock together, so the first step lasts a full cycle. The
// true passed to landed marks a restart; clock steps and triggers pass false.
void SequencerModulator::resetPhase()
{
    monoPhase.phaseI(0);
    monoClock.phaseI(0);
    model().reset();
    landed(true);
}

void SequencerModulator::resetPhaseForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    // Both of the voice's accumulators go to zero, as in the mono restart, before its playhead
    // moves.
    voicePhases[v].phaseI(0);
    voiceClocks[v].phaseI(0);
    model().resetVoice((int)v);
    landedVoice((int)v, true);
}

// Runs as the callback of a posted request. The pointer must have been converted to void* from a
// SequencerModulator*, as selectMovementType does; one converted from a base class pointer could
// make this cast yield a wrong address.
void SequencerModulator::applyMovementType(void* sequencer, std::int32_t type) noexcept
{
    static_cast<SequencerModulator*>(sequencer)->model().setMovementType((int)type);
}

// --- message thread ------------------------------------------------------------------------------------

void SequencerModulator::selectMovementType(int type)
{
    // Ids start at 1; a combo box reports 0 when nothing is selected.
    if (type <= 0)
        return;
    // Silent selection keeps comboBoxChanged from calling back into this method.
    selector->setSelectedId(type, juce::dontSendNotification);
    // The type is visible at once; the playheads restart on the audio side at its next step.
    model().storeMovementType(type);
    getManager().postRequest(QMRequest{&SequencerModulator::applyMovementType, this, type}, this);
}

void SequencerModulator::comboBoxChanged(juce::ComboBox* box)
{
    if (box == selector.get() && selector->getSelectedId() > 0)
        selectMovementType(selector->getSelectedId());
}

// The movement goes through selectMovementType so that the selector, the stored type and the audio
// side all return to Forward.
void SequencerModulator::resetToDefaults()
{
    ModulatorLFO::resetToDefaults();
    selectMovementType(QMSteppedSequencer::forward);
}

void SequencerModulator::randomize()
{
    ModulatorLFO::randomize();
    // Forward, Reverse or one of the ping-pongs; never Random.
    selectMovementType(1 + (int)std::floor((float)randomisedMovements * movementGenerator.uniform()));
}

// Saves the steps as one comma-separated list in step order, with each step's text supplied by
// valueText.
void SequencerModulator::writeToXml(juce::XmlElement& element)
{
    ModulatorLFO::writeToXml(element);
    auto* settings = element.createNewChildElement(settingsTag);
    juce::StringArray tokens;
    for (int i = 0; i < numSteps; ++i)
        tokens.add(valueText(i));
    settings->setAttribute("values", tokens.joinIntoString(", "));
    // The model's type: one the selector has no item for (above 5, playing as Forward) is kept as well.
    settings->setAttribute("movementType", model().getMovementType());
}

void SequencerModulator::readFromXml(juce::XmlElement& element)
{
    ModulatorLFO::readFromXml(element);
    auto* settings = element.getChildByName(settingsTag);
    // Without the settings element, the current steps and movement stay as they are.
    if (settings == nullptr)
        return;
    juce::StringArray tokens;
    // The quote character keeps a comma inside a quoted value from splitting it. The quotes remain
    // in the token, so they are stripped below.
    tokens.addTokens(settings->getStringAttribute("values"), ",", "\"");
    // A list shorter than numSteps leaves the remaining steps unchanged, and surplus entries are
    // ignored.
    for (int i = 0; i < numSteps && i < tokens.size(); ++i)
        readValue(i, tokens[i].trim().unquoted());
    // A missing attribute reads as 0, which keeps the current movement.
    const int type = settings->getIntAttribute("movementType", 0);
    if (type > 0)
        selectMovementType(type);
}

// Parts that do not exist yet are skipped. Without a scheme the selector keeps its colours, while
// the reset input and the display fall back to fixed ones.
void SequencerModulator::applyColours()
{
    ModulatorLFO::applyColours();
    const auto* scheme = getManager().colourScheme;
    if (resetTrigger != nullptr)
        resetTrigger->setColour(scheme != nullptr ? scheme->pinColour() : juce::Colours::white);
    if (selector != nullptr && scheme != nullptr)
    {
        selector->setColour(juce::ComboBox::textColourId, scheme->text);
        selector->setColour(juce::ComboBox::arrowColourId, scheme->text);
    }
    if (display != nullptr)
    {
        display->setColour(0, scheme != nullptr ? scheme->outline : juce::Colours::white);
        display->setColour(1, getFrame() != nullptr
                                  ? getFrame()->getColour()
                                  : (scheme != nullptr ? scheme->accent : juce::Colours::red));
    }
}

juce::Image SequencerModulator::createIcon(juce::Colour colour)
{
    return ModulatorPanelKit::drawPolyline(iconPoints, colour);
}
