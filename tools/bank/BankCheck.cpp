/*
 * Judges one bank preset by playing it and measuring the audio, and reports the results as
 * verdicts: a check name, a readable figure and pass or fail. In most checks a MIDI phrase goes
 * through renderFresh to a newly obtained host, and BankMeasure's figures for the render are held
 * against a limit. Some checks read the source and preset data instead, or use them to decide
 * whether a check applies. The chord peaks and the answer to whether the patch draws random
 * numbers are cached and shared by the peak checks. Prints stand apart: print takes fingerprints,
 * and distinctness compares one patch's with those of a bank.
 */
#include "BankCheck.h"

#include "BankRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace zezi::bank
{
namespace
{
// Windows are given in seconds and turned into sample positions with this rate, so it has to be
// the rate the renders are made at.
constexpr double rate = BankRender::sampleRate;
// Used by print for patches that are no drones; renderFresh passes a maxTail of 0.0 instead.
constexpr double maxTailSeconds = 30.0;

// Octaves are numbered so that key 60 is C4: 60 % 12 = 0 gives "C" and 60 / 12 - 1 gives 4. Keys 0
// to 11 come out in octave -1. The key must not be negative, as the remainder indexes the table.
juce::String noteName(int key)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return juce::String(names[key % 12]) + juce::String(key / 12 - 1);
}

// Formats a level or a difference with an explicit sign, so +3.0 and -3.0 read alike in a figure.
// It is used for cents as well as decibels.
juce::String db(double value, int decimals = 1)
{
    // Silence has a level of minus infinity, and anything below -200 is shown the same way. NaN
    // lands here too and prints as "-inf", because NaN > 0.0 is false.
    if (!std::isfinite(value) || value < -200.0)
        return value > 0.0 ? "+inf" : "-inf";
    return (value >= 0.0 ? "+" : "") + juce::String(value, decimals);
}

// The checks render as a musician's host plays: in blocks of 64 (a granulator's grains that come back
// after a note-off show at this block size and not at 512).
constexpr int checkBlock = 64;

// Fixes the block size for the renders that go through here. The release check in notes needs
// smaller blocks and calls BankRender::play itself.
BankRender play(zezi::host::PluginHost& host, const BankPhrase& phrase, double maxTail, bool keepTail = false,
                double bpm = 120.0)
{
    return BankRender::play(host, phrase, maxTail, keepTail, bpm, checkBlock);
}

// Rounds instead of truncating: a time such as 0.1 s has no exact double, and a product just under
// a whole number would otherwise lose a sample.
int samples(double seconds)
{
    return (int)std::lround(seconds * rate);
}

// Gives a verdict that counts as passed with its last flag false, which sets it apart from a check
// that ran; the measured verdicts leave that flag at its default. The reason takes the place of
// the figure.
BankVerdict notApplicable(const juce::String& check, const juce::String& why)
{
    return {check, why, true, false};
}

// The description in lower case with hyphens and punctuation as spaces, framed by spaces: a word is found
// by " word".
juce::String words(const juce::String& description)
{
    // "Dotted-eighth echo." becomes " dotted eighth echo  ". The leading space lets the first word
    // match " word" like the others. Runs of spaces are not merged, so a search for several words
    // needs exactly one separator between them in the description.
    juce::String text;
    for (const auto c : description.toLowerCase())
        text += juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c) : " ";
    return " " + text + " ";
}

// A word of the list starts a word of the text (so "echo" finds "echoing", "metal" finds "metallic").
juce::String firstWordStarting(const juce::String& text, const juce::StringArray& list)
{
    // The order of the list decides, not the order in the text: with "echo" listed before "wide",
    // "wide echo" returns "echo". An empty string means that no word matched.
    for (const auto& w : list)
        if (text.contains(" " + w))
            return w;
    return {};
}

// The notes the phrase starts with, held together.
std::vector<int> firstChord(const BankPhrase& phrase)
{
    // Two passes: the first finds the earliest note-on time, the second collects the notes that
    // have exactly that time. A chord whose notes are spread by even a little yields its first
    // note alone, and a phrase without note-ons yields an empty list.
    std::vector<int> notes;
    double first = std::numeric_limits<double>::infinity();
    for (const auto* e : phrase.events)
        if (e->message.isNoteOn())
            first = std::min(first, e->message.getTimeStamp());
    for (const auto* e : phrase.events)
        if (e->message.isNoteOn() && e->message.getTimeStamp() == first)
            notes.push_back(e->message.getNoteNumber());
    return notes;
}

// A note on an MPE member channel held for seconds, with pressure and slide at these values from its start.
BankPhrase expressiveNote(int key, double seconds, int pressure, int slide)
{
    // Holding no keys gives a phrase without notes, to which this note's events are added by hand.
    BankPhrase phrase = BankPhrase::held({}, 0.0);
    constexpr int channel = 2;
    phrase.events.addEvent(juce::MidiMessage::noteOn(channel, key, (juce::uint8)100).withTimeStamp(0.0));
    // A value of 0 sends no message at all, so expressiveNote(60, 3.0, 0, 0) is the plain note the
    // pressure claims compare with. The messages come 10 ms after the note-on, which keeps sorting
    // from placing them ahead of it.
    if (pressure > 0)
        phrase.events.addEvent(
            juce::MidiMessage::channelPressureChange(channel, pressure).withTimeStamp(0.01));
    if (slide > 0)
        phrase.events.addEvent(juce::MidiMessage::controllerEvent(channel, 74, slide).withTimeStamp(0.01));
    phrase.events.addEvent(juce::MidiMessage::noteOff(channel, key).withTimeStamp(seconds));
    phrase.events.sort();
    // Has to agree with the note-off added above, since the phrase's end is read from here and not
    // from the events.
    phrase.lastNoteOff = seconds;
    return phrase;
}

bool isOneOf(const juce::String& category, const juce::StringArray& list)
{
    return list.contains(category);
}
} // namespace

