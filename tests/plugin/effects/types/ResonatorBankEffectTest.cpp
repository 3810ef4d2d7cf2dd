// The Resonator Bank: NOTE to note and Hz, DECAY to T60 and comb feedback, typed note names, the
// panel's numbered texts, and the pitch it rings at.
#include "EffectTypesTestSupport.h"

#include "effects/types/ResonatorBankEffect.h"

#include <cmath>

using namespace effects_test;

namespace
{
using ResonatorFacts = RateFixture;

// Equal temperament counted from note 69 at 440 Hz: 12 notes lower, note 57, gives 2^-1 x 440 =
// 220 Hz. Dividing by 12.0 keeps the fraction of an octave that an integer division would drop.
double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}
} // namespace

TEST_F(ResonatorFacts, NoteStepsInSemitonesFromThirtyOneToNinetyFive)
{
    // Several values are picked so that truncating and rounding disagree: 0 gives 31.75 and must
    // stay 31, 0.25 gives 47.625 and must stay 47, and 0.5 gives 63.5 and must stay 63.
    struct Case
    {
        float v;
        int note;
    };
    // trunc((0.5 v + 0.25) x 127)
    const Case cases[] = {{0.0f, 31},  {0.5f, 63},  {1.0f, 95}, {0.501f, 63},
                          {0.51f, 64}, {0.53f, 65}, {0.25f, 47}};
    ResonatorBankEffect bank(nullptr, nullptr);
    for (const auto& c : cases)
    {
        for (auto& n : bank.notes)
            set(*n, c.v);
        bank.updateParameters();
        for (size_t i = 0; i < 4; ++i)
        {
            // The tolerance is 0.1 % of the pitch, while a semitone is about 6 %, so landing on a
            // neighbouring note fails.
            EXPECT_NEAR(bank.notes[i]->getParameter()->getModulatedValue(), noteHz(c.note),
                        1e-3 * noteHz(c.note))
                << c.v;
            // A comb rings at f when its delay is one period, 1/f seconds. The bound of 1e-7 s is
            // far less than one sample.
            EXPECT_NEAR(bank.core.leftResonators[i].delay(), 1.0 / noteHz(c.note), 1e-7) << c.v;
            EXPECT_NEAR(bank.core.rightResonators[i].delay(), 1.0 / noteHz(c.note), 1e-7) << c.v;
        }
    }
}

TEST_F(ResonatorFacts, DecayGivesTheSixtyDecibelTimeAndEachCombsFeedback)
{
    struct Case
    {
        float decay, noteValue, t60, feedback;
    };
    // A comb's signal is multiplied by its feedback once per period d, so falling to 0.001 (-60
    // dB) after T60 seconds takes 0.001^(d / T60). Note 63 has d = 3.214 ms, and 1.01 s then gives
    // 0.9783.
    const double d63 = 1.0 / noteHz(63), d31 = 1.0 / noteHz(31);
    const Case cases[] = {
        {0.5f, 0.5f, 1.01f, (float)std::pow(0.001, d63 / 1.01)},
        {1.0f, 0.5f, 2.01f, (float)std::pow(0.001, d63 / 2.01)},
        {0.0f, 0.0f, 0.01f, (float)std::pow(0.001, d31 / 0.01)},
    };
    ResonatorBankEffect bank(nullptr, nullptr);
    for (const auto& c : cases)
    {
        // The three cases lie on 2 v + 0.01 seconds, so DECAY 0 still has a time above zero to
        // divide by.
        EXPECT_FLOAT_EQ(ResonatorBankEffect::decaySeconds(c.decay), c.t60);
        set(*bank.decay, c.decay);
        for (auto& n : bank.notes)
            set(*n, c.noteValue);
        bank.updateParameters();
        for (auto* combs : {&bank.core.leftResonators, &bank.core.rightResonators})
            for (auto& comb : *combs)
                EXPECT_NEAR(comb.fbk(), c.feedback, 1e-5f) << c.decay;
    }
    EXPECT_NEAR(std::pow(0.001, d63 / 1.01), 0.9783, 1e-4) << "the default";
    // This reads what the loop's last case left behind, so that case must stay last: note 31 has d
    // = 20.4 ms, and 0.001^(20.4 / 10) is about 7.5e-7.
    EXPECT_LT(bank.core.leftResonators[0].fbk(), 1e-6f) << "DECAY 0 barely rings at 49 Hz";
}

