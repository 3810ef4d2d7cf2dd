/*
 * Holds the behaviour that all modulator panels share, built around lists of the panel's controls.
 * Controls are entered into a list for their kind and into one layout list; bulk commands,
 * refresh, colouring and XML state then walk the lists instead of knowing each control. Output
 * values sit in tables that are read with range checks and give 0 while the modulator is disabled.
 * The mono switch is shared between threads through an atomic parameter pointer, so it must be
 * published after the button is made and cleared before the button is destroyed.
 */
#include "modulation/Modulator.h"

#include "modulation/ControlStateXml.h"

#include "modulation/ModulationComponent.h"

#include "gui/controls/QMADSRComponent.h"
#include "gui/controls/QMLockIndicator.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButton.h"
#include "modulation/EffectMonoPolyButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PanelControlWalks.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "processor/QMColourScheme.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterModulationFrequency.h"
#include "processor/presets/QMFileNames.h"
#include "processor/presets/QMModulationPresetManager.h"
#include "processor/state/QMFileWriter.h"
#include "processor/state/QMXmlReader.h"
#include "processor/parameters/ValueChangeMark.h"

namespace
{
// Passed twice to the amplitude slider as its conversion functions, so values go through
// unchanged.
float identity(float x)
{
    return x;
}

const char* const monoPolyTooltip = "Mono-Poly: Determines whether the modulator monophonic or polyphonic.";
const char* const amplitudeTooltip =
    "Amplitude: Sets the maximum amplitude of every output on this modulator. "
    "At 12 o'clock, the outputs will be silent.";

bool isSequencerId(const juce::String& id)
{
    return id == "step" || id == "gateSeq";
}
} // namespace

Modulator::Modulator(ModulationManager& m, ModulationComponent* f) : manager(m), frame(f)
{
    presetManager = std::make_unique<QMModulationPresetManager>(*this);
    setSize(startWidth, startHeight);

    // Made before the other controls, so the amplitude slider leads the layout until a trigger is
    // inserted in front of it.
    amplitudeSlider =
        std::make_unique<ModulationSlider>("AMP", "", identity, identity, 0.5f, this, &manager, "xml");
    // The modifier applies to a single click: both a double-click and an Alt-click bring the knob
    // back to 0.5, the same value as passed to the constructor above.
    amplitudeSlider->knob->setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys::altModifier);
    amplitudeSlider->knob->setDisplayFlag(true);
    amplitudeSlider->setTopLeftPosition(amplitudeX, amplitudeY);
    addAndMakeVisible(*amplitudeSlider);

    monoPolyButton = std::make_unique<EffectMonoPolyButton>(this, &manager);
    monoPolyButton->setTopLeftPosition(monoPolyX, monoPolyY);
    addAndMakeVisible(*monoPolyButton);
    monoPolyButton->setHelpText(TRANS(monoPolyTooltip));
    // setMinimised skips controls with this property when it hands out positions, so the button
    // stays where it was put above and takes no room in the row.
    monoPolyButton->getProperties().set("customSpacing", true);
    titleBarItems.add(monoPolyButton.get());
    // Published only now that the button and its parameter exist. Until then isMono sees null and
    // answers true.
    monoParameter.store(monoPolyButton->getParameter());

    amplitudeSlider->setHelpText(TRANS(amplitudeTooltip));

    outputValues.assign(defaultOutputSlots, 0.0f);
    outputNames.assign(defaultOutputSlots, {});
    outputHelpTexts.assign(defaultOutputSlots, {});
    // One row per voice and one column per output, so 16 rows of 10 values to start with.
    voiceOutputValues.assign(numVoices, std::vector<float>(defaultOutputSlots, 0.0f));
}

Modulator::~Modulator()
{
    // Cleared first, so that isMono stops reaching for a parameter that goes away with the button.
    // The listener is then removed while both the button and this object still exist; the pointer
    // is null if removeMonoPolyButton has already run.
    monoParameter.store(nullptr);
    if (monoPolyButton != nullptr)
        monoPolyButton->button->removeListener(this);
}

// --- registration --------------------------------------------------------------------------------------

void Modulator::addSlider(ModulationSlider* slider)
{
    if (slider == nullptr)
        return;
    // The arrays hold plain pointers and own nothing, so an entry has to be taken out of both
    // lists before its control is destroyed, as removeMonoPolyButton does.
    sliders.add(slider);
    layoutControls.add(slider);
}