// Keeps its own copy of the preset element, so the caller's may change or go away while the checks
// run. The factory is kept as well and is called for each fresh render.
BankCheck::BankCheck(BankSource s, const juce::XmlElement& p, FreshHost f)
    : source(std::move(s)), preset(std::make_unique<juce::XmlElement>(p)), fresh(std::move(f))
{
}

// Takes a new host from the factory for every call, so no ringing voice, effect tail or random
// state of an earlier render can colour this one. The seed goes to the factory, which is how the
// peak checks repeat a phrase with other random draws.
BankRender BankCheck::renderFresh(const BankPhrase& phrase, double bpm, std::uint32_t withSeed) const
{
    auto host = fresh(withSeed);
    return play(*host, phrase, 0.0, false, bpm);
}

// Returns why the pitch check does not apply, or an empty string when it does. The source's own
// off-key entry comes first, then the claim to wander, and last what the preset's oscillators
// play.
juce::String BankCheck::offKeyReason(const BankSource& source, const juce::XmlElement& preset)
{
    if (source.offKey.isNotEmpty())
        return source.offKey + ": " + source.offKeyReason;
    if (source.claims.wanders)
        return "its pitch wanders (its claim)";
    // Noise, Dust and Crackle play no pitch at any key.
    const juce::StringArray noiseSources{"Noise", "Dust", "Crackle"};
    // One enabled oscillator with a pitch is enough for the check to apply: Noise beside a pitched
    // mode is still measured. A missing enable attribute reads as 0 and counts as off, so with
    // neither oscillator enabled the noise reason is returned.
    bool anyPitched = false;
    for (const auto& [mode, enabled] : {std::pair<const char*, const char*>{"Osc1Mode", "O1Enable"},
                                        std::pair<const char*, const char*>{"Osc2Mode", "O2Enable"}})
        if (preset.getDoubleAttribute(enabled) >= 0.5)
            anyPitched = anyPitched || !noiseSources.contains(preset.getStringAttribute(mode));
    return anyPitched ? juce::String() : juce::String("its oscillators are noise sources");
}

// Passes when two things hold together: enough of the energy lies on the harmonics of f0, and
// those harmonics sit within centringCents of it on either side. The audio must hold the note
// through pitchFromSeconds + pitchSeconds, which notes ensures with half a second to spare.
BankVerdict BankCheck::pitch(const juce::AudioBuffer<float>& heldNote, double f0, const juce::String& keyName)
{
    const auto h =
        BankMeasure::harmonicity(heldNote, samples(pitchFromSeconds), samples(pitchSeconds), rate, f0);
    return {"pitch " + keyName,
            "harmonic " + juce::String(h.fraction, 2) + ", centred " + db(h.cents) + " cents (" + keyName +
                " at " + juce::String(f0, 1) + " Hz)",
            h.fraction >= harmonicFractionMin && std::abs(h.cents) <= centringCents};
}

// Finds the note values a description names, with their length in quarter-note beats.
// "Dotted-eighth echo over quarter pulses" gives {dotted eighth, 0.75} and {quarter, 1.0}. An
// empty result makes rhythm inapplicable.
std::vector<std::pair<juce::String, double>> BankCheck::rhythmWords(const juce::String& description)
{
    auto text = words(description);
    std::vector<std::pair<juce::String, double>> named;
    const auto take = [&](const juce::String& word, const juce::String& name, double beats)
    {
        if (text.contains(" " + word))
        {
            // A found word is cut out wherever it occurs, so the calls below must go from the
            // longer names to the shorter: with "eighth" taken first, "eighth note triplet" would
            // count as a plain eighth too.
            named.emplace_back(name, beats);
            // A dotted eighth is no eighth as well.
            text = text.replace(" " + word, " ");
        }
    };
    take("dotted eighth", "dotted eighth", 0.75);
    take("eighth note triplet", "triplet", 1.0 / 3.0);
    take("triplet", "triplet", 1.0 / 3.0);
    take("sixteenth", "sixteenth", 0.25);
    take("eighth", "eighth", 0.5);
    take("quarter", "quarter", 1.0);
    // Matched as whole words, unlike the note values, or "barely" would promise a bar. "Two bars"
    // is entered as 4 beats too; periodMatches accepts the double of it.
    if (text.contains(" a bar ") || text.contains(" bars ") || text.contains(" bar "))
        named.emplace_back("bar", 4.0);
    return named;
}

// Decides whether the width measured in phrase is judged or just reported. Words match by their
// beginning, so "washes" and "widely" count as promises.
bool BankCheck::promisesSpace(const juce::String& description)
{
    return firstWordStarting(words(description), {"echo", "delay", "wash", "diffuse", "wide", "hall", "room",
                                                  "scatter", "stereo", "spread"})
        .isNotEmpty();
}

// The two words may stand anywhere in the description and in either order, and "brightens" or
// "brighter" will do. A match makes brightness the deciding figure of the velocity checks and
// brings in categories that would skip them.
bool BankCheck::promisesVelocityBrightness(const juce::String& description)
{
    const auto text = words(description);
    return text.contains(" velocity") && text.contains(" bright");
}

// Accents can make every second or third repeat stand out, so two and three times the named length
// pass as well. With an eighth of 0.3 s, periods around 0.3, 0.6 and 0.9 s match; shorter
// fractions of it are not tried. The tolerance grows with the multiple.
bool BankCheck::periodMatches(double found, double named)
{
    for (const int multiple : {1, 2, 3})
        if (std::abs(found - multiple * named) <= periodTolerance * multiple * named)
            return true;
    return false;
}

