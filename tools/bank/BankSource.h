#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace zezi::bank
{
/** One control line of a frame or an effect: a slider, a button or a combo by its XML key. */
struct BankControl
{
    juce::String list; // "sliders", "buttons", "combos" or "comboboxes"
    juce::String name;
    juce::String value;
};

/** A modulator frame or an effect as a source names it. */
struct BankBlock
{
    int index = -1; // the frame's place in the modulation row; -1 for an effect
    juce::String type;
    bool disabled = false;
    std::vector<BankControl> controls;
    std::vector<double> outputs;                                          // depth -1..1 per output socket
    std::vector<std::pair<juce::String, juce::StringPairArray>> elements; // extra child elements
    std::vector<std::pair<juce::String, juce::String>> attributes;
    juce::String gain; // an effect's fader, normalised; empty keeps the default
};

/** A cable from a frame's output to a parameter, to a control of another frame or to an effect's control. */
struct BankCable
{
    int frame = 0;
    int output = 0;
    enum class Target
    {
        parameter,
        modulator,
        effect
    } target = Target::parameter;
    int targetIndex = -1;
    juce::String name;
};

/** The readable source of one factory preset: what differs from the default patch, and its description.
    The format is one statement per line; "#" starts a comment:

        name        Glass Current
        category    Keys                                  (the folder and the test phrase)
        type        Piano                                 (the browser's type, one of its fixed words)
        character   Bright                                (the browser's character, one of its fixed words)
        description Struck FM tines that bloom under a slow chorus.
        claims      wide rises                            (what the description promises that the bank's
                                                           test measures: "rises", the brightness climbs
                                                           over a held phrase; "wide", the sound is stereo;
                                                           "sustains", a held note never dies away;
                                                           "wanders", a held note's pitch moves; "evolves",
                                                           a held note's brightness changes; "opens", a
                                                           long hit rings on where a short one stops;
                                                           "pressure-brightens", MPE pressure brightens;
                                                           "pressure-keeps-level", full pressure and slide
                                                           keep the level; "tuned", what resonates follows
                                                           the notes: no tone off the keys rings at one
                                                           frequency in songs in two keys)
        loudness    -24 -14 a pad sits under the mix      (a band other than the default, and why)
        drone       the noise bed never stops on its own  (the tail may ring past 30 s, and why)
        unpitched   struck metal: its partials follow no key  (the patch plays no pitch on its key, and why;
                                                           "detuned" for one that plays a pitch off it)
        mpe                                               (plays pressure and slide)
        tuning      Just 5-limit on C.tun                 (a factory tuning file)
        set Osc1Mode 4-Op Parallel                        (a root attribute: parameter or global setting)
        mod 3 adsrmod                                     (frame 3 becomes a new ADSR; lines below fill it;
                                                           a frame of that type already there is edited)
          slider A 0.2
          out 0.6                                         (an output socket at depth 0.6)
        fx chorus                                         (the next effect of the row; "fx chorus off")
          slider Mix 0.4
          gain 0.8
        cable 3.0 Cutoff                                  (frame 3's output 0 to the cutoff; the output is
                                                           the modulator's, as the frame's sockets are at
   first) cable 3.0 mod 4 FREQ                              (to frame 4's FREQ control) cable 3.0 fx 1 Mix (to
   the Mix of effect 1 of the row)

    Values are normalised (0..1) as the state stores them; combo boxes of the patch take their item text. */
struct BankSource
{
    juce::String name, category, type, character, description;
    double loudnessLow = -20.0, loudnessHigh = -12.0;
    juce::String loudnessReason, droneReason;
    // "unpitched" or "detuned" when the source says that a held note does not sound its key, and why.
    juce::String offKey, offKeyReason;
    bool mpe = false;
    struct Claims
    {
        bool rises = false, wide = false, sustains = false, wanders = false, evolves = false, opens = false,
             pressureBrightens = false, pressureKeepsLevel = false, tuned = false;
    } claims;
    juce::String tuningFile;
    std::vector<std::pair<juce::String, juce::String>> settings;
    std::vector<BankBlock> frames;
    std::vector<BankBlock> effects;
    bool hasEffects = false;
    std::vector<BankCable> cables;

    bool isDrone() const { return droneReason.isNotEmpty(); }

    /** Parses a source text; throws std::runtime_error naming the line on a fault. */
    static BankSource parse(const juce::String& text, const juce::String& fallbackName);
    static BankSource readFile(const juce::File& file);

    /** The default state with this source applied: the state to hand the plug-in. */
    std::unique_ptr<juce::XmlElement> applyTo(const juce::XmlElement& defaultState) const;

    /** The effect elements of the row, as applyTo writes them. */
    void writeEffects(juce::XmlElement& effectsElement) const;
};

/** The categories a musician browses the bank by, in menu order; each is a folder of the bank. */
const juce::StringArray& bankCategories();
} // namespace zezi::bank
