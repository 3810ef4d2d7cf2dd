// Two instances' editors in one host, as a DAW with two tracks has them, each in a window of its own:
// whichever closes, in whichever order they opened, and after one closed and opened again, the editor left
// open still redraws what the host changes and takes the musician's hover, drag, wheel, keys and clicks.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/ImageRegions.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace zezi::e2e
{
namespace
{
// One instance of the module (A or B) with its editor window, when open.
struct Track
{
    zezi::host::PluginHost plugin{PluginFixture::vst3Module()};
    std::unique_ptr<EditorWindow> window;
};

enum Who
{
    a,
    b
};

struct Step
{
    Who who;
    bool opens; // else it closes
};

struct Sequence
{
    const char* what;
    std::vector<Step> steps;
    Who left; // the one whose editor stays open
};

class HostEditorTwoEditors : public HostEditor
{
protected:
    void SetUp() override
    {
        HostEditor::SetUp();
        writeOption("EnableTooltips", "1");
    }

    void TearDown() override
    {
        writeOption("EnableTooltips", "0");
        HostEditor::TearDown();
    }

    // The centre of a named component of the tree.
    std::optional<juce::Point<int>> centreOf(const juce::String& name)
    {
        const auto tree = settledTree();
        const auto* found = tree != nullptr ? findNamed(*tree, name) : nullptr;
        if (found == nullptr)
            return std::nullopt;
        return boundsOf(*found).getCentre();
    }

    // Waits up to 3 s for the instance's parameter to leave its value.
    static float changed(zezi::host::PluginHost& plugin, const char* name, float from)
    {
        auto& parameter = plugin.parameter(name);
        for (int waited = 0; waited < 3000 && parameter.getValue() == from; waited += 100)
            MessagePump::runFor(100);
        return parameter.getValue();
    }

public:
    // The checks the table below runs on the editor left open.

    // What the host changes shows: a cutoff set by the host turns the knob on the screen.
    void redrawsTheHostsChange(Track& track)
    {
        const auto knob = centreOf("Cutoff");
        ASSERT_TRUE(knob);
        const auto area = juce::Rectangle<int>(50, 50).withCentre(*knob);
        const auto before = captureWindow(track.window->nativeHandle());
        ASSERT_TRUE(before.isValid());
        track.plugin.setParameter("Cutoff", track.plugin.parameter("Cutoff").getValue() > 0.5f ? 0.1f : 0.9f);
        int differing = 0;
        for (int waited = 0; waited < 3000 && differing < 50; waited += 200)
        {
            MessagePump::runFor(200);
            differing = differingPixels(before, captureWindow(track.window->nativeHandle()), 4, area);
        }
        EXPECT_GE(differing, 50) << "the cutoff knob stayed as it was";
    }

    // A pointer resting on a knob raises its tip. Tips show in the active application only: a click on
    // the background between the Osc 1 and Mix panels makes it so, as a musician's first click does.
    void showsATooltip(Track& track)
    {
        const auto knob = centreOf("Osc1Tune");
        ASSERT_TRUE(knob);
        ASSERT_TRUE(clickInWindow(track.window->nativeHandle(), 497, 140));
        MessagePump::runFor(300);
        bool shown = false;
        for (int tries = 0; tries < 3 && !shown; ++tries)
        {
            ASSERT_TRUE(moveInWindow(track.window->nativeHandle(), knob->x, knob->y));
            for (int waited = 0; waited < 3000 && !shown; waited += 100)
            {
                MessagePump::runFor(100);
                const auto tree = juce::parseXML(treeFile.loadFileAsString());
                const auto tips = tree != nullptr ? findAll(*tree, "QMTooltipWindow")
                                                  : std::vector<const juce::XmlElement*>{};
                shown = tips.size() == 1 && tips[0]->getBoolAttribute("visible") &&
                        tips[0]->getIntAttribute("width") > 0;
            }
        }
        parkPointer();
        MessagePump::runFor(500);
        EXPECT_TRUE(shown) << "no tooltip showed";
    }

    // A drag up turns a knob up.
    void takesADrag(Track& track)
    {
        const auto knob = centreOf("Osc1Ctrl1");
        ASSERT_TRUE(knob);
        const float before = track.plugin.parameter("Osc 1 Ctrl 1").getValue();
        ASSERT_TRUE(dragInWindow(track.window->nativeHandle(), knob->x, knob->y - 10, knob->x, knob->y - 70,
                                 [] { MessagePump::runFor(20); }));
        parkPointer();
        EXPECT_GT(changed(track.plugin, "Osc 1 Ctrl 1", before), before + 0.05f) << "the drag did nothing";
    }

    // The wheel turned away over a knob turns it up.
    void takesTheWheel(Track& track)
    {
        const auto knob = centreOf("Osc1Ctrl2");
        ASSERT_TRUE(knob);
        const float before = track.plugin.parameter("Osc 1 Ctrl 2").getValue();
        ASSERT_TRUE(wheelInWindow(track.window->nativeHandle(), knob->x, knob->y - 10, 4));
        parkPointer();
        EXPECT_GT(changed(track.plugin, "Osc 1 Ctrl 2", before), before) << "the wheel did nothing";
    }

    // A value typed into a knob's value editor sets the knob.
    void takesTheKeys(Track& track)
    {
        const auto label = centreOf("Sub1Tune label");
        ASSERT_TRUE(label);
        const float before = track.plugin.parameter("Sub 1 Tune").getValue();
        bool open = false;
        for (int tries = 0; tries < 3 && !open; ++tries)
        {
            ASSERT_TRUE(doubleClickInWindow(track.window->nativeHandle(), label->x, label->y));
            for (int waited = 0; waited < 2000 && !open; waited += 100)
            {
                MessagePump::runFor(100);
                const auto tree = juce::parseXML(treeFile.loadFileAsString());
                open = tree != nullptr && !findAll(*tree, "juce::TextEditor").empty();
            }
        }
        ASSERT_TRUE(open) << "no value editor opened";
        ASSERT_TRUE(typeLine("7"));
        parkPointer();
        EXPECT_GT(changed(track.plugin, "Sub 1 Tune", before), before) << "the typed value was lost";
    }

    // The preset bar's options button opens its popup.
    void opensAPopup(Track& track)
    {
        EXPECT_TRUE(openOptionsPopup(*track.window)) << "no options popup opened";
        closePopupByTheLogo(*track.window);
    }
};

TEST_F(HostEditorTwoEditors, TheEditorLeftOpenKeepsWorking)
{
    const Sequence sequences[] = {
        {"A's editor opens first and closes", {{a, true}, {b, true}, {a, false}}, b},
        {"A's editor opens first, B's closes", {{a, true}, {b, true}, {b, false}}, a},
        {"B's editor opens first and closes", {{b, true}, {a, true}, {b, false}}, a},
        {"A's editor closes and opens again, then B's closes",
         {{a, true}, {b, true}, {a, false}, {a, true}, {b, false}},
         a},
        {"A's editor closes, opens again and closes again",
         {{a, true}, {b, true}, {a, false}, {a, true}, {a, false}},
         b},
    };
    using Check = void (HostEditorTwoEditors::*)(Track&);
    const std::pair<const char*, Check> checks[] = {
        {"redraw", &HostEditorTwoEditors::redrawsTheHostsChange},
        {"tooltip", &HostEditorTwoEditors::showsATooltip},
        {"drag", &HostEditorTwoEditors::takesADrag},
        {"wheel", &HostEditorTwoEditors::takesTheWheel},
        {"keys", &HostEditorTwoEditors::takesTheKeys},
        {"popup", &HostEditorTwoEditors::opensAPopup},
    };
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE(sequence.what);
        std::array<Track, 2> tracks;
        for (const auto& step : sequence.steps)
        {
            auto& track = tracks[(size_t)step.who];
            if (step.opens)
            {
                track.window = std::make_unique<EditorWindow>(track.plugin.instance());
                ASSERT_NE(track.window->getEditor(), nullptr);
                ASSERT_NE(settledTree(), nullptr);
            }
            else
                track.window.reset();
            MessagePump::runFor(500);
        }
        auto& left = tracks[(size_t)sequence.left];
        ASSERT_NE(left.window, nullptr);
        for (const auto& [what, check] : checks)
        {
            SCOPED_TRACE(what);
            (this->*check)(left);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}
} // namespace
} // namespace zezi::e2e