// A preset with its own tuning stores a frequency per key, and that value wins. Otherwise the key
// is in equal temperament with key 69 at 440 Hz: key 57 gives 440 * 2^(-12/12) = 220 Hz and key 45
// gives 110 Hz.
double BankCheck::keyFrequency(const juce::XmlElement& preset, int key)
{
    const auto attribute = "tuningVal" + juce::String(key);
    if (preset.hasAttribute(attribute))
        return preset.getDoubleAttribute(attribute);
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Judges from the source's settings, without playing a note, whether anything behind the last
// enabled limiter can lift the peak above its ceiling. The effects are taken in the order of the
// list, and disabled ones are passed over. Every fault found is listed, not just the first.
std::vector<BankVerdict> BankCheck::afterTheLimiter() const
{
    int last = -1;
    for (size_t i = 0; i < source.effects.size(); ++i)
        if (source.effects[i].type == "limiter" && !source.effects[i].disabled)
            last = (int)i;
    if (last < 0)
        return {notApplicable("after the limiter", "no limiter")};
    juce::StringArray faults;
    // Looks a control up by name without regard to case. One the source does not set gives an
    // empty string, which reads as 0 in the comparisons below and so raises no fault.
    const auto control = [](const BankBlock& fx, const char* name) -> juce::String
    {
        for (const auto& c : fx.controls)
            if (c.name.equalsIgnoreCase(name))
                return c.value;
        return {};
    };
    // Only a mix utility at no more than unity, a panner whose law never lifts a side (constant power or
    // balance) and a gate leave a peak where the limiter put it; any other effect there (a chorus's or an
    // echo's copies adding up, a filter's ringing, a drive) can raise it. An effect's fader is unity at 0.8;
    // the mix utility's gain and the output gain at 0.7 (gain (x/0.7)^3).
    for (size_t i = (size_t)last + 1; i < source.effects.size(); ++i)
    {
        const auto& fx = source.effects[i];
        if (fx.disabled)
            continue;
        if (fx.type == "panner")
        {
            if (control(fx, "PanLaw").getIntValue() == 1)
                faults.add("panner's law lifts the centre by 3 dB");
        }
        else if (fx.type != "mixUtility" && fx.type != "noiseGate")
            faults.add(fx.type + " can raise the peak");
        // By the cube law named above, with unity at 0.8, a fader at 0.9 would be a gain of (0.9 /
        // 0.8)^3 = 1.42, about 3 dB over the ceiling. An empty fader value means that the source
        // leaves it alone.
        if (fx.gain.isNotEmpty() && fx.gain.getDoubleValue() > 0.8)
            faults.add(fx.type + " fader " + fx.gain + " > 0.8");
        if (fx.type == "mixUtility" && control(fx, "Gain").getDoubleValue() > 0.7)
            faults.add("mixUtility Gain " + control(fx, "Gain") + " > 0.7");
    }
    // Starts at unity, so a source without an OutGain setting passes. If the setting occurs more
    // than once, the last one counts.
    double outGain = 0.7;
    for (const auto& [key, value] : source.settings)
        if (key == "OutGain")
            outGain = value.getDoubleValue();
    if (outGain > 0.7)
        faults.add("OutGain " + juce::String(outGain, 3) + " > 0.7");
    return {{"after the limiter",
             faults.isEmpty() ? "nothing after it raises a peak" : faults.joinIntoString("; "),
             faults.isEmpty()}};
}

// Runs the measurement at one seed after another and judges the loudest result, since a patch with
// random sources peaks differently each time. The list of seeds must not be empty. One render with
// a sample that is not finite fails the check, whatever the peaks.
BankVerdict BankCheck::worstPeak(const juce::String& check, double ceilingDb,
                                 const std::function<Peak(std::uint32_t seed)>& measure,
                                 std::span<const std::uint32_t> seeds)
{
    Peak worst{-std::numeric_limits<double>::infinity(), true, {}};
    std::uint32_t worstSeed = seeds.front();
    bool finite = true;
    juce::StringArray each;
    std::uint64_t firstDigest = 0;
    bool sameAtEverySeed = false;
    for (size_t i = 0; i < seeds.size() && !sameAtEverySeed; ++i)
    {
        const auto peak = measure(seeds[i]);
        finite = finite && peak.finite;
        each.add(juce::String(seeds[i]) + ": " + db(peak.db));
        // A NaN level compares false and never becomes the worst, which is why finiteness is
        // tracked separately and joins the verdict at the end.
        if (peak.db > worst.db)
        {
            worst = peak;
            worstSeed = seeds[i];
        }
        // If the second seed renders exactly what the first did, the seed has no effect on this
        // phrase, and the loop ends there to save the remaining renders.
        if (i == 0)
            firstDigest = peak.digest;
        else if (i == 1)
            sameAtEverySeed = peak.digest == firstDigest;
    }
    return {check,
            db(worst.db) + " dBTP worst" + (worst.where.isEmpty() ? "" : ", " + worst.where) + " (seed " +
                juce::String(worstSeed) + "; by seed " + each.joinIntoString(", ") +
                (sameAtEverySeed ? ", the same sample for sample: no random source plays" : "") +
                (seeds.size() == 1 ? ", the only seed: the patch draws nothing random" : "") + ")" +
                (finite ? "" : ", not finite"),
            worst.db <= ceilingDb && finite};
}

// Reduces a render to one number, so that two renders can be compared for equality without keeping
// both. It takes in 32 bits per step, not single bytes, so the result matches other digests made
// by this function and not those of a bytewise FNV-1a.
std::uint64_t BankCheck::digestOf(const juce::AudioBuffer<float>& audio)
{
    // FNV-1a over the samples' bits.
    std::uint64_t h = 14695981039346656037ull;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float x = audio.getSample(c, i);
            // Copying the bytes is the defined way to read a float's bits. Comparing bits is
            // stricter than comparing values: 0.0 and -0.0 give different digests.
            std::memcpy(&bits, &x, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

// Keeps the result by seed, because seedsToPlay and the chord check in headroom ask for the same
// renders. The cache is filled from a const method and without a lock, so one BankCheck belongs to
// one thread at a time.
BankCheck::Peak BankCheck::chordPeak(std::uint32_t withSeed) const
{
    if (const auto kept = chordPeaks.find(withSeed); kept != chordPeaks.end())
        return kept->second;
    const auto render = renderFresh(BankPhrase::chordFor(source.category).atVelocity(127), 120.0, withSeed);
    const Peak peak{BankMeasure::oversampledPeakDb(render.audio),
                    BankMeasure::allFinite(render.audio),
                    {},
                    digestOf(render.audio)};
    return chordPeaks[withSeed] = peak;
}

// Plays the chord at the first two seeds, once per object, and compares digests. If they differ,
// the peak checks go through every headroom seed; if they are equal, one seed will do. The chord's
// answer is taken for the other phrases too. The span points into headroomSeeds and copies
// nothing.
std::span<const std::uint32_t> BankCheck::seedsToPlay() const
{
    if (!drawsRandom.has_value())
        drawsRandom = chordPeak(headroomSeeds[0]).digest != chordPeak(headroomSeeds[1]).digest;
    return *drawsRandom ? std::span<const std::uint32_t>(headroomSeeds)
                        : std::span<const std::uint32_t>(headroomSeeds).first(1);
}

std::vector<BankVerdict> BankCheck::keyboard() const
{
    const auto seeds = seedsToPlay();
    constexpr int lowest = 24, highest = 96;
    constexpr double hold = 2.0, gap = 1.0;
    // Plays 73 keys one after another in a single render, 3 s apart. One long render per seed
    // takes the place of 73 separate instances, and the slices below tell the keys apart again.
    const auto keys = BankPhrase::keyboard(lowest, highest, 127, hold, gap);
    return {worstPeak(
        "single notes", singleNoteCeilingDb,
        [&](std::uint32_t s)
        {
            const auto render = renderFresh(keys, 120.0, s);
            Peak loudest{-std::numeric_limits<double>::infinity(),
                         BankMeasure::allFinite(render.audio),
                         {},
                         digestOf(render.audio)};
            for (int key = lowest; key <= highest; ++key)
            {
                // The slices must follow the layout of the phrase: key 60 starts at (60 - 24) * 3
                // = 108 s. A slice takes in the second of gap after its note, so a release that
                // rings longer counts towards the next key.
                const int start = samples((key - lowest) * (hold + gap));
                // The last key's slice runs to the end of the render, whatever its length, so it
                // neither reads past the buffer nor leaves samples out.
                const int num = key == highest ? render.audio.getNumSamples() - start : samples(hold + gap);
                if (const double peak = BankMeasure::oversampledPeakDb(render.audio, start, num);
                    peak > loudest.db)
                {
                    loudest.db = peak;
                    loudest.where = "at " + noteName(key) + " (" + juce::String(key) + ")";
                }
            }
            return loudest;
        },
        seeds)};
}

std::vector<BankVerdict> BankCheck::headroom() const
{
    const auto seeds = seedsToPlay();
    const auto peakOf = [&](const BankPhrase& phrase)
    {
        // The returned function holds its own copy of the phrase, so it does not depend on the
        // argument, which may be a temporary, staying alive.
        return [&, phrase](std::uint32_t s)
        {
            const auto render = renderFresh(phrase, 120.0, s);
            return Peak{BankMeasure::oversampledPeakDb(render.audio),
                        BankMeasure::allFinite(render.audio),
                        {},
                        digestOf(render.audio)};
        };
    };
    // The chord goes through chordPeak and not peakOf, which reuses the renders seedsToPlay has
    // already made.
    std::vector<BankVerdict> verdicts{
        worstPeak(
            "chord 127", chordCeilingDb, [&](std::uint32_t s) { return chordPeak(s); }, seeds),
        worstPeak("dense part", denseCeilingDb, peakOf(BankPhrase::densePart()), seeds)};
    for (const auto& [name, song] : BankPhrase::songs())
        verdicts.push_back(worstPeak("song " + name, songCeilingDb, peakOf(song), seeds));
    return verdicts;
}

std::vector<BankVerdict> BankCheck::phrase() const
{
    std::vector<BankVerdict> verdicts;
    const auto phrase = BankPhrase::forCategory(source.category, false);
    const auto render = renderFresh(phrase);
    const double loudness = BankMeasure::integratedLoudness(render.audio, rate);
    verdicts.push_back({"loudness",
                        juce::String(loudness, 1) + " LUFS in " + juce::String(source.loudnessLow, 0) + ".." +
                            juce::String(source.loudnessHigh, 0),
                        loudness >= source.loudnessLow && loudness <= source.loudnessHigh});

    // The equalised figure decides and the raw one is shown beside it for comparison. A patch that
    // promises no space still gets both figures in its inapplicable verdict.
    const double width = BankMeasure::equalisedSideToMidDb(render.audio, rate);
    const auto widthFigure =
        db(width) + " dB side/mid (equalised), raw " + db(BankMeasure::sideToMidDb(render.audio)) + " dB";
    if (promisesSpace(source.description))
        verdicts.push_back({"width", widthFigure, width >= widthSideToMidDb});
    else
        verdicts.push_back(notApplicable("width", "no space promised; " + widthFigure));

    const bool brightens = promisesVelocityBrightness(source.description);
    // The listed categories are expected to answer to velocity. Another category is checked only
    // if its description promises brightness, and skipping here skips the songs as well.
    if (!isOneOf(source.category, {"Keys", "Pluck", "Bass", "Lead", "Percussion", "Arp/Sequence"}) &&
        !brightens)
        verdicts.push_back(notApplicable("velocity", "category " + source.category));
    else
    {
        const auto soft = renderFresh(phrase.atVelocity(30));
        const auto hard = renderFresh(phrase.atVelocity(127));
        const double louder = BankMeasure::integratedLoudness(hard.audio, rate) -
                              BankMeasure::integratedLoudness(soft.audio, rate);
        // The lower bound keeps a silent soft render, whose centroid may be 0, from causing a
        // division by zero.
        const double brighter =
            BankMeasure::spectralCentroid(hard.audio, 0, hard.audio.getNumSamples(), rate) /
            std::max(1.0e-9, BankMeasure::spectralCentroid(soft.audio, 0, soft.audio.getNumSamples(), rate));
        // A promise of brightness has to be kept by the centroid; more loudness does not make up
        // for it. Without the promise either figure is enough.
        const bool pass = brightens ? brighter >= velocityCentroidRatio
                                    : louder >= velocityLoudnessDb || brighter >= velocityCentroidRatio;
        verdicts.push_back({"velocity",
                            db(louder) + " dB, centroid x" + juce::String(brighter, 2) +
                                (brightens ? " (promises brightness)" : ""),
                            pass});
        // The same in each song, the densest passages a patch meets: a limiter or compressor that every note
        // drives flattens the notes' levels to its ceiling.
        for (const auto& [name, song] : BankPhrase::songs())
        {
            auto dense = denseVelocity(renderFresh(song.atVelocity(30)).audio,
                                       renderFresh(song.atVelocity(127)).audio, brightens);
            // denseVelocity gives a general name; the song's name replaces it so that the verdicts
            // can be told apart.
            dense.check = "velocity in song " + name;
            verdicts.push_back(dense);
        }
    }
    return verdicts;
}

// Compares the loudest 3 s of each render rather than the loudness of the whole, because that is
// where a limiter flattens the levels most. It is stricter than the phrase check: without a
// promise of brightness only the level counts, and a brighter tone does not save a patch whose
// loudness stays put.
BankVerdict BankCheck::denseVelocity(const juce::AudioBuffer<float>& soft,
                                     const juce::AudioBuffer<float>& hard, bool promisesBrightness)
{
    const double louder =
        BankMeasure::loudestShortTerm(hard, rate) - BankMeasure::loudestShortTerm(soft, rate);
    const double brighter =
        BankMeasure::spectralCentroid(hard, 0, hard.getNumSamples(), rate) /
        std::max(1.0e-9, BankMeasure::spectralCentroid(soft, 0, soft.getNumSamples(), rate));
    const bool pass = promisesBrightness ? brighter >= velocityCentroidRatio : louder >= denseVelocityDb;
    return {"velocity in a dense song",
            db(louder) + " dB in the loudest 3 s between all notes at 127 and at 30, centroid x" +
                juce::String(brighter, 2) + (promisesBrightness ? " (promises brightness)" : ""),
            pass};
}

std::vector<BankVerdict> BankCheck::notes() const
{
    std::vector<BankVerdict> verdicts;
    // A2 for a bass and A3 otherwise, keeping the test notes in the category's register. The pitch
    // check adds the octave above, so a patch that tracks the keyboard wrongly cannot pass on one
    // lucky key.
    const int key = source.category == "Bass" ? 45 : 57;

    if (const auto why = offKeyReason(source, *preset); why.isNotEmpty())
        verdicts.push_back(notApplicable("pitch", why));
    else
        for (const int k : {key, key + 12})
        {
            // The note lasts half a second longer than the measured window, so its release stays
            // out of the pitch figure.
            const auto render = renderFresh(BankPhrase::held({k}, pitchFromSeconds + pitchSeconds + 0.5));
            verdicts.push_back(pitch(render.audio, keyFrequency(*preset, k), noteName(k)));
        }

    {
        // In blocks of 32: grains that a granulator starts again after the note-off show at small blocks
        // (Dust Choir: 11 dB back up at 32, 5 dB at 64, none at 256 and above).
        const auto render =
            BankRender::play(*fresh(seed), BankPhrase::held({key}, 1.0), 8.0, true, 120.0, 32);
        // The search begins at the note-off, 1 s in. A fade that falls steadily gives no rise,
        // while one that swells again by more than fadeRiseDb fails.
        const auto rise = BankMeasure::releaseRise(render.audio, samples(1.0), rate);
        verdicts.push_back({"released fade",
                            rise.riseDb > 0.0 ? "rises " + db(rise.riseDb) + " dB " +
                                                    juce::String(rise.atSeconds, 2) + " s after note-off"
                                              : juce::String("no rise after falling 20 dB"),
                            rise.riseDb <= fadeRiseDb});
    }

    // Any value other than these two makes the check inapplicable, and the value itself is
    // reported as the reason.
    const auto voices = preset->getStringAttribute("NumberOfVoices");
    if (voices != "Mono" && voices != "Legato")
        verdicts.push_back(notApplicable("mono start", voices));
    else
    {
        // Two notes on one sample, from silence.
        BankPhrase two = BankPhrase::held({}, 0.0);
        // Both notes start at the same time stamp, 0.1 s in, so a single voice is asked for two
        // pitches at once. The silence before them gives the onset a clean edge to be measured
        // from.
        for (const int k : {48, 55})
        {
            two.events.addEvent(juce::MidiMessage::noteOn(1, k, (juce::uint8)100).withTimeStamp(0.1));
            two.events.addEvent(juce::MidiMessage::noteOff(1, k).withTimeStamp(0.6));
        }
        two.events.sort();
        two.lastNoteOff = 0.6;
        // On a fresh instance: the fault shows on the first notes a voice plays.
        const auto render = renderFresh(two);
        const auto click = BankMeasure::startClick(render.audio, samples(0.1), rate);
        // A burst no more than 6 dB above the loudest of the settled windows is the tone's own edges (a
        // pulse or a sync sweep puts one in every cycle), not a click.
        verdicts.push_back(
            {"mono start",
             "burst " + db(click.burstDb) + " dB at " + juce::String(click.burstAtSeconds * 1000.0, 0) +
                 " ms over the settled median (settled peak " + db(click.settledDb) + " dB), largest step " +
                 juce::String(click.largestStep, 3),
             click.burstDb <= clickBurstDb || click.burstDb <= click.settledDb + clickOverToneDb});
    }
    return verdicts;
}

// Gathers the raw figures; clicks turns them into verdicts. It makes one render per click
// velocity, one of the triad and one for each of the triad's notes, each on its own instance.
BankCheck::Clicks BankCheck::measureClicks() const
{
    Clicks result;
    const bool bass = source.category == "Bass";
    const int key = bass ? 45 : 57;
    // stepClick is told the note's frequency, taken from the preset's own tuning where it has one.
    const double f0 = keyFrequency(*preset, key);
    constexpr double lead = 0.1;
    for (const int velocity : clickVelocities)
    {
        BankPhrase note = BankPhrase::held({}, 0.0);
        note.events.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8)velocity).withTimeStamp(lead));
        note.events.addEvent(juce::MidiMessage::noteOff(1, key).withTimeStamp(lead + 0.5));
        note.events.sort();
        note.lastNoteOff = lead + 0.5;
        const auto render = renderFresh(note);
        const auto step = BankMeasure::stepClick(render.audio, samples(lead), rate, f0);
        result.starts.push_back({velocity, step});
    }
    // The held triad, and each of its notes alone: steps the notes together make and none alone makes are a
    // crackle (a drive's or a clipper's curve that steps where their sum crosses it).
    const std::vector<int> triad = bass ? std::vector<int>{36, 40, 43} : std::vector<int>{60, 64, 67};
    constexpr double hold = 4.0;
    const auto chord = renderFresh(BankPhrase::held(triad, hold).atVelocity(crackleVelocity));
    // The window runs from 0.5 s to the note-off at 4 s, leaving out the attack and the release,
    // whose steps are no crackle.
    const int from = samples(0.5), num = samples(hold - 0.5);
    result.chordPeak = BankMeasure::samplePeak(chord.audio, from, num);
    // The height that counts as a step is set once, from the triad's peak, and used for the single
    // notes too. Measured against their own lower peaks, the notes would show steps that the
    // triad's count ignores, and the two counts could not be subtracted.
    const double threshold = crackleStep * result.chordPeak;
    result.chordSteps = BankMeasure::sharpSteps(chord.audio, from, num, threshold, rate, crackleOverMedian);
    for (const int k : triad)
    {
        const auto alone = renderFresh(BankPhrase::held({k}, hold).atVelocity(crackleVelocity));
        result.aloneSteps +=
            BankMeasure::sharpSteps(alone.audio, from, num, threshold, rate, crackleOverMedian);
    }
    return result;
}

