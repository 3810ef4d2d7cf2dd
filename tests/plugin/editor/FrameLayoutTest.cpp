// Every modulator and effect frame as a musician meets it: collapsed and expanded, in both skins, at 100 %
// and 200 %. No two controls share pixels, none lies on the title, no two texts run into each other, and no
// text is squeezed, cut short or clipped, whatever value a knob shows and also while its value is being
// typed.
#include "effects/Effect.h"
#include "gui/EffectMeter.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectRow.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/FrameInspection.h"
#include "support/Gallery.h"
#include "support/TextProbe.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Both frame tests count their types from 1 up to and including these numbers, so a type numbered
// higher is not covered until its number here grows.
constexpr int modulatorTypes = 24;
constexpr int effectTypes = 44;
// The least space between two texts side by side that still reads as two: a space of the smallest font.
constexpr float textGap = 3.0f;

// One way to show a frame. The tables below fill it by position, so the order of the fields
// matters: {true, false, false, 2.0f} is collapsed, tall row, light, 200 %.
struct Look
{
    bool minimised;
    bool compactRow; // effects only: the whole row collapsed to its short height
    bool dark;
    // Used for drawing and naming only; the frame's own bounds stay the same at every scale.
    float scale;
};

// Labels a failure with its look: {true, true, false, 1.0f} reads "collapsed in a short row,
// light, 100 %".
juce::String nameOf(const Look& l)
{
    return juce::String(l.minimised ? "collapsed" : "expanded") + (l.compactRow ? " in a short row" : "") +
           (l.dark ? ", dark" : ", light") + ", " + juce::String(juce::roundToInt(l.scale * 100)) + " %";
}

// Pictures at 100 % keep the plain name.
juce::String scaleSuffix(const Look& l)
{
    // The exact comparison holds because the looks are written with the literals 1.0f and 2.0f;
    // the latter gives "_200".
    return l.scale == 1.0f ? juce::String() : "_" + juce::String(juce::roundToInt(l.scale * 100));
}

