// The editor under a host's own scale, as a DAW's interface scaled for a large display shows a VST3 editor,
// alone and with a window that scales the panel too: cables, frames and knobs land where the display's own
// pointer takes them, and menus are drawn at the editor's scale.
#include "CableEditorFixture.h"
#include "E2ERowState.h"
#include "support/Gallery.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zezi::e2e
{
namespace
{
constexpr int designWidth = 1052, designHeight = 710;

class HostEditorHostScale : public PreparedEditorFixture
{
protected:
    // An instance with these effects in its first row (three by default), its editor opened, scaled by the
    // host and then given a window that scales the panel as well.
    void open(float hostScale, float panelScale,
              const juce::String& row = "<effect_0 type=\"tapeDelay\"/><effect_1 type=\"saturation\"/>"
                                        "<effect_2 type=\"basicFilter\"/>")
    {
        openPrepared(48000.0,
                     [&row](zezi::host::PluginHost& p)
                     {
                         const auto state = withRow(p.saveState(), row);
                         p.loadStateAndSettle(*state);
                     });
        ASSERT_NE(window->getEditor(), nullptr);
        auto& editor = *window->getEditor();
        editor.setScaleFactor(hostScale);
        // The plug-in asks for its scaled size; the host's window takes it.
        for (int waited = 0; waited < 3000; waited += 100)
        {
            MessagePump::runFor(100);
            if (auto* top = editor.getTopLevelComponent(); top != nullptr && top != &editor)
                top->setSize(editor.getWidth(), editor.getHeight());
            if (std::abs(editor.getHeight() - designHeight * hostScale) <= 1.0f)
                break;
        }
        ASSERT_NEAR(editor.getWidth(), designWidth * hostScale, 1.0);
        ASSERT_NEAR(editor.getHeight(), designHeight * hostScale, 1.0);
        if (panelScale != 1.0f)
            hostResize(editor, juce::roundToInt(designWidth * hostScale * panelScale),
                       juce::roundToInt(designHeight * hostScale * panelScale));
        host = hostScale;
        panel = panelScale;
        pointerScale = host * panel;
    }

    std::unique_ptr<juce::XmlElement> panelTree()
    {
        parkPointer();
        auto tree = settledTree();
        if (tree != nullptr)
        {
            // The host's scale is not the panel's; the panel's follows the window.
            EXPECT_NEAR(tree->getDoubleAttribute("scale"), panel, 2.0e-3);
            panel = (float)tree->getDoubleAttribute("scale", panel);
            pointerScale = host * panel;
        }
        return tree;
    }

    // The first row's effect types in order.
    std::vector<juce::String> savedEffects()
    {
        std::vector<juce::String> out;
        const auto state = plugin->saveState();
        const auto* row = state != nullptr ? state->getChildByName("effectRow_0") : nullptr;
        const auto* effects = row != nullptr ? row->getChildByName("effects") : nullptr;
        if (effects != nullptr)
            for (const auto* e : effects->getChildIterator())
                out.push_back(e->getStringAttribute("type"));
        return out;
    }

    float host = 1.0f, panel = 1.0f;
};

// The effect frame with this title.
const juce::XmlElement* effectFrame(const juce::XmlElement& tree, const juce::String& title)
{
    for (const auto* frame : findAll(tree, "EffectComponent"))
        if (frame->getBoolAttribute("visible") && findText(*frame, title) != nullptr)
            return frame;
    return nullptr;
}

// The pin of an effect's knob: the pin whose centre lies below the knob with this name inside the frame.
std::optional<juce::Point<float>> effectKnobPin(const juce::XmlElement& frame, const juce::String& knob)
{
    const auto* control = findNamed(frame, knob);
    if (control == nullptr)
        return std::nullopt;
    const auto area = boundsOf(*control);
    std::optional<juce::Point<float>> best;
    for (const auto* pin : findAll(frame, "PinComponent"))
    {
        const auto c = centreOf(*pin);
        if (pin->getBoolAttribute("visible") && c.x >= area.getX() && c.x <= area.getRight() &&
            c.y >= area.getY() && (!best || c.y < best->y))
            best = c;
    }
    return best;
}

TEST_F(HostEditorHostScale, CablesFramesAndKnobsLandUnderThePointerAtEveryHostScale)
{
    struct Case
    {
        float host, panel;
    };
    for (const auto [hostScale, panelScale] : {Case{1.0f, 1.0f}, Case{1.25f, 1.0f}, Case{1.5f, 1.0f},
                                               Case{2.0f, 1.0f}, Case{1.5f, 1.25f}, Case{1.25f, 0.75f}})
    {
        SCOPED_TRACE("host " + juce::String(juce::roundToInt(hostScale * 100)) + " %, panel " +
                     juce::String(juce::roundToInt(panelScale * 100)) + " %");
        open(hostScale, panelScale);
        auto tree = panelTree();
        ASSERT_NE(tree, nullptr);
        const auto* row = rowOf(*tree);
        ASSERT_NE(row, nullptr);
        const auto velocity = outputPin(*row, 1, "V");
        const auto cutoff = knobPin(*tree, "Cutoff");
        ASSERT_TRUE(velocity && cutoff);

        // The MIDI Input's V onto the filter's cutoff.
        drag(*velocity, *cutoff);
        EXPECT_EQ(savedCables(), std::multiset<juce::String>{"Cutoff from 1:1"});

        // Its MW (moved along by the spare output V got) onto the delay's feedback.
        tree = panelTree();
        ASSERT_NE(tree, nullptr);
        row = rowOf(*tree);
        ASSERT_NE(row, nullptr);
        const auto* delay = effectFrame(*tree, "Tape Delay");
        ASSERT_NE(delay, nullptr);
        const auto wheel = outputPin(*row, 1, "MW");
        const auto feedback = effectKnobPin(*delay, "FEEDBACK");
        ASSERT_TRUE(wheel && feedback);
        drag(*wheel, *feedback);
        EXPECT_EQ(savedCables(), (std::multiset<juce::String>{"Cutoff from 1:1", "Feedback from 1:3"}));
        if (hostScale == 1.5f && panelScale == 1.0f)
            writeGalleryImage("editor_host_scale_150_cables", captureWindow(window->nativeHandle()));

        // Taken off again: the cutoff's cable picked up two thirds of the way along and let go over empty
        // panel.
        drag(onCable(*velocity, *cutoff, 0.66f), {600.0f, 49.0f});
        // (V's spare output goes with its cable: MW is the third output again.)
        EXPECT_EQ(savedCables(), std::multiset<juce::String>{"Feedback from 1:2"});

        // The Tape Delay dragged by its title into the middle slot: it lands there.
        tree = panelTree();
        ASSERT_NE(tree, nullptr);
        const auto* first = effectFrame(*tree, "Tape Delay");
        const auto* third = effectFrame(*tree, "Basic Filter");
        ASSERT_TRUE(first != nullptr && effectFrame(*tree, "Saturation") != nullptr && third != nullptr);
        // Its right end a quarter of the way into the filter: past the Saturation's middle and short of the
        // filter's (a drag that went the host's scale too far would pass that and land in the third).
        const auto title = centreOf(*findText(*first, "Tape Delay"));
        const auto filter = boundsOf(*third);
        const float shift = (float)(filter.getX() - boundsOf(*first).getRight()) + filter.getWidth() * 0.25f;
        drag(title, title + juce::Point<float>(shift, 0.0f));
        EXPECT_EQ(savedEffects(), (std::vector<juce::String>{"saturation", "tapeDelay", "basicFilter"}));
        if (hostScale == 2.0f && panelScale == 1.0f)
        {
            parkPointer();
            MessagePump::runFor(300);
            writeGalleryImage("editor_host_scale_200_frame_moved", captureWindow(window->nativeHandle()));
        }

        // A knob drag moves that knob and no other.
        tree = panelTree();
        ASSERT_NE(tree, nullptr);
        const auto* res = findNamed(*tree, "Res");
        ASSERT_NE(res, nullptr);
        const auto before = plugin->saveState();
        const auto knob = centreOf(*res);
        drag(knob, knob + juce::Point<float>(0.0f, -30.0f));
        const auto after = plugin->saveState();
        ASSERT_TRUE(before != nullptr && after != nullptr);
        juce::StringArray changed;
        for (int i = 0; i < after->getNumAttributes(); ++i)
            if (after->getAttributeValue(i) != before->getStringAttribute(after->getAttributeName(i)))
                changed.add(after->getAttributeName(i));
        // The knob's value and its scaled copy.
        EXPECT_EQ(changed.joinIntoString(" "), "Res ResScaled");
        close();
    }
}

// Two frames of very different widths, each dragged by its title to the far end of the row as a musician
// does: it lands there, whatever its width and its neighbour's, and while dragged it is drawn over the other.
TEST_F(HostEditorHostScale, AFrameDraggedToAnEndOfTheRowLandsThereWhateverTheWidths)
{
    struct Case
    {
        const char *first, *second;
        // The first frame to the row's right end, else the second to its left end.
        bool firstToTheRight;
    };
    const std::map<juce::String, juce::String> titles{{"calvex", "Calvex Reverb"},
                                                      {"basicFilter", "Basic Filter"}};
    for (const float hostScale : {1.0f, 1.5f})
        for (const auto& c : {Case{"calvex", "basicFilter", true}, Case{"basicFilter", "calvex", true},
                              Case{"calvex", "basicFilter", false}, Case{"basicFilter", "calvex", false}})
        {
            const juce::String dragged = c.firstToTheRight ? c.first : c.second;
            SCOPED_TRACE("host " + juce::String(juce::roundToInt(hostScale * 100)) + " %, " + c.first +
                         " then " + c.second + ", " + dragged +
                         (c.firstToTheRight ? " to the right" : " to the left"));
            open(hostScale, 1.0f,
                 "<effect_0 type=\"" + juce::String(c.first) + "\"/><effect_1 type=\"" + c.second + "\"/>");
            auto tree = panelTree();
            ASSERT_NE(tree, nullptr);
            const auto* frame = effectFrame(*tree, titles.at(dragged));
            const auto* other = effectFrame(*tree, titles.at(c.firstToTheRight ? c.second : c.first));
            const auto rows = findAll(*tree, "EffectRow");
            ASSERT_TRUE(frame != nullptr && other != nullptr && rows.size() == 1u);
            const auto views = findAll(*rows[0], "ModulationViewport");
            ASSERT_EQ(views.size(), 1u);
            const auto view = boundsOf(*views[0]);
            ASSERT_TRUE(view.contains(boundsOf(*other)));
            const auto* title = findText(*frame, titles.at(dragged));
            ASSERT_NE(title, nullptr);

            const auto grip =
                onScreen(boundsOf(*title).toFloat().getCentre().withX((float)boundsOf(*title).getX() + 4.0f));
            const auto end =
                onScreen({c.firstToTheRight ? (float)view.getRight() - 6.0f : (float)view.getX() + 6.0f,
                          boundsOf(*title).toFloat().getCentreY()});
            // Held at the end, the dragged frame is the front-most of the row's frames (by their titles, the
            // labels that keep the toolkit's name).
            juce::StringArray frontToBack;
            int steps = 0;
            ASSERT_TRUE(dragInWindow(window->nativeHandle(), grip.x, grip.y, end.x, end.y,
                                     [&]
                                     {
                                         MessagePump::runFor(20);
                                         if (++steps <= 16)
                                             return;
                                         MessagePump::runFor(500);
                                         if (const auto held = juce::parseXML(treeFile.loadFileAsString()))
                                         {
                                             const auto frames = findAll(*held, "EffectComponent");
                                             for (auto f = frames.rbegin(); f != frames.rend(); ++f)
                                                 if (const auto* t = findNamed(**f, "Test"))
                                                     frontToBack.add(t->getStringAttribute("text"));
                                         }
                                     }));
            MessagePump::runFor(300);
            EXPECT_EQ(frontToBack[0], titles.at(dragged))
                << "drawn under " << frontToBack.joinIntoString(", ");
            const auto expected = std::vector<juce::String>{c.second, c.first};
            EXPECT_EQ(savedEffects(), expected) << "the drop did not land at the row's end";
            close();
        }
}

// The menus a right click opens on a row's label (FX, MOD) and on a frame's title, as a musician opens
// them at 200 %, the host's scale or the window's: each menu's window is drawn at the editor's scale, so
// that many times as large as at 100 %.
TEST_F(HostEditorHostScale, RightClickMenusAreDrawnAtTheEditorsScale)
{
    struct Target
    {
        const char* what;
        std::function<const juce::XmlElement*(const juce::XmlElement&)> find;
    };
    const Target targets[] = {{"the FX label",
                               [](const juce::XmlElement& t)
                               {
                                   return findText(t, "FX");
                               }},
                              {"the MOD label",
                               [](const juce::XmlElement& t)
                               {
                                   return findText(t, "MOD");
                               }},
                              {"an effect's title",
                               [](const juce::XmlElement& t)
                               {
                                   const auto* frame = effectFrame(t, "Tape Delay");
                                   return frame != nullptr ? findText(*frame, "Tape Delay") : nullptr;
                               }},
                              {"a modulator's title",
                               [](const juce::XmlElement& t) -> const juce::XmlElement*
                               {
                                   const auto* row = rowOf(t);
                                   const auto frames = row != nullptr
                                                           ? findAll(*row, "ModulationComponent")
                                                           : std::vector<const juce::XmlElement*>{};
                                   return frames.empty() ? nullptr
                                                         : findText(*frames[0], titleOf(*frames[0]));
                               }}};
    struct Case
    {
        float host, panel;
    };
    std::map<juce::String, juce::Point<int>> atFullSize;
    for (const auto [hostScale, panelScale] : {Case{1.0f, 1.0f}, Case{1.0f, 2.0f}, Case{2.0f, 1.0f}})
    {
        const juce::String scales = "host " + juce::String(juce::roundToInt(hostScale * 100)) +
                                    " %, window " + juce::String(juce::roundToInt(panelScale * 100)) + " %";
        open(hostScale, panelScale);
        for (const auto& target : targets)
        {
            SCOPED_TRACE(juce::String(target.what) + " at " + scales);
            const auto tree = panelTree();
            ASSERT_NE(tree, nullptr);
            const auto* control = target.find(*tree);
            ASSERT_NE(control, nullptr);
            const auto at = onScreen(centreOf(*control));
            ASSERT_TRUE(rightClickInWindow(window->nativeHandle(), at.x, at.y));
            std::optional<DesktopWindow> menu;
            for (int waited = 0; waited < 3000 && !(menu && menu->viewable); waited += 100)
            {
                MessagePump::runFor(100);
                menu = findDesktopWindow("menu");
            }
            ASSERT_TRUE(menu && menu->viewable) << "no menu opened";
            MessagePump::runFor(300);
            const auto size = menu->bounds.getBottomRight() - menu->bounds.getTopLeft();
            if (hostScale * panelScale == 1.0f)
                atFullSize[target.what] = size;
            else
            {
                const auto& reference = atFullSize[target.what];
                ASSERT_GT(reference.y, 0);
                EXPECT_NEAR((double)size.x / reference.x, hostScale * panelScale, 0.1)
                    << size.x << " px wide, " << reference.x << " at 100 %";
                EXPECT_NEAR((double)size.y / reference.y, hostScale * panelScale, 0.1)
                    << size.y << " px high, " << reference.y << " at 100 %";
            }
            if (hostScale == 2.0f)
                writeGalleryImage(
                    "menu_host_scale_200_" +
                        juce::String(target.what).retainCharacters("abcdefghijklmnopqrstuvwxyzFXMOD"),
                    captureWindow(menu->handle));
            ASSERT_TRUE(pressEscapeIn(menu->handle));
            for (int waited = 0; waited < 3000 && findDesktopWindow("menu"); waited += 100)
                MessagePump::runFor(100);
            ASSERT_FALSE(findDesktopWindow("menu")) << "the menu stayed open";
        }
        close();
    }
}
} // namespace
} // namespace zezi::e2e