std::vector<BankVerdict> BankCheck::clicks() const
{
    std::vector<BankVerdict> verdicts;
    const auto c = measureClicks();
    juce::StringArray figures;
    bool clean = true;
    for (const auto& [velocity, step] : c.starts)
    {
        // Both conditions are needed. A step can stand out from its surroundings and still be tiny
        // against the note's peak, or be large because the waveform itself has steep edges;
        // neither alone is a click.
        const bool click = step.prominence > clickProminence && step.ofPeak > clickOfPeak;
        clean = clean && !click;
        figures.add("v" + juce::String(velocity) + " x" + juce::String(step.prominence, 1) + " (" +
                    juce::String(100.0 * step.ofPeak, 1) + " % of peak at " +
                    juce::String(step.atSeconds * 1000.0, 1) + " ms)");
    }
    verdicts.push_back({"note start steps", figures.joinIntoString(", "), clean});
    // Steps the notes make alone are part of the tone and are taken off. With 12 steps a second in
    // the triad and 3, 2 and 1 in its notes, 6 are left to be judged. If the triad has fewer than
    // its notes together, the result is negative.
    const double added = c.chordSteps - c.aloneSteps;
    verdicts.push_back({"held triad crackle",
                        juce::String(juce::roundToInt(c.chordSteps)) + " sharp steps/s in the triad, " +
                            juce::String(juce::roundToInt(c.aloneSteps)) + " from its notes alone (v" +
                            juce::String(crackleVelocity) + ")",
                        added <= crackleRate});
    return verdicts;
}