void Modulator::addButton(ModulationButton* button)
{
    if (button == nullptr)
        return;
    buttons.add(button);
    layoutControls.add(button);
}

void Modulator::addComboBox(ModulationComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    comboBoxes.add(comboBox);
    layoutControls.add(comboBox);
}

void Modulator::addRadioCombo(QMRadioCombo* radioCombo)
{
    if (radioCombo == nullptr)
        return;
    radioCombos.add(radioCombo);
    layoutControls.add(radioCombo);
}

// The two arguments are checked separately, so a pin can be listed without a panel control.
// numTriggers doubles as the insert position: with [amp, button] in the list, the first trigger
// goes to index 0 and the second to 1, giving [t1, t2, amp, button].
void Modulator::addTrigger(Trigger* trigger, PinComponent* pin)
{
    // Triggers lead the panel layout, in the order they were made.
    if (trigger != nullptr)
        layoutControls.insert(numTriggers++, trigger);
    if (pin != nullptr)
        triggerPins.add(pin);
}

void Modulator::setNumOutputSlots(int count)
{
    // A count of 4 still gives 10 slots, and 16 gives 16. Resizing keeps the values that fit and
    // fills new slots with 0 or empty strings. All tables must get the same length, and since
    // growing can move their storage, no other thread may read them during the call.
    const auto n = (size_t)juce::jmax(defaultOutputSlots, count);
    outputValues.resize(n, 0.0f);
    outputNames.resize(n);
    outputHelpTexts.resize(n);
    for (auto& row : voiceOutputValues)
        row.resize(n, 0.0f);
}

// --- values --------------------------------------------------------------------------------------------

float Modulator::getNextValueForVoice(QMVoiceRecord& input, int voice)
{
    // This default gives every voice the shared value, and it advances getNextValue once per call.
    // A type that keeps separate state for each voice has to override it.
    juce::ignoreUnused(voice);
    return getNextValue(input);
}

float Modulator::getGridValue(int output, int voice) const
{
    // The voice is checked against the number of rows here, and the output against the length of
    // that row below.
    if (isDisabled() || voice < 0 || voice >= (int)voiceOutputValues.size())
        return 0.0f;
    const auto& row = voiceOutputValues[(size_t)voice];
    return output >= 0 && output < (int)row.size() ? row[(size_t)output] : 0.0f;
}

float Modulator::getOutputValue(int output) const
{
    if (isDisabled() || output < 0 || output >= (int)outputValues.size())
        return 0.0f;
    return outputValues[(size_t)output];
}

juce::String Modulator::getOutputName(int output) const
{
    return output >= 0 && output < (int)outputNames.size() ? outputNames[(size_t)output] : juce::String();
}

juce::String Modulator::getOutputHelpText(int output) const
{
    return output >= 0 && output < (int)outputHelpTexts.size() ? outputHelpTexts[(size_t)output]
                                                               : juce::String();
}

// --- mono / poly and tempo sync ------------------------------------------------------------------------

bool Modulator::isMono() const
{
    // The pointer is loaded once into a local, so the null check and the read use the same pointer
    // even if it is cleared in between. Null counts as mono, which fits a modulator whose switch
    // was removed.
    const auto* p = monoParameter.load(std::memory_order_acquire);
    return p == nullptr || p->getModulatedValue() > 0.0f;
}

void Modulator::setMono(bool mono)
{
    if (monoPolyButton == nullptr)
        return;
    // The parameter is set first, then the frame and the pins follow it, so that they all agree on
    // one mode. Without a button nothing at all is changed.
    monoPolyButton->getParameter()->setValue(mono ? 1.0f : 0.0f);
    tellFrameMono(mono);
    auto setPinMono = [mono](PinComponent* pin)
    {
        // A pin already in the right mode is left alone, which saves a repaint.
        if (pin == nullptr || pin->isMono() == mono)
            return;
        pin->setMono(mono);
        pin->repaint();
    };
    for (auto* s : sliders)
        setPinMono(s->getPin());
    // A button has no pin getter used here; its pin is reached through the parameter, and the cast
    // gives null if there is none, which setPinMono accepts.
    for (auto* b : buttons)
        if (auto* p = b->getParameter())
            setPinMono(dynamic_cast<PinComponent*>(p->getModulationPin()));
    for (auto* pin : triggerPins)
        pin->setMono(mono);
    ValueChangeMark::raise();
}

