/*
 * Checks a Master ADSR panel that edits the processor's own envelope parameters instead of keeping
 * private ones. The tests follow a value from a stage knob to the host parameter and on into a
 * voice's envelope, sustain ramp and depth factor. They also cover binding before and after the
 * processor's set-up, modulation pins that must outlive the panel, locked parameters on reset, and
 * the layout. The processor and row are shared between tests, so tests that move host parameters
 * put them back at the end.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "dsp/utilities/QMADSR.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "support/AllocationCounter.h"

#include <algorithm>

using namespace modcontrols_test;

namespace
{
class MasterADSRModulatorTest : public ControlsFixture
{
protected:
    // The envelope parameters start at processor index 32, directly after the 32 macros; offset is
    // one of the ADSRModulator parameter indices, so the release curve at 6 is processor index 38.
    static QMParameter* hostParameter(int offset) { return processor->getParameterByIndex(32 + offset); }
    // Compares addresses, so a different pin for the same parameter does not count as listed.
    static bool rowHasPin(const PinComponent* pin)
    {
        const auto& pins = row().getPins();
        return std::find(pins.begin(), pins.end(), pin) != pins.end();
    }
};

// Records gestures and notified values of one host parameter.
struct HostListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float v) override
    {
        ++changes;
        last = v;
    }
    // One increment on whichever member the conditional selects, so unbalanced gestures show as
    // different counts.
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }
    int changes = 0, begins = 0, ends = 0;
    // Lies outside the normalised 0..1 range, so it cannot be mistaken for a notified value.
    float last = -1.0f;
};
} // namespace

TEST_F(MasterADSRModulatorTest, DefaultRowEditsTheProcessorEnvelopeParameters)
{
    auto* master = row().getMasterAdsr();
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->ownsParameters()) << "a new instance binds in the processor's set-up";
    for (int i = 0; i < ADSRModulator::numParameters; ++i)
    {
        // Pointer equality proves that panel and display edit the host's objects; equal values
        // alone would also pass for copies.
        EXPECT_EQ(master->getParameter(i), hostParameter(i)) << i;
        EXPECT_EQ(master->getDisplay().getParameter(i), hostParameter(i)) << i;
    }
    // Attack, decay, sustain and release sit at offsets 0, 2, 4 and 5. The numbers are not
    // consecutive because curve parameters share the same block.
    const int indices[] = {32, 34, 36, 37};
    for (int i = 0; i < 4; ++i)
    {
        auto* slider = master->getStageSlider(i);
        EXPECT_EQ(slider->getParameter(), processor->getParameterByIndex(indices[i]));
        EXPECT_EQ(slider->knob->parameterIndex, indices[i]);
        // A stage slider need not have a pin, but one that exists must be listed in the row to be
        // found as a target.
        if (auto* pin = slider->getPin())
        {
            EXPECT_TRUE(rowHasPin(pin));
        }
    }
    EXPECT_EQ(master->getId(), "masteradsr");
    EXPECT_EQ(master->getName(), "Master ADSR");
    EXPECT_FALSE(master->getTrigger()->isVisible());

    auto* depth = master->getDepthSlider();
    ASSERT_NE(depth, nullptr);
    // The depth knob joins on directly after the fourth stage, and the panel ends 5 pixels to the
    // right of it.
    EXPECT_EQ(depth->getX(), master->getStageSlider(3)->getRight());
    EXPECT_EQ(depth->getY(), 32);
    EXPECT_EQ(master->getWidth(), depth->getRight() + 5);
    EXPECT_EQ(depth->getParameter()->xmlKey, "Depth");
    // The normalised 0.5 reads as 50 on the scaled side; the voice envelope test below uses the
    // normalised number.
    EXPECT_FLOAT_EQ(depth->getParameter()->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(depth->getParameter()->getScaledValue(), 50.0f);
}

TEST_F(MasterADSRModulatorTest, BeforeTheProcessorSetUpItKeepsItsOwnParameters)
{
    const auto stage = processor->setupStage;
    // Makes the constructor see a processor that is not set up yet. The real stage goes back right
    // after construction, so the rest of the test runs in the normal state.
    processor->setupStage = -1;
    auto own = std::make_unique<MasterADSRModulator>(row(), nullptr);
    processor->setupStage = stage;

    EXPECT_TRUE(own->ownsParameters());
    EXPECT_NE(own->getParameter(0), hostParameter(0));
    // Moving the private attack must leave the host's attack where it was.
    own->getParameter(ADSRModulator::attackIndex)->setValue(0.9f);
    EXPECT_NE(hostParameter(0)->getValue(), 0.9f);

    own->bindToProcessorParameters();
    EXPECT_FALSE(own->ownsParameters());
    EXPECT_EQ(own->getParameter(ADSRModulator::releaseCurveIndex), hostParameter(6));
    // Binding a second time must change nothing, neither the parameters in use nor the pins in the
    // row.
    own->bindToProcessorParameters();
    // The panel is destroyed before the pins are looked up, which shows that they do not depend on
    // its lifetime.
    own.reset();
    for (int i : {0, 2, 4, 5})
        if (auto* pin = dynamic_cast<PinComponent*>(hostParameter(i)->getModulationPin()))
        {
            EXPECT_TRUE(rowHasPin(pin)) << "the processor's pins stay listed after the panel goes";
        }
}

TEST_F(MasterADSRModulatorTest, EnvelopePinsStayReachableThroughTwoResets)
{
    // A reset drops every cable; a reload then finds the targets by name. The processor's envelope pins must
    // stay listed for that, however many Master ADSRs came and went.
    PinComponent source(row(), static_cast<ModulationComponent*>(nullptr), false);
    // Repeated because a pin could survive one reset and be lost when the next panel goes.
    for (int reset = 0; reset < 3; ++reset)
    {
        SCOPED_TRACE(reset);
        row().resetModulators();
        // Runs after each reset, so the pins are checked once the row has also collected what it
        // retired.
        row().collectRetiredSources();
        EXPECT_FALSE(row().getMasterAdsr()->ownsParameters());
        int withPins = 0;
        for (int i = 0; i < ADSRModulator::numParameters; ++i)
        {
            auto* pin = dynamic_cast<PinComponent*>(hostParameter(i)->getModulationPin());
            // Not every envelope parameter has to carry a pin; the count after the loop keeps the
            // test from passing with all of them skipped.
            if (pin == nullptr)
                continue;
            ++withPins;
            EXPECT_TRUE(rowHasPin(pin)) << hostParameter(i)->xmlKey;
            // The lookup by key is the one a reload depends on, and it must give the parameter's
            // current pin.
            EXPECT_EQ(row().findPinByXmlName(hostParameter(i)->xmlKey), pin);
            row().connectPins(&source, pin);
            EXPECT_TRUE(row().areConnected(&source, pin));
        }
        EXPECT_GE(withPins, 4);
    }
    // The source pin is a local, so its cables have to leave the row before it is destroyed.
    row().removeConnectionsOfPin(&source);
}

TEST_F(MasterADSRModulatorTest, VoiceEnvelopeTakesTimesCurvesSustainAndDepth)
{
    auto* master = row().getMasterAdsr();
    ASSERT_NE(master, nullptr);
    auto* depth = master->getDepthSlider()->getParameter();
    hostParameter(ADSRModulator::attackIndex)->setValue(0.5f);      // 2.5 s
    hostParameter(ADSRModulator::decayCurveIndex)->setValue(0.25f); // +3
    hostParameter(ADSRModulator::sustainIndex)->setValue(0.4f);
    hostParameter(ADSRModulator::releaseCurveIndex)->setValue(1.0f); // -6

    struct DepthCase
    {
        float depth;
        float expected;
    };
    // Depth comes back as the normalised knob value: 0.5 returns 0.5, not the 50 that the scaled
    // value shows.
    for (const auto& c : {DepthCase{0.0f, 0.0f}, DepthCase{0.5f, 0.5f}, DepthCase{1.0f, 1.0f}})
    {
        SCOPED_TRACE(c.depth);
        depth->setValue(c.depth);
        QMADSR envelope;
        QMInterpolatorLinear sustain(0.1f, 0.0f);
        // A start value that no depth case expects, so a missing result cannot pass.
        float result = -1.0f;
        {
            // The counter is created just before the call, so building the envelope and
            // interpolator is not counted. Applying the settings to a voice must neither allocate
            // nor free.
            ScopedAllocationCounter counter;
            result = master->applyToVoiceEnvelope(envelope, sustain);
            EXPECT_EQ(counter.allocations(), 0u);
            EXPECT_EQ(counter.frees(), 0u);
        }
        EXPECT_FLOAT_EQ(result, c.expected);
        EXPECT_FLOAT_EQ(envelope.attackTime, 2.5f) << "undivided";
        EXPECT_NEAR(envelope.decayTime, hostParameter(ADSRModulator::decayIndex)->getScaledValue(), 1e-6);
        EXPECT_FLOAT_EQ(envelope.attackCurve,
                        hostParameter(ADSRModulator::attackCurveIndex)->getScaledValue());
        // The curve's sign is turned on the way to the envelope: the parameter's +3 arrives as -3,
        // and the release's -6 as 6.
        EXPECT_FLOAT_EQ(envelope.decayCurve, -3.0f);
        EXPECT_FLOAT_EQ(envelope.releaseCurve, 6.0f);
        // Sustain goes to the interpolator as a ramp target instead of a jump, in the normalised
        // 0..1 scale.
        EXPECT_FLOAT_EQ(sustain.rampTarget, 0.4f);
    }
    // These parameters belong to the shared processor, so they go back to their defaults for later
    // tests.
    for (int i = 0; i < ADSRModulator::numParameters; ++i)
        hostParameter(i)->setValue(hostParameter(i)->getDefaultValue());
    depth->setValue(0.5f);
}

TEST_F(MasterADSRModulatorTest, StageKnobsTalkToTheHostWithGestures)
{
    auto* master = row().getMasterAdsr();
    ASSERT_NE(master, nullptr);
    auto* attack = hostParameter(ADSRModulator::attackIndex);
    HostListener listener;
    attack->addListener(&listener);

    auto* knob = master->getStageSlider(0)->knob.get();
    master->sliderDragStarted(knob);
    // The synchronous notification delivers the change before setValue returns, so it falls
    // between the gesture's begin and end.
    knob->setValue(0.6, juce::sendNotificationSync);
    master->sliderDragEnded(knob);
    EXPECT_EQ(listener.begins, 1);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_GE(listener.changes, 1);
    EXPECT_FLOAT_EQ(attack->getValue(), 0.6f);

    // The amplitude and depth knobs stay the panel's own.
    master->sliderDragStarted(master->amplitudeSlider->knob.get());
    master->sliderDragStarted(master->getDepthSlider()->knob.get());
    // Still 1 from the attack drag: neither of the two drags above may open a gesture on the
    // attack.
    EXPECT_EQ(listener.begins, 1);

    attack->removeListener(&listener);
    attack->setValue(attack->getDefaultValue());
}

TEST_F(MasterADSRModulatorTest, ResetLeavesLockedProcessorEnvelopeParametersAlone)
{
    auto* master = row().getMasterAdsr();
    ASSERT_NE(master, nullptr);
    auto* attack = hostParameter(ADSRModulator::attackIndex);
    auto* decay = hostParameter(ADSRModulator::decayIndex);
    attack->setValue(0.9f);
    attack->locked = true;
    // Both parameters are moved to 0.9 but just the attack is locked, so one reset shows both
    // outcomes.
    decay->setValue(0.9f);
    const int sliderCount = master->sliders.size();
    auto* firstStage = master->sliders[2];

    master->resetToDefaults();
    EXPECT_FLOAT_EQ(attack->getValue(), 0.9f);
    EXPECT_FLOAT_EQ(decay->getValue(), decay->getDefaultValue());
    // A reset changes values in place. The same count and the same pointer at position 2 show that
    // the sliders were not rebuilt or reordered.
    EXPECT_EQ(master->sliders.size(), sliderCount);
    EXPECT_EQ(master->sliders[2], firstStage) << "the list keeps its order";

    attack->locked = false;
    // With the lock gone the same reset reaches the attack, so it was the lock that held it
    // before.
    master->resetToDefaults();
    EXPECT_FLOAT_EQ(attack->getValue(), attack->getDefaultValue());
}

// With its trigger hidden the panel lies out display first: AMP, the four stages and DEPTH follow in one
// line, none under the envelope editor, and collapsing and expanding puts each back in its place.
TEST_F(MasterADSRModulatorTest, KnobsStandBesideTheEnvelopeEditorInOneLine)
{
    MasterADSRModulator master(row(), nullptr);
    // Collects the bounds from left to right: display, AMP, the four stages, DEPTH. sliders[0] is
    // taken as AMP, which the assertion below confirms.
    auto line = [&master]
    {
        std::vector<juce::Rectangle<int>> out{master.getDisplay().getBounds(),
                                              master.sliders[0]->getBounds()};
        for (int i = 0; i < 4; ++i)
            out.push_back(master.getStageSlider(i)->getBounds());
        out.push_back(master.getDepthSlider()->getBounds());
        return out;
    };
    ASSERT_EQ(master.sliders[0]->getParameter()->xmlKey, "AMP");
    const auto placed = line();
    EXPECT_EQ(placed[0].getX(), 5);
    for (size_t i = 1; i < placed.size(); ++i)
    {
        // Each piece begins exactly where the one before it ends, so a gap fails as well as an
        // overlap.
        EXPECT_EQ(placed[i].getX(), placed[i - 1].getRight()) << i;
        EXPECT_FALSE(placed[i].intersects(placed[0])) << i;
    }
    EXPECT_EQ(master.getWidth(), placed.back().getRight() + 5);

    // Collapsing moves the pieces; expanding has to give back the same seven rectangles, not
    // merely a valid line.
    master.setMinimised(true, false);
    master.setMinimised(false, false);
    EXPECT_EQ(line(), placed);
    EXPECT_EQ(master.getWidth(), placed.back().getRight() + 5);
}