std::vector<BankVerdict> BankCheck::rhythm() const
{
    const auto named = rhythmWords(source.description);
    if (named.empty())
        return {notApplicable("rhythm", "no rhythm words")};
    std::vector<BankVerdict> verdicts;
    // Just the opening chord is taken from the category's phrase and held, so that the onsets
    // found come from the patch and not from the phrase's own notes.
    const auto chord = firstChord(BankPhrase::forCategory(source.category, false));
    // Two tempos tell a synchronised rhythm from a fixed one: a period that stays at 0.6 s is a
    // quarter at 100 BPM but 1.4 quarters at 140. Each tempo gets its own verdict.
    for (const double bpm : {100.0, 140.0})
    {
        constexpr double hold = 8.0;
        auto render = renderFresh(BankPhrase::held(chord, hold), bpm);
        // This buffer refers to the render's samples without copying them, so render must outlive
        // it and cannot be const. It ends at the note-off, which keeps the release out of the
        // onset search.
        juce::AudioBuffer<float> held(render.audio.getArrayOfWritePointers(), render.audio.getNumChannels(),
                                      samples(hold));
        const double found = BankMeasure::onsetPeriod(held, rate);
        juce::StringArray expected;
        bool pass = false;
        for (const auto& [word, beats] : named)
        {
            // A dotted eighth at 100 BPM is 0.75 * 60 / 100 = 0.45 s. If the description names
            // several lengths, matching one of them is enough.
            const double seconds = beats * 60.0 / bpm;
            expected.add(word + " " + juce::String(seconds, 3) + " s");
            pass = pass || periodMatches(found, seconds);
        }
        verdicts.push_back({"rhythm " + juce::String(bpm, 0) + " BPM",
                            "period " + juce::String(found, 3) + " s; named " + expected.joinIntoString(", "),
                            pass});
    }
    return verdicts;
}

