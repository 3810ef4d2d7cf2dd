/*
 * Checks an envelope modulator that keeps one envelope per voice and one mono envelope. A note
 * starts its voice's envelope, and also the mono one if that voice is the last started;
 * getNextValueForVoice and getNextValue then move them on step by step. Parameters feed the
 * envelopes through the refresh calls, which the fixture makes before each test. The tests cover
 * value maps, layout, stage lengths, the choice between voice and mono values, trigger cables,
 * allocation, saved state and defaults.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "dsp/utilities/QMInterpolatorLinear.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ADSRModulator.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <functional>

using namespace modcontrols_test;

namespace
{
// With a mono step every 8 samples and a voice step every 16, this rate gives 6000 and 3000 steps
// per second.
constexpr double testRate = 48000.0;

// The envelopes follow the process-wide master domain; each test sets its rate and puts it back.
class ADSRModulatorTest : public ControlsFixture
{
protected:
    // The base comes first because the modulator needs the row. The old rate is saved before it is
    // overwritten, and the new one is in place before the modulator is built and refreshed.
    void SetUp() override
    {
        ControlsFixture::SetUp();
        savedRate = gam::Domain::master().spu();
        gam::Domain::master().spu(testRate);
        adsr = std::make_unique<ADSRModulator>(row(), nullptr);
        adsr->refreshParameters();
        for (int v = 0; v < ADSRModulator::numVoices; ++v)
            adsr->refreshParametersForVoice(v);
    }
    // The modulator goes before the rate is put back, so it never runs at any rate but the one it
    // was built with.
    void TearDown() override
    {
        adsr.reset();
        gam::Domain::master().spu(savedRate);
    }

    // Steps until the envelope leaves the stage; the count of steps it took.
    static int stepsInStage(QMADSR& envelope, int stage, const std::function<void()>& step)
    {
        int n = 0;
        // Gives 0 if the envelope is not in the stage to begin with, and includes the step that
        // leaves it. The limit ends the loop for an envelope that is stuck.
        while (envelope.stage == stage && n < 10'000'000)
        {
            step();
            ++n;
        }
        return n;
    }

    std::unique_ptr<ADSRModulator> adsr;
    QMVoiceRecord record;
    double savedRate = 1.0;
};

// The key field has two uses: the XML name of the parameter in the table of defaults, and the
// typed text in the table of typed values.
struct MapCase
{
    int index;
    const char* key;
    float normalised;
    float scaled;
};
} // namespace

TEST_F(ADSRModulatorTest, ParametersMapTheirDefaultsAndTypedValues)
{
    // The times fit 20 times the cube of the normalised value: 0.5 gives 20 * 0.125 = 2.5 s. The
    // attack curve rises from -6 to 6, so 0.2 gives -3.6, while the decay and release curves run
    // the other way and need 0.8 for the same -3.6.
    const MapCase defaults[] = {
        {ADSRModulator::attackIndex, "Attack", 0.334716469f, 0.75f},
        {ADSRModulator::attackCurveIndex, "Attack_Curve", 0.2f, -3.6f},
        {ADSRModulator::decayIndex, "Decay", 0.334716469f, 0.75f},
        {ADSRModulator::decayCurveIndex, "Decay_Curve", 0.8f, -3.6f},
        {ADSRModulator::sustainIndex, "Sustain", 0.65f, 0.65f},
        {ADSRModulator::releaseIndex, "Release", 0.5f, 2.5f},
        {ADSRModulator::releaseCurveIndex, "Release_Curve", 0.8f, -3.6f},
    };
    for (const auto& c : defaults)
    {
        SCOPED_TRACE(c.key);
        auto* p = adsr->getParameter(c.index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->xmlKey, c.key);
        EXPECT_FALSE(p->isAutomatable());
        EXPECT_NEAR(p->getValue(), c.normalised, 1e-6);
        EXPECT_NEAR(p->getScaledValue(), c.scaled, 1e-4);
    }

    // Typed values go through the inverse maps; the time map keeps its 2 ms floor.
    const MapCase typed[] = {
        {ADSRModulator::decayCurveIndex, "-3.6", 0.8f, -3.6f},
        {ADSRModulator::attackCurveIndex, "6", 1.0f, 6.0f},
        {ADSRModulator::releaseCurveIndex, "6", 0.0f, 6.0f},
        {ADSRModulator::releaseIndex, "20", 1.0f, 20.0f},
        {ADSRModulator::attackIndex, "0", 0.0f, 0.002f},
        {ADSRModulator::sustainIndex, "0.25", 0.25f, 0.25f},
    };
    for (const auto& c : typed)
    {
        SCOPED_TRACE(c.key);
        auto* p = adsr->getParameter(c.index);
        p->setValueFromText(c.key);
        EXPECT_NEAR(p->getValue(), c.normalised, 1e-5);
        EXPECT_NEAR(p->getScaledValue(), c.scaled, 1e-4);
    }
}

TEST_F(ADSRModulatorTest, BuildsItsPanelTriggerAndSliders)
{
    EXPECT_EQ(adsr->getId(), "adsrmod");
    EXPECT_EQ(adsr->getName(), "ADSR");
    ASSERT_NE(adsr->getTrigger(), nullptr);
    EXPECT_TRUE(adsr->getTrigger()->isVisible());
    EXPECT_EQ(adsr->getTrigger()->getPin().getParameterXmlName(), "ADSRTrigger");
    EXPECT_EQ(adsr->layoutControls.getFirst(), &adsr->getDisplay());
    EXPECT_EQ(adsr->getDisplay().getBounds().getWidth(), 160);
    EXPECT_EQ(adsr->getDisplay().getBounds().getHeight(), 70);

    // Built as the row lays it out: display, trigger, then the stage knobs left to right, none on another,
    // and the same places after a collapse and an expand.
    int x = adsr->getTrigger()->getRight();
    EXPECT_GE(adsr->getTrigger()->getX(), adsr->getDisplay().getRight());
    // The knobs belong to the three times and the sustain level. The curves are left out of this
    // list, as they have no stage slider.
    const int linked[] = {ADSRModulator::attackIndex, ADSRModulator::decayIndex, ADSRModulator::sustainIndex,
                          ADSRModulator::releaseIndex};
    for (int i = 0; i < 4; ++i)
    {
        auto* slider = adsr->getStageSlider(i);
        ASSERT_NE(slider, nullptr);
        // Each knob may begin no further left than the end of the one before, so gaps are allowed
        // but overlaps are not.
        EXPECT_GE(slider->getX(), x);
        EXPECT_EQ(slider->getParameter(), adsr->getParameter(linked[i]));
        EXPECT_NE(slider->getPin(), nullptr);
        x = slider->getRight();
    }
    EXPECT_EQ(adsr->getWidth(), x + 5);
    std::vector<juce::Rectangle<int>> built;
    // Bounds are kept by child index, so the comparison after the expand would also notice
    // children that changed order.
    for (auto* child : adsr->getChildren())
        built.push_back(child->getBounds());
    // Collapse comes first and expand second, so the bounds compared below are the ones laid out
    // again.
    adsr->setMinimised(true, true);
    adsr->setMinimised(false, true);
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(adsr->getChildComponent((int)i)->getBounds(), built[i]) << i;
    EXPECT_EQ(adsr->getHeight(), 80);

    auto* duration = adsr->getDurationSlider();
    ASSERT_NE(duration, nullptr);
    EXPECT_TRUE(adsr->sliders.contains(duration));
    EXPECT_FALSE(duration->isShowing());
    EXPECT_EQ(duration->getParameter()->xmlKey, "DUR");

    // These are pointer comparisons: the display must work on the modulator's own parameter
    // objects and not on others with equal values.
    for (int i = 0; i < ADSRModulator::numParameters; ++i)
        EXPECT_EQ(adsr->getDisplay().getParameter(i), adsr->getParameter(i));

    const auto icon = adsr->createIcon(juce::Colours::white);
    EXPECT_EQ(icon.getWidth(), 100);
    EXPECT_GT(icon.getPixelAt(60, 17).getAlpha(), 100) << "the sustain line at y = 17.5";
    EXPECT_EQ(icon.getPixelAt(60, 80).getAlpha(), 0);
}

TEST_F(ADSRModulatorTest, StageTimesFollowTheStepDivisors)
{
    // Attack 0.75 s and decay 0.75 s at the defaults; mono steps come every 8 samples, voice steps every 16.
    struct StageCase
    {
        const char* what;
        bool voice;
        double divisor;
    };
    for (const auto& c : {StageCase{"mono", false, 8.0}, StageCase{"voice 5", true, 16.0}})
    {
        SCOPED_TRACE(c.what);
        // The mono output reads the mono envelope only in mono mode.
        adsr->setMono(!c.voice);
        // A note reaches the mono envelope only for the last started voice, so this has to match
        // the voice passed to noteOn below.
        adsr->setLastStartedVoice(c.voice ? 5 : 0);
        auto& envelope = c.voice ? adsr->getVoiceEnvelope(5) : adsr->getMonoEnvelope();
        // Both rounds use the same modulator, so the envelope is cleared to begin its attack from
        // rest.
        envelope.clear();
        adsr->noteOn(c.voice ? 5 : 0);
        auto step = [&]
        {
            if (c.voice)
                adsr->getNextValueForVoice(record, 5);
            else
                adsr->getNextValue(record);
        };
        // 0.75 s is 4500 mono steps or 2250 voice steps. With 2 percent and two steps allowed, the
        // mono count may be off by 92.
        const double expected = 0.75 * testRate / c.divisor;
        EXPECT_NEAR(stepsInStage(envelope, QMADSR::attackStage, step), expected, expected * 0.02 + 2);
        // The decay count starts on the very step at which the attack count stopped, so the two
        // have to follow each other directly.
        EXPECT_NEAR(stepsInStage(envelope, QMADSR::decayStage, step), expected, expected * 0.02 + 2);
        // Long enough for the level to settle at the default sustain of 0.65 before it is read.
        for (int i = 0; i < 8000; ++i)
            step();
        EXPECT_NEAR(envelope.output, 0.65f, 0.01f);

        adsr->noteOff(c.voice ? 5 : 0);
        // One step comes before counting, since stepsInStage would return 0 at once if the
        // envelope were not yet in its release.
        step();
        // 2.5 s is 15000 mono steps or 7500 voice steps.
        const double releaseSteps = 2.5 * testRate / c.divisor;
        EXPECT_NEAR(stepsInStage(envelope, QMADSR::releaseStage, step), releaseSteps,
                    releaseSteps * 0.02 + 2);
        EXPECT_TRUE(envelope.done);
    }
}

TEST_F(ADSRModulatorTest, PolyMonoValueFollowsTheLastStartedVoice)
{
    adsr->amplitudeSlider->getParameter()->setValue(1.0f);
    // Read back rather than taken as 1, so the products below use the same factor as the
    // modulator.
    const float amplitude = adsr->amplitudeSlider->getParameter()->getModulatedValue();
    adsr->setLastStartedVoice(3);
    adsr->noteOn(3);
    // 200 voice steps are about 0.07 s, well inside the 0.75 s attack, so the level is above zero
    // and differs from that of the mono envelope.
    for (int i = 0; i < 200; ++i)
        adsr->getNextValueForVoice(record, 3);
    // Stepping another voice afterwards must not change which voice the mono value follows.
    adsr->getNextValueForVoice(record, 4);

    adsr->setMono(false);
    const float voiceLevel = adsr->getVoiceEnvelope(3).output;
    EXPECT_GT(voiceLevel, 0.0f);
    EXPECT_FLOAT_EQ(adsr->getNextValue(record), amplitude * voiceLevel);

    adsr->setMono(true);
    // Taken before the call, because the value returned is expected to match the level at which
    // the envelope stood before it.
    const float monoStart = adsr->getMonoEnvelope().output;
    const float monoValue = adsr->getNextValue(record);
    EXPECT_NEAR(monoValue, amplitude * monoStart, 1e-6) << "mono mode reads the mono envelope";
    EXPECT_NE(monoValue, amplitude * voiceLevel);
}

TEST_F(ADSRModulatorTest, NotesReachTheMonoEnvelopeOnlyForTheLastStartedVoice)
{
    // The note on voice 7 is not for the last started voice, so it starts that voice's envelope
    // and leaves the mono one at rest until voice 2 plays.
    adsr->setLastStartedVoice(2);
    adsr->noteOn(7);
    EXPECT_FALSE(adsr->getVoiceEnvelope(7).done);
    EXPECT_TRUE(adsr->getMonoEnvelope().done);
    adsr->noteOn(2);
    EXPECT_FALSE(adsr->getMonoEnvelope().done);

    // Out-of-range voices are ignored rather than clamped onto voice 15 or 0.
    adsr->noteOn(16);
    adsr->noteOn(-1);
    // Neither voice has had a note in this test, so an envelope running here could only come from
    // clamping 16 or -1.
    EXPECT_TRUE(adsr->getVoiceEnvelope(15).done);
    EXPECT_TRUE(adsr->getVoiceEnvelope(0).done);
}

TEST_F(ADSRModulatorTest, TriggerCableEdgesRestartTheEnvelopes)
{
    auto& pin = adsr->getTrigger()->getPin();
    adsr->setMono(true);
    EXPECT_FALSE(adsr->isTriggerPatched());
    // A pin without a modulator behind it is enough to make the trigger count as patched.
    PinComponent source(row(), static_cast<ModulationComponent*>(nullptr), false);
    row().connectPins(&source, &pin);
    EXPECT_TRUE(adsr->isTriggerPatched()) << "the row leaves note steps out while this holds";

    // Starts after the cable is connected, so only pin values and audio steps are measured.
    ScopedAllocationCounter counter;
    pin.setValue(0.0005f);
    adsr->getNextValue(record);
    EXPECT_TRUE(adsr->getMonoEnvelope().done) << "below the 0.001 threshold";
    pin.setValue(0.5f);
    adsr->getNextValue(record);
    EXPECT_FALSE(adsr->getMonoEnvelope().done);
    EXPECT_EQ(adsr->getMonoEnvelope().stage, QMADSR::attackStage);
    // The fall must move the envelope into its release by the second step, not end it or leave it
    // in the attack.
    pin.setValue(0.0f);
    adsr->getNextValue(record);
    adsr->getNextValue(record);
    EXPECT_EQ(adsr->getMonoEnvelope().stage, QMADSR::releaseStage);
    EXPECT_EQ(counter.allocations(), 0u);
    // The source pin is a local object, so its cable is taken out while the pin still exists.
    // Otherwise the row would keep a connection to a pin that is gone.
    row().removeConnectionsOfPin(&source);
}

TEST_F(ADSRModulatorTest, AudioStepsNeitherAllocateNorLeaveTheRange)
{
    // Puts neighbouring parameters at opposite ends of their ranges, which mixes the shortest
    // times with extreme curves.
    for (int i = 0; i < ADSRModulator::numParameters; ++i)
        adsr->getParameter(i)->setValue(i % 2 == 0 ? 0.0f : 1.0f);
    adsr->amplitudeSlider->getParameter()->setValue(1.0f);
    // The refreshes and note starts are inside the counted part, so they must not allocate either.
    ScopedAllocationCounter counter;
    adsr->refreshParameters();
    for (int v = 0; v < ADSRModulator::numVoices; ++v)
    {
        adsr->refreshParametersForVoice(v);
        adsr->noteOn(v);
    }
    for (int i = 0; i < 2000; ++i)
    {
        const float mono = adsr->getNextValue(record);
        // Goes round the voices in turn, so each of the 16 gets 125 of the 2000 steps.
        const float voice = adsr->getNextValueForVoice(record, i % 16);
        ASSERT_TRUE(std::isfinite(mono) && std::isfinite(voice));
        ASSERT_LE(std::abs(voice), 1.0001f);
        // Halfway through, all voices are released, so the second half covers the release as well.
        if (i == 1000)
            for (int v = 0; v < ADSRModulator::numVoices; ++v)
                adsr->noteOff(v);
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

TEST_F(ADSRModulatorTest, SavedParametersRoundTripAndBadValuesChangeNothing)
{
    adsr->getParameter(ADSRModulator::attackIndex)->setValue(0.1f);
    adsr->getParameter(ADSRModulator::releaseCurveIndex)->setValue(0.3f);
    juce::XmlElement saved("mod_0");
    adsr->writeToXml(saved);
    auto* list = saved.getChildByName("adsrParams");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getNumChildElements(), ADSRModulator::numParameters);
    EXPECT_EQ(list->getChildElement(0)->getStringAttribute("name"), "Attack");
    EXPECT_EQ(list->getChildElement(6)->getStringAttribute("name"), "Release_Curve");
    // The release curve is reversed, so the stored 0.3 reads as 6 - 0.3 * 12 = 2.4.
    EXPECT_NEAR(list->getChildElement(6)->getDoubleAttribute("scaledValue"), 2.4, 1e-4);
    EXPECT_EQ(saved.getChildElement(saved.getNumChildElements() - 1), list) << "after the base's content";

    // The second modulator begins with default values, so equality below means that the saved ones
    // were read.
    ADSRModulator other(row(), nullptr);
    other.readFromXml(saved);
    for (int i = 0; i < ADSRModulator::numParameters; ++i)
        EXPECT_FLOAT_EQ(other.getParameter(i)->getValue(), adsr->getParameter(i)->getValue()) << i;

    struct BadCase
    {
        const char* value;
        float expected;
    };
    // Out-of-range numbers such as 7 and -2 are clamped to 1 and 0. The other bad entries, -999,
    // nan, inf and a missing value, leave the default of 0.65 in place.
    const BadCase cases[] = {{"-999", 0.65f}, {"nan", 0.65f}, {"inf", 0.65f}, {nullptr, 0.65f},
                             {"7", 1.0f},     {"-2", 0.0f},   {"0.4", 0.4f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        // A new target for each case, so 0.65 is the starting value and nothing carries over from
        // the case before.
        ADSRModulator target(row(), nullptr);
        // The unknown name stands ahead of Sustain, so the reader has to pass over it and carry on
        // to the entries behind it.
        auto element = juce::parseXML(R"(<mod_0><adsrParams><adsrParam name="Unknown" value="0.1"/>
                                          <adsrParam name="Sustain"/></adsrParams></mod_0>)");
        auto* entry = element->getChildByName("adsrParams")->getChildByAttribute("name", "Sustain");
        if (c.value != nullptr)
            entry->setAttribute("value", c.value);
        target.readFromXml(*element);
        EXPECT_NEAR(target.getParameter(ADSRModulator::sustainIndex)->getValue(), c.expected, 1e-6);
    }
}

TEST_F(ADSRModulatorTest, DefaultsRestoreTheUnlockedSlidersAndAllThreeCurves)
{
    // 0.9 is not the default of any of these parameters, so a value that was not restored can be
    // told apart.
    for (int i = 0; i < ADSRModulator::numParameters; ++i)
        adsr->getParameter(i)->setValue(0.9f);
    // The lock holds the decay time only. The decay curve has no lock of its own here and must
    // still go back to 0.8.
    adsr->getParameter(ADSRModulator::decayIndex)->locked = true;
    adsr->restoreUnlockedDefaults();
    EXPECT_FLOAT_EQ(adsr->getParameter(ADSRModulator::decayIndex)->getValue(), 0.9f);
    for (int i : {ADSRModulator::attackIndex, ADSRModulator::attackCurveIndex, ADSRModulator::decayCurveIndex,
                  ADSRModulator::sustainIndex, ADSRModulator::releaseIndex, ADSRModulator::releaseCurveIndex})
        EXPECT_FLOAT_EQ(adsr->getParameter(i)->getValue(), adsr->getParameter(i)->getDefaultValue()) << i;
}
