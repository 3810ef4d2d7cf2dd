/*
 * Turns the note data of a voice into nine scaled outputs, in one mono row and one row per voice,
 * and runs the panel's latch switch and pitch-bend selectors. Both value calls share
 * fillNoteValues for the seven note fields, then add the voice number and gate themselves. On the
 * message side, the selectors reach the tuning manager through applyPitchBendRanges. Programmatic
 * selections are made without notification, so a reset or a state load has to call that method
 * itself.
 */
#include "modulation/modulators/MidiInModulator.h"

#include "gui/QMKeyboardManager.h"
#include "gui/controls/QMComboBox.h"
#include "modulation/EffectIconButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/RingIcon.h"
#include "processor/QMPluginProcessor.h"
#include "synth/QMInstrument.h"
#include "synth/QMInstrumentVoice.h"
#include "synth/QMTuningManager.h"

#include <cstring>

namespace
{
constexpr int numRings = 5;
// Maps note 127 to 1.0; note 60 gives about 0.472.
constexpr float noteScale = 1.0f / 127.0f;
// Maps the largest 14-bit value, 16383, to 1.0.
constexpr float fourteenBitScale = 1.0f / 16383.0f;

struct OutputText
{
    const char* label;
    const char* help;
};

// The order must match MidiInModulator::Output, because the constructor gives entry i to output i
// and the value calls fill the rows by that enum.
const OutputText outputTexts[MidiInModulator::numOutputs] = {
    {"N", "Note: normalized value of the MIDI Note from 0-127."},
    {"V", "Velocity: normalized value of the MIDI Velocity from 0-127."},
    {"MW", "Mod Wheel: normalized value of the Mod Wheel."},
    {"PB", "Pitch Bend: bi-polar normalized value of Pitch Bend."},
    {"A", "Aftertouch: normalized value of Aftertouch."},
    {"T", "Timbre: normalized value of MPE Timbre."},
    {"#", "Voice #: normalized number of current voice. This works well for creating per-voice spread."},
    {"G",
     "Gate: Sends a single-frame 1.0 on the monophonic output for any incoming note. Attach this to the "
     "Trigger input on any other modulator in order to reset its monophonic instance any time a new note "
     "is started."},
    {"R",
     "Release Velocity: In MPE Mode, this value represents how quickly a note is released. This is useful "
     "for shaping the sound during a long release phase."},
};

const char* const latchHelp = "Latch: Sets latch mode on visible keyboard.";
const char* const bendDownHelp = "Pitch Bend Down: Controls range of lower pitch bend.";
const char* const bendUpHelp = "Pitch Bend Up: Controls range of upper pitch bend.";

// The latch switch: an open padlock, and a closed one.
const char* const latchOffSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">)"
                                R"(<rect x="4" y="9" width="12" height="9" rx="1.5" fill="#ffffff"/>)"
                                R"(<path d="M7 9 V5.5 A3 3 0 0 1 13 5.5 V4" fill="none" stroke="#ffffff" )"
                                R"(stroke-width="2"/></svg>)";
const char* const latchOnSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">)"
    R"(<rect x="4" y="9" width="12" height="9" rx="1.5" fill="#ffffff"/>)"
    R"(<path d="M7 9 V5.5 A3 3 0 0 1 13 5.5 V9" fill="none" stroke="#ffffff" )"
    R"(stroke-width="2"/><circle cx="10" cy="13.5" r="1.6" fill="#000000"/></svg>)";

// A white disc with a keyboard.
const char* const iconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
    R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
    R"(<rect x="9" y="13" width="26" height="18" fill="none" stroke="#000000" )"
    R"(stroke-width="2"/><path d="M15.5 13 V31 M22 13 V31 M28.5 13 V31" stroke="#000000" )"
    R"(stroke-width="1.5"/><path d="M15.5 13 V23 M28.5 13 V23" stroke="#000000" )"
    R"(stroke-width="4"/></svg>)";

// The note fields one voice gives, before the amplitude.
void fillNoteValues(float* row, const QMInstrumentVoice& voice, float amplitude, float modWheel)
{
    // One copy of the note serves all four fields read from it, while pressure and timbre come
    // from the voice itself.
    const auto note = voice.getCurrentlyPlayingNote();
    row[MidiInModulator::noteOutput] = amplitude * (float)note.initialNote * noteScale;
    row[MidiInModulator::velocityOutput] =
        amplitude * (float)note.noteOnVelocity.as14BitInt() * fourteenBitScale;
    // The half is taken off before scaling, so the amplitude widens or narrows the bend around
    // zero without shifting its centre. At amplitude 1, raw 0 gives -0.5, the centre 8192 gives
    // almost 0 and 16383 gives +0.5.
    row[MidiInModulator::bendOutput] =
        amplitude * ((float)note.pitchbend.as14BitInt() * fourteenBitScale - 0.5f);
    row[MidiInModulator::releaseOutput] =
        amplitude * (float)note.noteOffVelocity.as14BitInt() * fourteenBitScale;
    row[MidiInModulator::modWheelOutput] = amplitude * modWheel;
    row[MidiInModulator::pressureOutput] = amplitude * voice.getPressure();
    row[MidiInModulator::timbreOutput] = amplitude * voice.getTimbre();
}

// A default-constructed MPENote has channel 0, so a voice that holds no note fails this test.
bool isValidNote(const juce::MPENote& note)
{
    return note.midiChannel >= 1 && note.midiChannel <= 16 && note.initialNote <= 127;
}
} // namespace