// Tests the promises the source makes about its sound, each with the phrase or note that brings it
// out. Claims that are not made cost no render, and a source with none gets a single inapplicable
// verdict.
std::vector<BankVerdict> BankCheck::claims() const
{
    const auto& c = source.claims;
    std::vector<BankVerdict> verdicts;
    const int key = source.category == "Bass" ? 45 : 57;
    const auto phrase = BankPhrase::forCategory(source.category, false);

    // Both claims are read from one render of the category's phrase.
    if (c.rises || c.wide)
    {
        const auto render = renderFresh(phrase);
        if (c.rises)
        {
            // The brightness at the end of the hold over that half a second in (a riser measures about 1.9).
            const int last = samples(phrase.lastNoteOff);
            const double early =
                BankMeasure::spectralCentroid(render.audio, samples(0.5), samples(0.5), rate);
            // This window ends exactly at the last note-off, so the phrase must be longer than
            // half a second or it would start before the audio.
            const double late =
                BankMeasure::spectralCentroid(render.audio, last - samples(0.5), samples(0.5), rate);
            verdicts.push_back({"claim rises", "centroid x" + juce::String(late / std::max(1.0e-9, early), 2),
                                late >= 1.5 * early});
        }
        if (c.wide)
        {
            // Side over mid energy: the wide patches measure -15 to -5 dB.
            const double width = BankMeasure::sideToMidDb(render.audio);
            verdicts.push_back({"claim wide", db(width) + " dB side/mid", width >= -18.0});
        }
    }
    if (c.sustains)
    {
        constexpr int seconds = 20;
        const auto render = renderFresh(BankPhrase::held({48}, seconds));
        // The reference is the span from 1 s to 2 s, after the attack; the last window ends at the
        // note-off at 20 s. A loss of up to 6 dB still counts as sustaining, and growing louder
        // passes too.
        const double second = BankMeasure::rmsDb(render.audio, samples(1.0), samples(1.0));
        const double lastSecond = BankMeasure::rmsDb(render.audio, samples(seconds - 1.0), samples(1.0));
        verdicts.push_back({"claim sustains",
                            "last second " + db(lastSecond - second) + " dB against the second",
                            lastSecond >= second - 6.0});
    }
    if (c.wanders)
    {
        const auto render = renderFresh(BankPhrase::held({key}, 6.0));
        const auto track =
            BankMeasure::dominantFrequencies(render.audio, samples(0.5), samples(5.5), rate, 0.1);
        double span = 0.0;
        if (!track.empty())
        {
            const auto [lo, hi] = std::minmax_element(track.begin(), track.end());
            // The distance between the highest and lowest pitch found, in cents: from 220 Hz to
            // 226.5 Hz is about 50, a quarter tone, and just enough. If no pitch was tracked the
            // span stays 0 and the claim fails.
            span = 1200.0 * std::log2(*hi / std::max(1.0e-9, *lo));
        }
        verdicts.push_back(
            {"claim wanders", "pitch spans " + juce::String(span, 0) + " cents", span >= 50.0});
    }
    if (c.evolves)
    {
        // Windows from the second second on, once the attack is over.
        const auto render = renderFresh(BankPhrase::held({key}, 9.0));
        // The extremes of eight windows are compared, not the first with the last, so a tone that
        // brightens and then returns still counts as evolving. A window with a centroid of 0 makes
        // the ratio 0 and fails the claim.
        double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
        for (int s = 1; s < 9; ++s)
        {
            const double centroid =
                BankMeasure::spectralCentroid(render.audio, samples(s), samples(1.0), rate);
            lo = std::min(lo, centroid);
            hi = std::max(hi, centroid);
        }
        const double ratio = lo > 0.0 ? hi / lo : 0.0;
        verdicts.push_back({"claim evolves", "centroid max/min " + juce::String(ratio, 2), ratio >= 1.2});
    }
    if (c.opens)
    {
        // Key 46 is the open hi-hat in General MIDI. The long and the short hold are compared from
        // 0.3 s to 1 s, when the short one has long been released, so the claim holds only if the
        // sound follows the length of the key press.
        constexpr int hat = 46;
        const auto open = renderFresh(BankPhrase::held({hat}, 3.0));
        const auto closed = renderFresh(BankPhrase::held({hat}, 0.05));
        const double more = BankMeasure::rmsDb(open.audio, samples(0.3), samples(0.7)) -
                            BankMeasure::rmsDb(closed.audio, samples(0.3), samples(0.7));
        verdicts.push_back(
            {"claim opens", "held 3 s " + db(more) + " dB over held 0.05 s (0.3..1 s)", more >= 10.0});
    }
    if (c.pressureBrightens || c.pressureKeepsLevel)
    {
        // The note without pressure or slide is the common baseline of both claims and is rendered
        // once. The window from 0.5 s to 2.5 s lies inside the 3 s hold.
        const auto plain = renderFresh(expressiveNote(60, 3.0, 0, 0));
        const int from = samples(0.5), num = samples(2.0);
        if (c.pressureBrightens)
        {
            const auto pressed = renderFresh(expressiveNote(60, 3.0, 127, 0));
            const double ratio =
                BankMeasure::spectralCentroid(pressed.audio, from, num, rate) /
                std::max(1.0e-9, BankMeasure::spectralCentroid(plain.audio, from, num, rate));
            verdicts.push_back(
                {"claim pressure-brightens", "centroid x" + juce::String(ratio, 2), ratio >= 1.25});
        }
        if (c.pressureKeepsLevel)
        {
            // Slide is raised along with pressure here, unlike in the brightness claim, so the
            // level is tested with both at their maximum. Only a loss of more than 6 dB fails; a
            // gain passes.
            const auto full = renderFresh(expressiveNote(60, 3.0, 127, 127));
            const double change =
                BankMeasure::rmsDb(full.audio, from, num) - BankMeasure::rmsDb(plain.audio, from, num);
            verdicts.push_back({"claim pressure-keeps-level", db(change) + " dB at full pressure and slide",
                                change >= -6.0});
        }
    }
    if (c.tuned)
    {
        // The drums of the pop song play keys of no key of it.
        auto pop = BankPhrase::popSong();
        // Runs backwards because deleting an event moves the later ones down. Note-offs need no
        // special care: those of the drums are on channel 10 too, and the loop removes them in
        // their turn.
        for (int i = pop.events.getNumEvents(); --i >= 0;)
            if (pop.events.getEventPointer(i)->message.getChannel() == 10)
                pop.events.deleteEvent(i, false);
        const auto strings = BankPhrase::stringSerenade();
        // Collects the pitch classes that either song plays and then their frequencies in every
        // octave, in the preset's own tuning. fixedTone gets this list as the tones that belong to
        // the music, so that it can look for one that does not.
        std::set<int> pitchClasses;
        for (const auto* song : std::initializer_list<const BankPhrase*>{&pop, &strings})
            for (const auto* e : song->events)
                if (e->message.isNoteOn())
                    pitchClasses.insert(e->message.getNoteNumber() % 12);
        std::vector<double> onTheNotes;
        for (int k = 0; k < 128; ++k)
            if (pitchClasses.count(k % 12) > 0)
                onTheNotes.push_back(keyFrequency(*preset, k));
        const auto tone =
            BankMeasure::fixedTone(renderFresh(pop).audio, renderFresh(strings).audio, onTheNotes, rate);
        // Turns the frequency back into a fractional key, the inverse of the equal-tempered
        // formula in keyFrequency, then splits it into the nearest key and the cents beside it:
        // 60.3 reads as C4 +30 cents. This key hides the test key declared at the top of the
        // method.
        const double key = 69.0 + 12.0 * std::log2(tone.hz / 440.0);
        const int cents = juce::roundToInt(100.0 * (key - std::round(key)));
        verdicts.push_back(
            {"claim tuned",
             std::isfinite(tone.levelDb)
                 ? juce::String(juce::roundToInt(tone.hz)) + " Hz (" + noteName((int)std::lround(key)) + " " +
                       (cents >= 0 ? "+" : "") + juce::String(cents) +
                       " cents) rings in the A minor pop song and the D major serenade, off both keys, " +
                       db(tone.levelDb) + " dB against the loudest peak"
                 : juce::String(
                       "no tone off both keys rings at one frequency in the A minor pop song and the D "
                       "major serenade"),
             tone.levelDb < fixedToneDb});
    }
    if (verdicts.empty())
        verdicts.push_back(notApplicable("claims", "none"));
    return verdicts;
}