TEST_F(ResonatorFacts, TypedNoteNamesSelectTheirNoteAndOtherTextChangesNothing)
{
    ResonatorBankEffect bank(nullptr, nullptr);
    auto& p = *bank.notes[0]->getParameter();
    // Octaves are numbered so that the note is 12 x (octave + 2) plus the semitone: A3 is 60 + 9,
    // and c#2 is 48 + 1.
    p.setValueFromText("A3"); // note 69
    EXPECT_NEAR(p.getModulatedValue(), 440.0f, 0.01f);
    EXPECT_EQ(p.getText(p.getValue(), 16), "A3");
    p.setValueFromText("c#2"); // note 49
    EXPECT_NEAR(p.getModulatedValue(), noteHz(49), 0.01);
    const float before = p.getValue();
    // A bare number such as 440 is refused too; it is not read as a frequency. The comparison
    // below is exact, so even a tiny move of the knob fails.
    for (const char* text : {"", "hello", "H9", "C#x", "A--1", "440"})
    {
        p.setValueFromText(text);
        EXPECT_EQ(p.getValue(), before) << text;
    }
}

TEST_F(ResonatorFacts, NumberedTextsAndPanelOrder)
{
    ResonatorBankEffect bank(nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        const juce::String n(i + 1);
        auto& note = *bank.notes[(size_t)i];
        auto& gain = *bank.gains[(size_t)i];
        EXPECT_EQ(note.nameLabel.getText(), "NOTE " + n);
        EXPECT_EQ(note.getParameter()->getName(64), "NOTE " + n);
        EXPECT_EQ(note.getParameter()->xmlKey, "NOTE" + n);
        EXPECT_EQ(note.shortLabel.getText(), "N" + n);
        EXPECT_EQ(gain.nameLabel.getText(), "GAIN " + n);
        EXPECT_EQ(gain.getParameter()->xmlKey, "GAIN" + n);
        EXPECT_EQ(gain.shortLabel.getText(), "G" + n);
        // As knob values these bounds span notes 53 to 76: trunc(0.425 x 127) and trunc(0.6 x
        // 127).
        EXPECT_EQ(note.getParameter()->randomMinimum, 0.35f);
        EXPECT_EQ(note.getParameter()->randomMaximum, 0.7f);
    }
    ASSERT_EQ(bank.sliders.size(), 10u);
    EXPECT_EQ(bank.getCategory(), 3);
    EXPECT_GE(bank.getWidth(), bank.getMixSlider().getRight());
}

TEST_F(ResonatorFacts, ImpulseRingsAtTheNotesPeriodScaledToAPeakGainOfOne)
{
    ResonatorBankEffect bank(nullptr, nullptr);
    for (auto& g : bank.gains)
        set(*g, 1.0f);
    bank.reset();
    bank.updateParameters();
    bank.reset();
    std::vector<float> out;
    // The impulse enters on the left only. A period is about 154.3 samples, so 4800 frames hold
    // the five echoes checked below, the last near sample 771.
    for (int i = 0; i < 4800; ++i)
        out.push_back(bank.processStereoFrame({i == 0 ? 1.0f : 0.0f, 0.0f}).left);
    // Four combs on one note, summed and scaled by 1/4: echoes every 1/311.13 s. Each comb takes its
    // input scaled so that a tone on its pitch comes out at its own level (about 1 - feedback): echo k
    // holds that scale times fb^(k - 1), smeared over a few samples by the fractional delay's reads.
    const double period = rate / noteHz(63);
    const double fb = bank.core.leftResonators[0].fbk();
    const double scale = QMResonatorBank::peakScale((float)fb, 0.0f, period);
    EXPECT_NEAR(scale, 1.0 - fb, 0.01 * (1.0 - fb));
    for (int k = 1; k <= 5; ++k)
    {
        const int centre = (int)std::lround(k * period);
        double echo = 0.0;
        // The nine samples around the centre are summed because a fractional delay spreads an echo
        // over neighbours; a single sample would show only part of its weight.
        for (int i = centre - 4; i <= centre + 4; ++i)
            echo += out[(size_t)i];
        EXPECT_NEAR(echo, scale * std::pow(fb, k - 1), 0.02 * scale) << "echo " << k;
        // Halfway between two echoes, for example near sample 77 for the first, the output must be
        // almost still; a comb tuned an octave up would sound there.
        EXPECT_LT(std::fabs(out[(size_t)std::lround((k - 0.5) * period)]), 0.05 * scale)
            << "quiet between echoes";
    }
    for (auto& v : out)
        EXPECT_TRUE(std::isfinite(v));
}