MidiInModulator::MidiInModulator(ModulationManager& m, ModulationComponent* f)
    : Modulator(m, f), keyboard(m.getKeyboardManager())
{
    id = "midiin";
    name = "MIDI Input";
    helpText = TRANS("MIDI Input");

    // The keyboard is borrowed from the manager by reference. It is only made a child here, and
    // the destructor detaches it again without deleting it.
    keyboard.setBounds(amplitudeSlider->getRight(), amplitudeSlider->getY() + keyboardDrop, keyboardWidth,
                       keyboardHeight);
    addAndMakeVisible(keyboard);
    layoutControls.insert(0, &keyboard);

    // Starts the gate's reference at the instrument's present note-on count instead of 0, so that
    // notes played before this modulator existed need not show up as a change on its first tick.
    if (auto* instrument = m.getProcessor().instrument.get())
        lastNoteCounter = (std::int32_t)instrument->noteOnCounter.load(std::memory_order_relaxed);

    latchButton = std::make_unique<EffectIconButton>(
        this, &m, "LATCH", 0.0f, latchOffSvg, std::strlen(latchOffSvg), latchOnSvg, std::strlen(latchOnSvg));
    latchButton->setHelpText(TRANS(latchHelp));
    latchButton->getProperties().set("customSpacing", true);
    addAndMakeVisible(*latchButton);
    titleBarItems.add(latchButton.get());

    bendDown = std::make_unique<QMComboBox>("PB_DOWN");
    bendUp = std::make_unique<QMComboBox>("PB_UP");
    for (auto* box : {bendUp.get(), bendDown.get()})
    {
        // Item ids are semitones + 1 because a ComboBox keeps id 0 for "nothing selected": 0 to 48
        // semitones become ids 1 to 49.
        for (int semitones = 0; semitones <= maxBendRange; ++semitones)
            box->addItem(juce::String(semitones), semitones + 1);
        box->setSize(selectorWidth, selectorHeight);
        box->getProperties().set("fontSize", selectorFontSize);
        box->addListener(this);
        addAndMakeVisible(*box);
        titleBarItems.add(box);
    }
    bendDown->setTooltip(TRANS(bendDownHelp));
    bendUp->setTooltip(TRANS(bendUpHelp));
    // Only the boxes change here. The tuning manager keeps its ranges until a reset, a state load
    // or a user's choice applies the selectors.
    selectDefaultRanges();

    setNumOutputSlots(numOutputs);
    for (int i = 0; i < numOutputs; ++i)
    {
        outputNames[(size_t)i] = outputTexts[i].label;
        outputHelpTexts[(size_t)i] = TRANS(outputTexts[i].help);
    }
    icon = juce::Drawable::createFromImageData(iconSvg, std::strlen(iconSvg));
    setMinimised(false, true);
    applyColours();
}

