// The Pulsar: RANGE x PERIOD to the pulse rate, the formant laws, the probability gate and the panel.
#include "EffectTypesTestSupport.h"

#include "effects/types/PulsarEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/TempoRecordLookup.h"

#include <cmath>

using namespace effects_test;

namespace
{
using PulsarFacts = RateFixture;

// Runs the effect on a constant input of 1 and sums the squares of both channels. It also moves
// the effect on in time, and one test calls it for that alone.
double energy(PulsarEffect& pulsar, int samples)
{
    double sum = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const auto out = pulsar.processStereoFrame({1.0f, 1.0f});
        sum += double(out.left) * out.left + double(out.right) * out.right;
    }
    return sum;
}
} // namespace

TEST_F(PulsarFacts, RangeAndPeriodGiveThePulseRate)
{
    struct Case
    {
        float range, v;
        double hz;
        bool synced, high;
    };
    // Item 0 gives 20 v^2 Hz and item 2 gives 1000 v^2, so 0.1 there is 10 Hz. Item 3 is in
    // semitones around 440 Hz: 0.5 lies 6 below, 311.127 Hz, and 1 lies 58 above. The values 7 and
    // -1 are outside the list and behave like item 0.
    const Case cases[] = {
        {0, 0.5f, 5.0, false, false},   {0, 1.0f, 20.0, false, false},
        {2, 0.5f, 250.0, false, true},  {2, 0.1f, 10.0, false, true},
        {3, 0.5f, 311.127, true, true}, {3, 1.0f, 440.0 * std::pow(2.0, 58.0 / 12.0), true, true},
        {7, 0.5f, 5.0, false, false},   {-1, 0.5f, 5.0, false, false},
    };
    // One instance goes through all the rows, so a mode left over from the row before, such as the
    // synced flag, would show up.
    PulsarEffect pulsar(nullptr, nullptr);
    for (const auto& c : cases)
    {
        pulsar.range->getParameter()->setScaledValue(c.range, false);
        set(*pulsar.period, c.v);
        pulsar.updateParameters();
        // The tolerance scales with the expected rate, since the rows run from 5 Hz to over 12
        // kHz.
        EXPECT_NEAR(pulsar.core.frequency, c.hz, c.hz * 1e-4) << c.range << " " << c.v;
        EXPECT_EQ(pulsar.isRateSynced(), c.synced);
        EXPECT_EQ(pulsar.isRateHigh(), c.high);
    }
}

TEST_F(PulsarFacts, FormantAndSpreadAreCubedTimesTwoHundred)
{
    PulsarEffect pulsar(nullptr, nullptr);
    // Read before any update, so the constructor must have applied the default: 200 * 0.1^3 = 0.2.
    // The 0.5 set below gives 200 * 0.125 = 25.
    EXPECT_NEAR(pulsar.core.formant, 0.2f, 1e-5f) << "the default 0.1";
    EXPECT_EQ(pulsar.core.formantSpread, 0.0f);
    set(*pulsar.formant, 0.5f);
    set(*pulsar.formantSpread, 1.0f);
    pulsar.updateParameters();
    EXPECT_NEAR(pulsar.core.formant, 25.0f, 1e-3f);
    EXPECT_NEAR(pulsar.core.formantSpread, 200.0f, 1e-3f);
}

TEST_F(PulsarFacts, ProbabilityGatesThePulses)
{
    PulsarEffect pulsar(nullptr, nullptr);
    // Seeding comes before the reset and the first sample, so the random draws are the same on
    // each run.
    pulsar.core.seed(5);
    pulsar.reset();
    const int second = (int)rate;
    EXPECT_GT(energy(pulsar, second), 100.0) << "every pulse sounds at PROB 1";
    set(*pulsar.probability, 0.0f);
    pulsar.updateParameters();
    // The result is dropped on purpose. A pulse that started before the change may still ring, and
    // it has to end before exact silence can be asked for.
    energy(pulsar, second / 4); // the pulse under way ends
    EXPECT_EQ(energy(pulsar, second), 0.0) << "PROB 0 silences the wet signal";
}

TEST_F(PulsarFacts, PanelRunsPeriodRangeFormantSpreadProbWidthMix)
{
    PulsarEffect pulsar(nullptr, nullptr);
    std::vector<juce::String> labels;
    // The radio selector is entered under a fixed word, so this checks where it stands in the row
    // and not its key.
    for (auto* c : pulsar.layoutList)
        if (auto* s = dynamic_cast<ModulationSlider*>(c))
            labels.push_back(s->nameLabel.getText());
        else if (dynamic_cast<QMRadioCombo*>(c) != nullptr)
            labels.push_back("RANGE");
    const std::vector<juce::String> expected{"PERIOD", "RANGE", "FORMANT", "F SPREAD",
                                             "PROB",   "WIDTH", "MIX"};
    EXPECT_EQ(labels, expected);
    // The width control must carry this property and have it set; an absent property would read as
    // false.
    EXPECT_TRUE((bool)pulsar.width->getProperties()["monoDisable"]);
    EXPECT_GE(pulsar.getWidth(), pulsar.getMixSlider().getRight());
    EXPECT_TRUE(pulsar.getHelpText().startsWith(
        "Pulsar: This effect changes the amplitude of a sound using a probabilistic grain window."));
}

TEST_F(PulsarFacts, SyncedPeriodKeepsItsRateWhenOnlyTheTempoMoves)
{
    // Looked up with a null processor, the same as the effect below is built with, so the tempo
    // written here is the one the effect reads. The test counts on it starting at 120.
    auto* record = findTempoRecord(nullptr);
    PulsarEffect pulsar(nullptr, nullptr);
    pulsar.range->getParameter()->setScaledValue(1.0f, false);
    pulsar.updateParameters();
    // Copied as a number, because the core's frequency changes with the updates that follow.
    const double at120 = pulsar.core.frequency;
    EXPECT_GT(at120, 0.0);
    record->tempo.store(60.0f);
    pulsar.updateParameters();
    const double afterTempo = pulsar.core.frequency;
    set(*pulsar.period, 0.51f); // the same division; the knob's own change re-derives at the new tempo
    pulsar.updateParameters();
    const double rederived = pulsar.core.frequency;
    // The tempo is put back before the final checks, so the record is left at 120 for whatever
    // uses it next.
    record->tempo.store(120.0f);
    EXPECT_EQ(afterTempo, at120) << "the plain value: no re-derivation for a tempo change alone";
    EXPECT_NEAR(rederived, at120 / 2.0, at120 * 1e-4);
}