class FrameLayout : public ::testing::Test
{
protected:
    // One processor serves the whole suite, so whatever a test changes is still there for the
    // next. Both tests end by going back to the dark skin and emptying what they filled.
    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(48000.0, 256);
    }
    static void TearDownTestSuite() { processor.reset(); }

    static ModulationManager& modulators() { return *processor->modulationManager; }
    static EffectRow& effects() { return *processor->effectRow; }

    static void useSkin(bool dark)
    {
        // The scheme changes first, and both the modulators and the effects are then told to
        // update, so a frame of either kind can be drawn next.
        processor->colourScheme.setDarkMode(dark);
        modulators().updateColours();
        effects().updateColours();
    }

    // Controls that share pixels, and controls that lie on the frame's title.
    template <class Controls>
    static juce::StringArray placementProblems(juce::Component& frame, const Controls& controls,
                                               const juce::Label& title)
    {
        // The callers leave the title and its click area out of the controls. Either one would
        // meet the title's bounds below and be reported in every look. Edges that only touch do
        // not intersect: a control ending at y 20 above a title starting at y 20 passes.
        auto problems = probes::overlaps(controls, frame.getLocalBounds());
        const auto titleBounds = probes::place(frame, title).bounds;
        for (const auto& c : controls)
            if (c.bounds.intersects(titleBounds))
                problems.add(probes::describe(*c.component) + " " + c.bounds.toString() +
                             " lies on the title " + titleBounds.toString());
        return problems;
    }

    // What the frame's text drawing cut, at the look's scale; the picture goes to the gallery. A collapsed
    // frame is narrower than most names: its title may end in dots (the full name is its tooltip).
    static juce::StringArray cutTexts(juce::Component& frame, const juce::Label& title, const Look& look,
                                      const juce::String& picture)
    {
        juce::Image image;
        const auto cuts = probes::findCutText(frame, look.scale, &image);
        // An empty picture name inspects the frame without writing an image.
        if (picture.isNotEmpty())
            writeGalleryImage(picture, image);
        juce::StringArray found;
        const auto titleArea = probes::place(frame, title).bounds.toFloat();
        for (const auto& cut : cuts)
        {
            // The centre decides: a cut text that merely reaches into a collapsed title is still
            // reported, and in an expanded frame the title must show whole like any other text.
            if (look.minimised && titleArea.contains(cut.area.getCentre()))
                continue;
            // This only finds a name for the message. A centre where no component is hit gives
            // null, and the message then speaks of the frame.
            const auto centre = cut.area.getCentre().toInt();
            auto* at = frame.getComponentAt(centre);
            found.add(juce::String(probes::kindName(cut.kind)) + " text at " + cut.area.toString() + " in " +
                      (at != nullptr ? probes::describe(*at) : juce::String("the frame")));
        }
        // These two searches take no scale, so running them at 200 % as well would only repeat the
        // result.
        if (look.scale == 1.0f)
        {
            found.addArray(probes::findBrokenWords(frame));
            found.addArray(probes::findTextsRunTogether(frame, textGap));
        }
        // Several cuts in one place can give the same line; texts that differ in case are kept
        // apart.
        found.removeDuplicates(false);
        return found;
    }

    // Every value each knob can show, and the same text while it is typed into, fits.
    static juce::StringArray cutValueTexts(const std::vector<ModulationSlider*>& sliders)
    {
        // Steps each knob through 21 evenly spaced normalised values from 0 to 1 (step 3 sets
        // 0.15) and looks for cut text twice at each: as shown, and with the text editor open.
        juce::StringArray found;
        for (auto* slider : sliders)
        {
            auto* parameter = slider->getParameter();
            if (parameter == nullptr || !slider->isVisible() || !slider->valueLabel.isVisible())
                continue;
            // The processor outlives the test, so the knob's value is put back after the sweep.
            const float before = parameter->getValue();
            for (int step = 0; step <= 20; ++step)
            {
                parameter->setValue((float)step / 20.0f);
                // Refreshed before the text is read, so that a message quotes the value being
                // tried.
                slider->refreshValueText();
                const auto text = slider->valueLabel.getText();
                if (!probes::findCutText(*slider, 1.0f).empty())
                    found.add(slider->nameLabel.getText() + " shows \"" + text + "\" cut");
                slider->valueLabel.showEditor();
                if (!probes::findCutText(*slider, 1.0f).empty())
                    found.add(slider->nameLabel.getText() + " cuts \"" + text + "\" while it is typed");
                // Passing true throws the editor's contents away, so closing it does not count as
                // an entry that could change the parameter in the middle of the sweep.
                slider->valueLabel.hideEditor(true);
            }
            parameter->setValue(before);
            slider->refreshValueText();
        }
        found.removeDuplicates(false);
        return found;
    }

    // Set only between the suite's set-up and tear-down; the accessors above dereference it
    // without a check.
    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};

// The click area a title bar lays over its title.
const juce::Component* coverOf(const juce::Label& title)
{
    // The title must already have a parent and be laid out. Only an image button with exactly the
    // title's bounds counts as the cover; one that is a pixel off stays among the controls and is
    // reported as lying on the title.
    for (auto* sibling : title.getParentComponent()->getChildren())
        if (sibling != &title && dynamic_cast<juce::ImageButton*>(sibling) != nullptr &&
            sibling->getBounds() == title.getBounds())
            return sibling;
    return nullptr;
}

// Every mix of size, skin and scale, 2 x 2 x 2 = 8; the short row does not concern modulators.
const Look looks[] = {
    {false, false, true, 1.0f},  {true, false, true, 1.0f},  {false, false, false, 1.0f},
    {true, false, false, 1.0f},  {false, false, true, 2.0f}, {true, false, true, 2.0f},
    {false, false, false, 2.0f}, {true, false, false, 2.0f},
};