MidiInModulator::~MidiInModulator()
{
    // The destructor body runs before the members are destroyed, so both boxes still exist here.
    for (auto* box : {bendUp.get(), bendDown.get()})
        box->removeListener(this);
    // The keyboard stays with the row.
    layoutControls.removeFirstMatchingValue(&keyboard);
    removeChildComponent(&keyboard);
}

// --- audio thread ----------------------------------------------------------------------------------------

float MidiInModulator::getNextValue(QMVoiceRecord& input)
{
    auto* voice = input.mostRecentVoice.load(std::memory_order_relaxed);
    auto* row = outputValues.data();
    if (voice == nullptr)
    {
        // This early return leaves lastNoteCounter alone, so a note-on counted while there is no
        // voice still raises the gate on the first tick that has one.
        std::fill(outputValues.begin(), outputValues.begin() + numOutputs, 0.0f);
        return value = 0.0f;
    }
    const float a = amplitudeSlider->getParameter()->getModulatedValue();
    // The block's count of sounding voices; without one, the instrument counts.
    int active = input.activeVoices;
    if (auto* instrument = getManager().getProcessor().instrument.get())
    {
        // The one lock of the modulation path: the instrument's voice lock, under which the voices change
        // (note-ons and steals here, Panic on the message thread).
        const juce::ScopedLock sl(instrument->getVoiceLock());
        fillNoteValues(row, *voice, a, input.modWheel);
        // A negative count means the record carries none. Asking the instrument inside the lock
        // keeps the count consistent with the voice just read.
        if (active < 0)
            active = instrument->getNumActiveVoices();
    }
    else
    {
        fillNoteValues(row, *voice, a, input.modWheel);
        active = juce::jmax(active, 0);
    }
    // The mono row reports how many voices sound, not which one: 4 active voices give 0.25 and 16
    // give 1.0. The amplitude does not scale this output or the gate.
    row[voiceOutput] = (float)active * voiceStep;

    // One pulse per tick at which the note-on counter moved, however fast the render runs.
    row[gateOutput] = input.noteCounter != lastNoteCounter ? 1.0f : 0.0f;
    // A jump from 7 to 10 within one tick gives a single pulse, and the next tick compares 10 with
    // 10 and gives 0. Testing for inequality also keeps working if the counter wraps.
    lastNoteCounter = input.noteCounter;
    return value = row[noteOutput];
}

// The voice index picks the row and the amplitude's per-voice value, while the note comes from the
// voice the record points to. With no voice, an index out of range or an invalid note, the row
// keeps what was last written to it.
float MidiInModulator::getNextValueForVoice(QMVoiceRecord& input, int voice)
{
    auto* owner = input.mostRecentVoice.load(std::memory_order_relaxed);
    if (owner == nullptr || voice < 0 || voice >= numVoices || !isValidNote(owner->getCurrentlyPlayingNote()))
        return value;
    auto* row = voiceOutputValues[(size_t)voice].data();
    fillNoteValues(row, *owner, amplitudeSlider->getParameter()->getModulatedValueForVoice(voice),
                   input.modWheel);
    // Here the output is the voice's index, unscaled by the amplitude: voice 0 gives 0 and voice 4
    // gives 0.25.
    row[voiceOutput] = (float)voice * voiceStep;
    // The gate pulse exists only in the mono row.
    row[gateOutput] = 0.0f;
    return value;
}

