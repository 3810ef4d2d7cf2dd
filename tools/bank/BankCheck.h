#pragma once

#include "BankMeasure.h"
#include "BankPhrase.h"
#include "BankRender.h"
#include "BankSource.h"
#include "PluginHost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zezi::bank
{
/** One row of a patch's checks: what was measured and whether it passes. A row that does not apply to the
    patch says why and passes. */
struct BankVerdict
{
    juce::String check;
    juce::String figure;
    bool pass = true;
    bool applies = true;
};

/** What a musician hears of one factory patch, measured through fresh instances of the plug-in: every render
    starts from silence on an instance of its own, so none waits for another's tail. Shared by the bank's
   tests and `zezi-bank check-music`. */
class BankCheck
{
public:
    static constexpr double singleNoteCeilingDb = -1.0;
    static constexpr double chordCeilingDb = -1.0;
    static constexpr double songCeilingDb = 3.0;
    // The dense part's eight-note block chords at velocities 121 to 127, each starting its voices together,
    // are the most dense playing piles up at once: a patch holds them within a decibel over full scale.
    static constexpr double denseCeilingDb = 1.0;
    static constexpr double harmonicFractionMin = 1.0 / 3.0;
    static constexpr double centringCents = 10.0;
    // From the note's first cycles: a pluck or a hit has died away half a second in, leaving its echoes.
    static constexpr double pitchFromSeconds = 0.05;
    static constexpr double pitchSeconds = 2.0;
    static constexpr double periodTolerance = 0.04;
    static constexpr double velocityLoudnessDb = 6.0;
    static constexpr double velocityCentroidRatio = 1.25;
    // What the loudest 3 s of a song keep of velocity: the bank's patches keep 3.7 dB and more, Tin Hat's
    // limiter left 2.4.
    static constexpr double denseVelocityDb = 3.0;
    static constexpr double widthSideToMidDb = -20.0;
    // A tone off both keys that rings at one frequency in songs in two keys is heard as a wrong note under
    // every chord: Koto Spark's comb, fixed on D#4, rang A#6 10.8 dB below the loudest peak; tuned to the
    // notes, what lies off both keys stays 23 dB down.
    static constexpr double fixedToneDb = -15.0;
    static constexpr double clickBurstDb = 20.0;
    static constexpr double clickOverToneDb = 6.0;
    static constexpr double fadeRiseDb = 6.0;
    // A note's sharpest step over the median of the cycles around it: clean patches reach 7.6 (Iron Lung's
    // squares in the first, brightest cycle of a fast filter envelope), Tine Garden's collapsing cutoff 13
    // and 23 at velocities 100 and 64. A step below 2 % of the note's peak is inaudible.
    static constexpr int clickVelocities[] = {64, 100, 127};
    static constexpr double clickProminence = 10.0;
    static constexpr double clickOfPeak = 0.02;
    // A sharp step in a held triad: a second difference above 5 % of the triad's peak and 16 times the median
    // of its 10 ms block. Tonewheel Smoke's stepped drive makes 1,860 a second that its notes alone do not;
    // no other patch makes more than 40.
    static constexpr int crackleVelocity = 80;
    static constexpr double crackleStep = 0.05;
    static constexpr double crackleOverMedian = 16.0;
    static constexpr double crackleRate = 50.0;
    // BankMeasure::distance between two patches. Within a category, on their category phrase: two renders of
    // one patch differ by up to 1.6, the nearest pair lay 3.9 apart. Across categories, on the probe phrase
    // both play: their own phrases differ in rhythm, which puts Tom Cascade and Pebble Drop (both a sine
    // falling into a reverb) 28 apart. On the probe they lie 5.9 to 6.8 apart (by the instance and its
    // seeds), the nearest pair of the bank; then Tar Pit and Fever Line 6.3 to 6.5, Solar Wire and Kelp
    // Forest 6.8, Tine Garden and Glass Needle 7.5, Bent Spine and Velvet Clav 7.7, and ten more pairs below
    // 10 (8.0 to 9.7). Across categories the bank is held to the within-category bound: patches that play
    // other roles may meet on the probe (Tar Pit and Fever Line 6.6, Circuit Rain and Deep Space Radio 7.4
    // now). The pair heard as one idea is held apart by name, to a bound more than a decibel above where it
    // lay.
    static constexpr double sameCategoryDistance = 3.0;
    static constexpr double crossCategoryDistance = 3.0;
    static constexpr double heardAsOneIdeaDistance = 8.0;

    /** A fresh instance of the plug-in with the patch loaded and settled, its random sources (unison phases,
        noise, random modulators and effects) drawn from this seed. */
    using FreshHost = std::function<std::unique_ptr<zezi::host::PluginHost>(std::uint32_t seed)>;
    /** The seed of every render but the headroom's. */
    static constexpr std::uint32_t seed = 5;
    /** At run time a patch's random sources come from the clock, and its peaks move with them: the headroom
        checks keep the worst of these seeds. */
    static constexpr std::array<std::uint32_t, 4> headroomSeeds{seed, 11, 23, 42};

    BankCheck(BankSource source, const juce::XmlElement& preset, FreshHost fresh);

    /** Static: after the row's last limiter no effect raises the level, nor does the output gain. */
    std::vector<BankVerdict> afterTheLimiter() const;
    /** Every key from C1 to C7 alone at velocity 127, the worst of the seeds the patch needs (seedsToPlay). */
    std::vector<BankVerdict> keyboard() const;
    /** The category chord at velocity 127, the dense part and each song source, each the worst of the seeds
        the patch needs. */
    std::vector<BankVerdict> headroom() const;
    /** The seeds a headroom check plays: every one of headroomSeeds for a patch that draws anything random,
        the first alone for one that draws nothing. The category chord at velocity 127 decides, once for all
        of the patch's renders: played at the first two seeds, it comes out the same sample for sample only
        when no random source plays. */
    std::span<const std::uint32_t> seedsToPlay() const;
    /** A render's true peak, whether it stayed finite, where the peak lies when that says more, and a digest
        of its samples. */
    struct Peak
    {
        double db = 0.0;
        bool finite = true;
        juce::String where;
        std::uint64_t digest = 0;
    };
    /** The category chord at velocity 127 on a fresh instance at this seed, rendered once for each seed:
        seedsToPlay and the headroom check measure the same renders. */
    Peak chordPeak(std::uint32_t seed) const;
    /** A digest of every sample: two renders that share it came out the same. */
    static std::uint64_t digestOf(const juce::AudioBuffer<float>& audio);
    /** The worst of one peak per seed against the ceiling, with each seed's figure. Renders that come out
        the same sample for sample at the first two seeds drew nothing random, and the other seeds are left
        out. */
    static BankVerdict worstPeak(const juce::String& check, double ceilingDb,
                                 const std::function<Peak(std::uint32_t seed)>& measure,
                                 std::span<const std::uint32_t> seeds);
    /** The category phrase: its loudness band and stereo width (velocity 100) and its answer to velocity
        (30 against 127), and the answer to velocity that the densest song keeps (denseVelocity). */
    std::vector<BankVerdict> phrase() const;
    /** Whether a dense song played with every note at 127 (hard) stays louder than with every note at 30
        (soft) by denseVelocityDb, or for a patch that promises brightness, brighter by velocityCentroidRatio.
     */
    static BankVerdict denseVelocity(const juce::AudioBuffer<float>& soft,
                                     const juce::AudioBuffer<float>& hard, bool promisesBrightness);
    /** A held note: on its key an octave apart, fading once released, and for one-voice patches a clean
        start of two notes. */
    std::vector<BankVerdict> notes() const;
    /** What clicks: a note's start from silence at velocities 64, 100 and 127 (the sharpest step of its first
        cycles against its neighbours, BankMeasure::stepClick), and a held triad at velocity 80 (sharp steps
        it makes that its notes alone do not). */
    struct Clicks
    {
        std::vector<std::pair<int, BankMeasure::StepClick>> starts; // by velocity
        double chordPeak = 0.0, chordSteps = 0.0, aloneSteps = 0.0; // steps per second
    };
    Clicks measureClicks() const;
    std::vector<BankVerdict> clicks() const;
    /** The rhythm words of the description at 100 and 140 BPM. */
    std::vector<BankVerdict> rhythm() const;
    /** Each claim of the source. "tuned" plays the pop song in A minor (its pitched parts) and the
        serenade in D major: no tone off both keys rings at one frequency in both within fixedToneDb of a
        song's loudest peak (BankMeasure::fixedTone). */
    std::vector<BankVerdict> claims() const;

    /** Everything above but distinctness, in that order. */
    std::vector<BankVerdict> all() const;

    /** Why a held note of the patch need not sound its key, from what the patch is: its source declares it
        unpitched or detuned (with the reason), or claims that its pitch wanders, or every oscillator that
        sounds is a noise source. Empty when the patch is held to its key. */
    static juce::String offKeyReason(const BankSource& source, const juce::XmlElement& preset);
    /** A held note (from its note-on) against the key's frequency f0: from pitchFromSeconds on, for
        pitchSeconds, at least harmonicFractionMin of its sound on the harmonics of f0, centred within
        centringCents of them. */
    static BankVerdict pitch(const juce::AudioBuffer<float>& heldNote, double f0,
                             const juce::String& keyName);
    /** The periods in beats that the description's rhythm words name (sixteenth 0.25, eighth 0.5, dotted
        eighth 0.75, triplet 1/3, quarter 1, a bar 4). */
    static std::vector<std::pair<juce::String, double>> rhythmWords(const juce::String& description);
    /** The description promises space (echo, delay, wash, hall, wide ...). */
    static bool promisesSpace(const juce::String& description);
    static bool promisesVelocityBrightness(const juce::String& description);
    /** The period found matches the named one, or twice or three times it (a longer cycle), within
        periodTolerance. */
    static bool periodMatches(double foundSeconds, double namedSeconds);
    /** The frequency of the key in the preset's own tuning (12-TET at A 440 when it carries none). */
    static double keyFrequency(const juce::XmlElement& preset, int key);

    /** A patch's fingerprints: of its category phrase, and of the probe phrase every patch plays. */
    struct Print
    {
        juce::String name, category;
        BankMeasure::Fingerprint own, probe;
    };
    /** Renders both on the host (holding the patch), each played out until silent. */
    static Print print(zezi::host::PluginHost& host, const juce::String& name, const juce::String& category,
                       bool drone);
    /** The distance of two patches: on their category phrase within a category, on the probe across. */
    static double distance(const Print& a, const Print& b);
    /** The nearest other patch within the category and across, and whether both keep their distance. */
    static BankVerdict distinctness(const Print& patch, const std::vector<Print>& bank);

private:
    BankSource source;
    std::unique_ptr<juce::XmlElement> preset;
    FreshHost fresh;
    // Whether the patch draws anything random, once seedsToPlay has found out.
    mutable std::optional<bool> drawsRandom;
    mutable std::map<std::uint32_t, Peak> chordPeaks;
    // The phrase on a fresh instance from silence, with the phrase's release; no tail is waited for.
    BankRender renderFresh(const BankPhrase& phrase, double bpm = 120.0, std::uint32_t withSeed = seed) const;
};
} // namespace zezi::bank