std::vector<BankVerdict> BankCheck::all() const
{
    std::vector<BankVerdict> verdicts;
    // The elements of a braced list are evaluated from left to right, so the verdicts come out in
    // this order, and keyboard has filled the seed and chord caches before headroom needs them.
    for (auto part :
         {afterTheLimiter(), keyboard(), headroom(), phrase(), notes(), clicks(), rhythm(), claims()})
        verdicts.insert(verdicts.end(), part.begin(), part.end());
    return verdicts;
}

// Takes two fingerprints: one of the phrase of the patch's own category and one of a probe phrase
// that is the same for every patch. Both play on the host passed in, one after the other, not on
// fresh instances. Prints are comparable only if made alike, so the drone flag should fit the
// patch.
BankCheck::Print BankCheck::print(zezi::host::PluginHost& host, const juce::String& name,
                                  const juce::String& category, bool drone)
{
    const double tail = drone ? 0.0 : maxTailSeconds;
    Print p{name, category, {}, {}};
    p.own = BankMeasure::fingerprint(play(host, BankPhrase::forCategory(category, false), tail).audio, rate);
    p.probe = BankMeasure::fingerprint(play(host, BankPhrase::probe(), tail).audio, rate);
    return p;
}

// Two patches of one category have played the same phrase, so their own prints can be compared
// directly. Across categories the phrases differ, and just the probe is common to both.
double BankCheck::distance(const Print& a, const Print& b)
{
    return a.category == b.category ? BankMeasure::distance(a.own, b.own)
                                    : BankMeasure::distance(a.probe, b.probe);
}