void MidiInModulator::refreshParameters()
{
    // Any non-zero switch value counts as latched. The state is sent on every call, not just on a
    // change.
    keyboard.requestLatchMode(latchButton->getParameter()->getValue() != 0.0f);
}

// --- message thread --------------------------------------------------------------------------------------

void MidiInModulator::setMinimised(bool shouldBeMinimised, bool force)
{
    Modulator::setMinimised(shouldBeMinimised, force);
    // The null tests cover a call that arrives before the constructor has made the selectors.
    for (auto* box : {bendUp.get(), bendDown.get()})
        if (box != nullptr)
            box->setVisible(!shouldBeMinimised);
}

juce::Image MidiInModulator::createIcon(juce::Colour colour)
{
    return RingIcon::draw(colour, numRings);
}

void MidiInModulator::selectDefaultRanges()
{
    bendUp->setSelectedId(defaultBendId, juce::dontSendNotification);
    bendDown->setSelectedId(defaultBendId, juce::dontSendNotification);
}

// The selectors are plain combo boxes set without notification, so the new ranges have to be
// applied explicitly after the base reset.
void MidiInModulator::resetToDefaults()
{
    Modulator::resetToDefaults();
    selectDefaultRanges();
    applyPitchBendRanges();
}

// The selectors have no lock to consult here, so they return to their defaults in this reset too.
void MidiInModulator::restoreUnlockedDefaults()
{
    Modulator::restoreUnlockedDefaults();
    selectDefaultRanges();
    applyPitchBendRanges();
}

void MidiInModulator::applyPitchBendRanges()
{
    auto* tuning = getManager().getProcessor().tuningManager.get();
    if (tuning == nullptr)
        return;
    auto semitones = [](const QMComboBox& box)
    {
        // Id 13 gives 12 semitones. With nothing selected the id is 0, and the resulting -1 is
        // clamped to 0.
        return juce::jlimit(0, maxBendRange, box.getSelectedId() - 1);
    };
    // The two ranges are separate relaxed atomics, so a reader on another thread may briefly see
    // the new upper range with the old lower one.
    tuning->bendRangeUp.store(semitones(*bendUp), std::memory_order_relaxed);
    tuning->bendRangeDown.store(semitones(*bendDown), std::memory_order_relaxed);
}

// Reached when a box notifies, as for a user's choice; the selections made in code here suppress
// that.
void MidiInModulator::comboBoxChanged(juce::ComboBox* box)
{
    if (box == bendUp.get() || box == bendDown.get())
        applyPitchBendRanges();
}

void MidiInModulator::writeToXml(juce::XmlElement& element)
{
    Modulator::writeToXml(element);
    auto* settings = element.createNewChildElement("midiSettings");
    // The item id is saved, not the semitones, so a range of 12 is written as 13. readFromXml
    // expects the same form.
    settings->setAttribute("pbUp", juce::String(bendUp->getSelectedId()));
    settings->setAttribute("pbDown", juce::String(bendDown->getSelectedId()));
}

void MidiInModulator::readFromXml(juce::XmlElement& element)
{
    Modulator::readFromXml(element);
    if (const auto* settings = element.getChildByName("midiSettings"))
    {
        // Only an item that exists is selected; anything else keeps the current choice.
        auto select = [settings](QMComboBox& box, const char* attribute)
        {
            // A missing attribute reads as -1 and fails the range test below, so the box keeps its
            // choice. Id 49 is the last one accepted.
            const int itemId = settings->getIntAttribute(attribute, -1);
            if (itemId >= 1 && itemId <= maxBendRange + 1)
                box.setSelectedId(itemId, juce::dontSendNotification);
        };
        select(*bendUp, "pbUp");
        select(*bendDown, "pbDown");
    }
    // Stands outside the test for saved settings, so the tuning manager follows the selectors even
    // when the element has no midiSettings child.
    applyPitchBendRanges();
}