TEST_F(FrameLayout, EveryModulatorFrameShowsItsControlsApartAndItsTextsWhole)
{
    modulators().setBounds(0, 0, 4000, 400);
    for (int type = 1; type <= modulatorTypes; ++type)
    {
        // No audio block runs in this test, so it makes these calls itself, in this order, before
        // the next modulator goes in.
        modulators().resetModulators();
        modulators().beginBlock();
        modulators().collectRetiredSources();
        modulators().addModulator(type);
        // After the reset, the modulator just added has the last frame.
        auto* frame = modulators().getFrame(modulators().getNumFrames() - 1);
        ASSERT_NE(frame, nullptr);
        auto& controller = *frame->getController();
        auto& modulator = *frame->getModulator();
        SCOPED_TRACE(modulator.getName());

        for (const auto& look : looks)
        {
            SCOPED_TRACE(nameOf(look));
            useSkin(look.dark);
            frame->setMinimised(look.minimised);
            auto& title = controller.getTitleLabel();
            // Gathered only after the skin and size are set, because collapsing changes which
            // controls show and where.
            const auto controls = probes::shownChildren(*frame, {frame, &controller, &modulator},
                                                        {&title, &controller.getCoverButton()});
            auto problems = placementProblems(*frame, controls, title);
            problems.addArray(cutTexts(*frame, title, look,
                                       "frame_modulator_" + modulator.getId() + "_" +
                                           (look.minimised ? "collapsed_" : "expanded_") +
                                           (look.dark ? "dark" : "light") + scaleSuffix(look)));
            // One look is enough for the costly sweep: it inspects each knob 42 times and always
            // at 100 %.
            if (!look.minimised && look.dark && look.scale == 1.0f)
            {
                std::vector<ModulationSlider*> sliders(modulator.sliders.begin(), modulator.sliders.end());
                problems.addArray(cutValueTexts(sliders));
            }
            // Not fatal, so one bad frame does not hide the problems of the looks and types after
            // it.
            EXPECT_TRUE(problems.isEmpty()) << problems.joinIntoString("\n");
        }
        // The last look leaves the frame collapsed.
        frame->setMinimised(false);
    }
    useSkin(true);
    modulators().resetModulators();
    modulators().beginBlock();
    modulators().collectRetiredSources();
}

TEST_F(FrameLayout, EveryEffectFrameShowsItsControlsApartAndItsTextsWhole)
{
    effects().setBounds(0, 0, 4000, 154);
    // The eight looks of the modulators plus three in the short row, which between them cover both
    // frame sizes, both skins and both scales.
    const Look effectLooks[] = {
        {false, false, true, 1.0f}, {true, false, true, 1.0f},   {false, true, true, 1.0f},
        {true, true, false, 1.0f},  {false, false, false, 1.0f}, {true, false, false, 1.0f},
        {false, false, true, 2.0f}, {true, false, true, 2.0f},   {false, false, false, 2.0f},
        {true, false, false, 2.0f}, {false, true, false, 2.0f},
    };
    for (int type = 1; type <= effectTypes; ++type)
    {
        effects().clearRow();
        // As with the modulators, no audio block does this work here, so the cleared row gets four
        // rounds of it before the next effect is added.
        for (int i = 0; i < 4; ++i)
        {
            effects().updateProcessingList();
            effects().collectRetired();
        }
        effects().addEffectOfType(type);
        auto* frame = effects().getFrame(effects().getNumFrames() - 1);
        ASSERT_NE(frame, nullptr);
        auto& controller = frame->getController();
        for (const auto& look : effectLooks)
        {
            auto& effect = *frame->getEffect();
            SCOPED_TRACE(effect.getDisplayName());
            SCOPED_TRACE(nameOf(look));
            useSkin(look.dark);
            // The row's height and the frame's width are separate switches: an expanded frame can
            // stand in a short row.
            effects().setMinimised(look.compactRow);
            frame->setMinimised(look.minimised);
            auto& title = controller.getTitleLabel();
            // The cover is looked up anew in each look, since it is recognised by bounds that
            // change with the frame's size.
            const auto controls =
                probes::shownChildren(*frame, {frame, &controller, &effect}, {&title, coverOf(title)});
            auto problems = placementProblems(*frame, controls, title);
            problems.addArray(cutTexts(*frame, title, look,
                                       "frame_effect_" + effect.getId() + "_" +
                                           (look.compactRow ? "short_" : "") +
                                           (look.minimised ? "collapsed_" : "expanded_") +
                                           (look.dark ? "dark" : "light") + scaleSuffix(look)));
            if (!look.minimised && !look.compactRow && look.dark && look.scale == 1.0f)
                problems.addArray(cutValueTexts(effect.getSliders()));
            EXPECT_TRUE(problems.isEmpty()) << problems.joinIntoString("\n");
        }
        // The last look leaves the row short, which would carry over to the next type.
        effects().setMinimised(false);
        frame->setMinimised(false);
    }
    useSkin(true);
    effects().clearRow();
}
} // namespace