void Modulator::tellFrameMono(bool mono)
{
    if (frame != nullptr)
        frame->setMono(mono);
}

void Modulator::removeMonoPolyButton()
{
    if (monoPolyButton == nullptr)
        return;
    // Must come before the button goes, because setMono does nothing without one. It leaves the
    // frame and the pins in mono mode.
    setMono(true);
    // From here on isMono answers true through the null pointer, in line with the mode just set.
    monoParameter.store(nullptr, std::memory_order_release);
    // The button is taken out of every list that may hold it before it is destroyed; a pointer
    // left behind would dangle in the next walk over the controls.
    titleBarItems.removeFirstMatchingValue(monoPolyButton.get());
    buttons.removeFirstMatchingValue(monoPolyButton.get());
    layoutControls.removeFirstMatchingValue(monoPolyButton.get());
    monoPolyButton->button->removeListener(this);
    monoPolyButton.reset();
}

void Modulator::buttonClicked(juce::Button* button)
{
    // Clicks from other buttons are ignored, as are all clicks once the switch has been removed.
    if (monoPolyButton != nullptr && button == monoPolyButton->button.get())
        setMono(button->getToggleState());
}

bool Modulator::isTempoSynced() const
{
    return tempoSyncButton != nullptr && tempoSyncButton->getParameter()->getModulatedValue() > 0.0f;
}

void Modulator::setTempoSync(bool synced)
{
    if (tempoSyncButton == nullptr)
        return;
    tempoSyncButton->getParameter()->setValue(synced ? 1.0f : 0.0f);
    for (auto* s : sliders)
    {
        // Only the first slider with the key FREQ or DUR is updated, since the loop stops there.
        // Its text is refreshed because the same value reads differently when synced to tempo.
        auto* p = s->getParameter();
        if (p == nullptr || (p->xmlKey != "FREQ" && p->xmlKey != "DUR"))
            continue;
        if (auto* frequency = dynamic_cast<QMParameterModulationFrequency*>(p))
            frequency->tempoSynced = isTempoSynced();
        s->refreshValueText();
        break;
    }
}

// --- layout --------------------------------------------------------------------------------------------

void Modulator::setMinimised(bool shouldBeMinimised, bool force)
{
    // A repeated call is skipped only once the full size has been stored, so the first layout
    // always runs even if the state already matches. Use force to lay out again after the controls
    // have changed.
    if (shouldBeMinimised == minimised && sizesStored && !force)
        return;
    minimised = shouldBeMinimised;
    // The left edge of the next control. It grows as the loop goes through layoutControls, so the
    // order of that list is the order on the panel.
    int x = 0;

    for (int i = 0; i < layoutControls.size(); ++i)
    {
        auto* c = layoutControls[i];
        if (auto* slider = dynamic_cast<ModulationSlider*>(c))
        {
            // Done before the width is read below, since collapsing can change the slider's size.
            slider->setMinimised(minimised, false);
            if (minimised && i == 0)
                x += collapsedFirstSliderOffset;
        }
        else if (dynamic_cast<Trigger*>(c) != nullptr)
        {
            if (i == 0)
                x += firstTriggerOffset;
        }
        else if (dynamic_cast<QMADSRComponent*>(c) != nullptr)
            x += id == "masteradsr" ? masterEnvelopeDisplayOffset : envelopeDisplayOffset;
        else if (dynamic_cast<EffectButton*>(c) == nullptr)
            c->setVisible(!minimised);

        // Visibility is settled above, so hidden controls leave no gap.
        if (!c->isVisible() || (bool)c->getProperties().getWithDefault("customSpacing", false))
            continue;
        // Padding counts on both sides and is dropped when collapsed. Expanded, two 50 px controls
        // with a padding of 4 land at 4 and 62: the first moves x to 58, the second to 116.
        const int space = minimised ? 0 : (int)c->getProperties().getWithDefault("horizontalPadding", 0);
        c->setTopLeftPosition(x + space, c->getY());
        x += c->getWidth() + 2 * space;
    }

    int width = x + collapsedRightMargin;
    if (!minimised)
    {
        // The full size is taken from the first expanded layout only; later ones reuse fullWidth.
        // A fullWidth of 116 still gives a panel 145 wide, the minimum.
        if (!sizesStored)
            setFullSize((float)x, (float)getHeight());
        width = juce::jmax((int)fullWidth, minimumExpandedWidth);
    }
    setSize(width, getHeight());
}