// Finds the nearest neighbour inside the category and the nearest outside it, and each has its own
// limit to exceed. Where there is no neighbour of a kind the distance stays infinite and passes.
BankVerdict BankCheck::distinctness(const Print& patch, const std::vector<Print>& bank)
{
    const Print* nearestAcross = nullptr;
    const Print* nearestWithin = nullptr;
    double across = std::numeric_limits<double>::infinity(), within = across;
    for (const auto& other : bank)
    {
        // Lets the bank include the patch itself, which would otherwise be its own nearest
        // neighbour at no distance. Patches are told apart by name alone, so names in the bank
        // need to be unique.
        if (other.name == patch.name)
            continue;
        const double d = distance(patch, other);
        // These references choose which pair of results the patch competes for, so one comparison
        // below serves both kinds of neighbour.
        auto& nearest = other.category == patch.category ? nearestWithin : nearestAcross;
        auto& least = other.category == patch.category ? within : across;
        if (d < least)
        {
            least = d;
            nearest = &other;
        }
    }
    juce::String figure;
    if (nearestWithin != nullptr)
        figure << "in " << patch.category << ": " << nearestWithin->name << " " << juce::String(within, 1);
    if (nearestAcross != nullptr)
        figure << (figure.isEmpty() ? "" : "; ") << "across (probe): " << nearestAcross->name << " ("
               << nearestAcross->category << ") " << juce::String(across, 1);
    return {"distinct", figure, within > sameCategoryDistance && across > crossCategoryDistance};
}
} // namespace zezi::bank