// --- bulk commands -------------------------------------------------------------------------------------

void Modulator::resetToDefaults()
{
    PanelControlWalks::resetToDefaults(sliders, buttons, comboBoxes, radioCombos);
}

void Modulator::restoreUnlockedDefaults()
{
    PanelControlWalks::forEachParameter(sliders, buttons, comboBoxes,
                                        [](QMParameter& p)
                                        {
                                            // The lock is tested for each parameter, so a locked
                                            // control keeps its value while its neighbours go back
                                            // to their defaults.
                                            if (!p.isLocked())
                                                PanelControlWalks::resetParameter(p);
                                        });
}

void Modulator::randomize()
{
    PanelControlWalks::randomize(sliders, buttons, comboBoxes, radioCombos);
}

void Modulator::setAllLocked(bool locked)
{
    PanelControlWalks::setAllLocked(sliders, buttons, comboBoxes, radioCombos, locked);
}

// --- refresh and colours -------------------------------------------------------------------------------

void Modulator::refreshControls()
{
    for (auto* s : sliders)
    {
        auto* p = s->getParameter();
        if (p == nullptr)
            continue;
        // A knob being held is left alone, so the refresh does not pull it away from the user's
        // hand.
        if (!s->knob->isMouseButtonDown())
        {
            // Differences up to 0.01 are ignored, which avoids needless redraws for tiny changes.
            if (std::abs(s->knob->getValue() - (double)p->getValue()) > 0.01)
            {
                s->showParameterValue();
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
            // Sent without notification, so that showing a value does not come back through
            // buttonClicked and run setMono.
            if (b->button->getToggleState() != on)
                b->button->setToggleState(on, juce::dontSendNotification);
            // A button is redrawn as long as its modulation sum is not 0. With a sum of 0 it is
            // redrawn only if the pin is marked as changed, so the last trace of modulation is
            // also cleared from the display.
            if (auto* pin = dynamic_cast<PinComponent*>(p->getModulationPin());
                pin != nullptr && (pin->getSum() != 0.0f || pin->isChanged()))
            {
                b->button->repaint();
                pin->testAndClearChanged();
            }
        }
        b->refreshLockIndicator();
    }

    for (auto* r : radioCombos)
        r->getLockIndicator().refresh();
}

juce::Component* Modulator::findFrameComponent() const
{
    if (frame == nullptr)
        return nullptr;
    // Goes up two parents and gives null while the panel is not yet placed inside a frame;
    // applyColours then leaves out everything copied from the frame.
    auto* controller = getParentComponent();
    return controller != nullptr ? controller->getParentComponent() : nullptr;
}

void Modulator::applyColours()
{
    const auto* scheme = manager.colourScheme;
    auto* frameComponent = findFrameComponent();
    if (frameComponent != nullptr)
        for (auto* child : getChildren())
            frameComponent->copyAllExplicitColoursTo(*child);

    auto pinOutline = [frameComponent](PinComponent* pin)
    {
        if (pin != nullptr && frameComponent != nullptr)
            pin->setColour(juce::Slider::rotarySliderOutlineColourId,
                           frameComponent->findColour(juce::Slider::rotarySliderOutlineColourId));
    };

    // Sliders need the scheme and are skipped without one, while buttons below still get the
    // frame's colours.
    if (scheme != nullptr)
        for (auto* s : sliders)
        {
            pinOutline(s->getPin());
            if (frameComponent != nullptr)
                frameComponent->copyAllExplicitColoursTo(*s->knob);
            // Applied after the frame's colours were copied to the knob, so where both set a
            // colour, the scheme's wins.
            s->applyColours(*scheme);
        }
    for (auto* b : buttons)
    {
        if (auto* p = b->getParameter())
            pinOutline(dynamic_cast<PinComponent*>(p->getModulationPin()));
        if (frameComponent != nullptr)
            frameComponent->copyAllExplicitColoursTo(*b->button);
        if (scheme != nullptr)
        {
            b->letterLabel.setColour(juce::Label::textColourId, scheme->text);
            b->letterLabel.setColour(juce::TextEditor::textColourId, scheme->text);
        }
    }
    // Everything from here on takes its colours from the frame alone.
    if (frameComponent == nullptr)
        return;
    for (auto* r : radioCombos)
        for (auto* radioButton : r->buttons)
            frameComponent->copyAllExplicitColoursTo(*radioButton);
    for (auto* pin : triggerPins)
    {
        frameComponent->copyAllExplicitColoursTo(*pin);
        // The trigger is found as the parent of its pin; a pin that sits in something else only
        // gets its own colours.
        if (auto* trigger = dynamic_cast<Trigger*>(pin->getParentComponent()))
            frameComponent->copyAllExplicitColoursTo(trigger->getButton());
    }
}

// --- state ---------------------------------------------------------------------------------------------

void Modulator::writeToXml(juce::XmlElement& element)
{
    element.setAttribute("type", id);
    if (isDisabled())
        element.setAttribute("disabled", 1);

    auto* sliderList = element.createNewChildElement("sliders");
    for (auto* s : sliders)
        if (auto* p = s->getParameter())
            ControlStateXml::writeEntry(*sliderList, "slider", *p, manager.getMacroAssignment(s->knob.get()));

    auto* buttonList = element.createNewChildElement("buttons");
    for (auto* b : buttons)
        if (auto* p = b->getParameter())
            ControlStateXml::writeEntry(*buttonList, "button", *p,
                                        manager.getMacroAssignment(&b->getBinding()));

    auto* comboList = element.createNewChildElement("combos");
    for (auto* r : radioCombos)
        if (auto* p = r->getParameter())
        {
            auto* entry = comboList->createNewChildElement("combo");
            entry->setAttribute("name", p->xmlKey);
            // The cast cuts off the fraction, so a scaled value of 2.0 is written as "2". The
            // shown text is stored beside it.
            entry->setAttribute("value", juce::String((int)p->getScaledValue()));
            entry->setAttribute("namedValue", p->getCurrentValueText(1024));
            if (p->isLocked())
                entry->setAttribute("locked", 1);
        }
}

void Modulator::readFromXml(juce::XmlElement& element)
{
    const auto type = element.getStringAttribute("type");
    // A missing type attribute reads as an empty string and so counts as another type. Loading
    // "step" into "gateSeq" does too, so the rate is dropped even between the two sequencers.
    const bool fromOtherType = type != id;

    if (auto* sliderList = element.getChildByName("sliders"))
    {
        // A sequencer's rate means steps, not cycles: it never crosses to or from another type.
        if (fromOtherType && (isSequencerId(id) || isSequencerId(type)))
            if (auto* rate = sliderList->getChildByAttribute("name", "FREQ"))
                sliderList->removeChildElement(rate, true);
        for (auto* s : sliders)
            s->readFromXml(*sliderList);
    }

    if (auto* buttonList = element.getChildByName("buttons"))
        for (auto* b : buttons)
        {
            b->readFromXml(*buttonList);
            // The frame keeps its own mono state, so it is told the loaded value of the switch.
            // After the switch is removed this never matches, since addButton lets no null into
            // the list.
            if (b == monoPolyButton.get())
                tellFrameMono(b->getParameter()->getModulatedValue() > 0.0f);
        }

    if (auto* comboList = element.getChildByName("combos"))
        for (auto* r : radioCombos)
            r->readState(*comboList);
}

juce::Result Modulator::savePresetFile(const juce::File& file)
{
    // The root tag carries the type id, which loadPresetFile compares before it accepts a file.
    juce::XmlElement root(id.isNotEmpty() ? id : juce::String("modulator"));
    writeToXml(root);
    return QMFileWriter::writeXml(root, file); // into an existing folder only
}

bool Modulator::loadPresetFile(const juce::File& file)
{
    auto root = QMXmlReader::fromFile(file);
    // Checked before anything is read, so a file that cannot be parsed or belongs to another type
    // leaves the controls as they were; only the shown preset name changes.
    if (root == nullptr || id.isEmpty() || root->getTagName() != id)
    {
        presetManager->setCurrentName("Error Loading Preset");
        return false;
    }
    readFromXml(*root);
    presetManager->setCurrentName(QMFileNames::shownName(file));
    return true;
}
