// The modulation row as a musician meets it in a DAW: the editor opens on an instance the host has already
// prepared, cables are patched, hovered, pulled off and moved with the display's own mouse, the row comes
// back exactly as new after Reset to Defaults and after a state restore, and the envelope display draws
// its curve through its points at every rate and quality.
#include "CableEditorFixture.h"
#include "DesktopWindows.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace zezi::e2e
{
namespace
{
// The MIDI Input's frame colour (the row's second frame) and the Master ADSR's (its third).
const juce::Colour midiInputColour(0xffe32f34);
const juce::Colour masterAdsrColour(0xff11a3f7);
// The dark skin's inactive grey, which the rows' scroll bar thumbs take.
const juce::Colour scrollThumb(0xff858585);

class HostEditorPrepared : public PreparedEditorFixture
{
protected:
    void open(double sampleRate = 48000.0, int width = 1052, int height = 710)
    {
        openPrepared(sampleRate, [](auto&) {});
        ASSERT_NE(window->getEditor(), nullptr);
        if (width != window->getEditor()->getWidth() || height != window->getEditor()->getHeight())
            hostResize(*window->getEditor(), width, height);
        scale = height / 710.0;
        pointerScale = scale;
    }

    double scale = 1.0;
};

int visibleCables(const juce::XmlElement& tree)
{
    int n = 0;
    for (const auto* cable : findAll(tree, "ConnectorComponent"))
        n += cable->getBoolAttribute("visible") ? 1 : 0;
    return n;
}

TEST_F(HostEditorPrepared, CablesArePatchedHoveredPulledOffAndMovedWithTheMouse)
{
    for (const int height : {710, 1420})
    {
        SCOPED_TRACE(juce::String(height * 100 / 710) + " %");
        open(48000.0, 1052 * height / 710, height);
        auto tree = treeOfWidth(1052);
        ASSERT_NE(tree, nullptr);
        ASSERT_NEAR(tree->getDoubleAttribute("scale"), scale, 1.0e-3);
        const auto* row = rowOf(*tree);
        ASSERT_NE(row, nullptr);
        const auto source = outputPin(*row, 1);
        const auto cutoff = knobPin(*tree, "Cutoff");
        const auto res = knobPin(*tree, "Res");
        ASSERT_TRUE(source && cutoff && res);

        // Patched from the MIDI Input's first output to the cutoff's pin.
        drag(*source, *cutoff);
        EXPECT_EQ(savedCables(), std::multiset<juce::String>{"Cutoff from 1:0"});
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(visibleCables(*tree), 1);

        // Hovering its middle lights the whole cable in its frame's colour (it is drawn faint otherwise).
        const auto middle = onCable(*source, *cutoff, 0.5f);
        const auto around = juce::Rectangle<int>(16, 16).withCentre(onScreen(middle));
        parkPointer();
        MessagePump::runFor(300);
        const auto faint = captureWindow(window->nativeHandle());
        const auto m = onScreen(middle);
        ASSERT_TRUE(moveInWindow(window->nativeHandle(), m.x, m.y));
        // Lit within a few frames; a slow (instrumented) build may take longer to draw it.
        juce::Image lit;
        for (int waited = 0; waited < 3000; waited += 100)
        {
            MessagePump::runFor(100);
            lit = captureWindow(window->nativeHandle());
            if (waited >= 200 && lit.isValid() && probes::count(lit, around, midiInputColour, 40) > 2)
                break;
        }
        ASSERT_TRUE(faint.isValid() && lit.isValid());
        writeGalleryImage("editor_cable_hovered_" + juce::String(height), lit);
        EXPECT_EQ(probes::count(faint, around, midiInputColour, 40), 0);
        EXPECT_GT(probes::count(lit, around, midiInputColour, 40), 2);

        // Pulled off from two thirds of the way, near the target, and let go over empty space: gone.
        drag(onCable(*source, *cutoff, 0.66f), {600.0f, 49.0f});
        EXPECT_TRUE(savedCables().empty());
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(visibleCables(*tree), 0);

        // Patched again, then picked up 4 px beside the stroke and dropped on the resonance's pin: moved.
        drag(*source, *cutoff);
        ASSERT_EQ(savedCables(), std::multiset<juce::String>{"Cutoff from 1:0"});
        drag(onCable(*source, *cutoff, 0.7f) + juce::Point<float>(4.0f, 0.0f), *res);
        EXPECT_EQ(savedCables(), std::multiset<juce::String>{"Res from 1:0"});
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(visibleCables(*tree), 1);
        parkPointer();
        MessagePump::runFor(200);
        writeGalleryImage("editor_cable_moved_" + juce::String(height),
                          captureWindow(window->nativeHandle()));

        // Scrolled to the row's end, the MIDI Input's outputs leave the view and their cable goes with them,
        // instead of running off the window; the strip stays, and the scroll bar shows in the scheme's grey.
        const auto scrolled = scrollModulationRowToEnd(*window, scale);
        ASSERT_NE(scrolled, nullptr);
        EXPECT_EQ(visibleCables(*scrolled), 0);
        const auto* strip = findNamed(*rowOf(*scrolled), "QMSideControls");
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(boundsOf(*strip).getX(), 16);
        const auto image = captureWindow(window->nativeHandle());
        writeGalleryImage("editor_row_scrolled_" + juce::String(height), image);
        for (const auto* bar : findAll(*rowOf(*scrolled), "juce::ScrollBar"))
        {
            const auto b = boundsOf(*bar);
            if (!bar->getBoolAttribute("visible") || b.getWidth() <= b.getHeight())
                continue;
            const juce::Rectangle<int> onWindow(onScreen(b.getPosition().toFloat()),
                                                onScreen(b.getBottomRight().toFloat()));
            EXPECT_GT(probes::count(image, onWindow, scrollThumb, 24), 20 * (int)scale) << "the thumb";
        }
        close();
    }
}

// The row as a list of what it shows: every shown component's class path, name, bounds and text, sorted
// (the stacking order of components that do not overlap is no concern of the user's, nor is where a hidden
// component would be).
std::vector<juce::String> rowPicture(const juce::XmlElement& row)
{
    std::vector<juce::String> out;
    std::function<void(const juce::XmlElement&, const juce::String&)> walk =
        [&](const juce::XmlElement& e, const juce::String& path)
    {
        if (!e.getBoolAttribute("visible"))
            return;
        const auto here = path + "/" + e.getStringAttribute("class");
        out.push_back(here + " " + e.getStringAttribute("name") + " " + boundsOf(e).toString() + " '" +
                      e.getStringAttribute("text") + "'");
        for (const auto* child : e.getChildIterator())
            walk(*child, here);
    };
    walk(row, {});
    std::sort(out.begin(), out.end());
    return out;
}

void expectSamePicture(const std::vector<juce::String>& expected, const std::vector<juce::String>& got)
{
    std::vector<juce::String> missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                        std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << missing.size() << " missing, first: " << (missing.empty() ? juce::String() : missing[0]) << "\n"
        << extra.size() << " extra, first: " << (extra.empty() ? juce::String() : extra[0]);
}

// The frames' titles in row order.
std::vector<juce::String> titles(const juce::XmlElement& row)
{
    std::vector<juce::String> out;
    for (const auto* frame : findAll(row, "ModulationComponent"))
        out.push_back(titleOf(*frame));
    return out;
}

TEST_F(HostEditorPrepared, ResetAndRestoreLeaveTheRowAsANewInstanceShowsIt)
{
    open();
    const auto fresh = settledTree();
    ASSERT_NE(fresh, nullptr);
    const auto* freshRow = rowOf(*fresh);
    ASSERT_NE(freshRow, nullptr);
    const auto expected = rowPicture(*freshRow);
    const auto freshState = plugin->saveState();
    ASSERT_NE(freshState, nullptr);

    // Something to undo: two more frames (the add button scrolls the row) and a cable.
    auto edit = [this]
    {
        for (int i = 0; i < 2; ++i)
        {
            // The add button lies beyond the window's edge until the row is paged to its end.
            const auto t = scrollModulationRowToEnd(*window);
            ASSERT_NE(t, nullptr);
            const auto* add = findNamed(*rowOf(*t), "AddButton");
            ASSERT_NE(add, nullptr);
            const auto at = onScreen(centreOf(*add));
            ASSERT_TRUE(clickInWindow(window->nativeHandle(), at.x, at.y));
            MessagePump::runFor(300);
        }
        const auto t = settledTree();
        ASSERT_NE(t, nullptr);
        const auto source = outputPin(*rowOf(*t), 1);
        const auto target = knobPin(*t, "Cutoff");
        ASSERT_TRUE(source && target);
        drag(*source, *target);
        parkPointer();
        const auto edited = settledTree();
        ASSERT_NE(edited, nullptr);
        ASSERT_EQ(findAll(*rowOf(*edited), "ModulationComponent").size(), 6u);
    };

    // The name in the middle of the preset bar opens the menu; its sixth item resets.
    auto resetFromMenu = [this]
    {
        const auto t = settledTree();
        ASSERT_NE(t, nullptr);
        const auto bar = findAll(*t, "QMPresetMenu");
        ASSERT_EQ(bar.size(), 1u);
        const auto at = onScreen(centreOf(*bar[0]));
        ASSERT_TRUE(clickInWindow(window->nativeHandle(), at.x, at.y));
        std::optional<DesktopWindow> menu;
        for (int waited = 0; waited < 3000 && !(menu && menu->viewable); waited += 100)
        {
            MessagePump::runFor(100);
            menu = findDesktopWindow("menu");
        }
        ASSERT_TRUE(menu && menu->viewable);
        ASSERT_TRUE(pressKeysIn(menu->handle, {"Down", "Down", "Down", "Down", "Down", "Down", "Return"}));
        MessagePump::runFor(500);
    };
    struct Step
    {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"Reset to Defaults from the preset name's menu", resetFromMenu},
        {"Reset to Defaults a second time", resetFromMenu},
        {"a state restore from the host",
         [&]
         {
             plugin->loadStateAndSettle(*freshState, 2000);
         }},
    };
    int n = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        edit();
        step.run();
        parkPointer();
        const auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        const auto* row = rowOf(*tree);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(titles(*row), titles(*freshRow));
        expectSamePicture(expected, rowPicture(*row));
        EXPECT_TRUE(savedCables().empty());
        writeGalleryImage("editor_row_after_" + juce::String(++n), captureWindow(window->nativeHandle()));
    }
}

// Connected runs of pixels near a colour inside an area, each as its pixel count and centre.
struct Blob
{
    int pixels = 0;
    juce::Point<float> centre;
};

std::vector<Blob> blobsOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection(image.getBounds());
    std::vector<int> seen((size_t)(area.getWidth() * area.getHeight()), 0);
    auto near = [&](int x, int y)
    {
        return probes::count(image, {x, y, 1, 1}, colour, 40) == 1;
    };
    std::vector<Blob> out;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto index = [&](int px, int py)
            {
                return (size_t)((py - area.getY()) * area.getWidth() + (px - area.getX()));
            };
            if (seen[index(x, y)] || !near(x, y))
                continue;
            Blob blob;
            juce::Point<float> sum;
            std::vector<juce::Point<int>> stack{{x, y}};
            seen[index(x, y)] = 1;
            while (!stack.empty())
            {
                const auto p = stack.back();
                stack.pop_back();
                ++blob.pixels;
                sum += p.toFloat();
                for (const auto d : {juce::Point<int>(1, 0), {-1, 0}, {0, 1}, {0, -1}})
                {
                    const auto q = p + d;
                    if (area.contains(q) && !seen[index(q.x, q.y)] && near(q.x, q.y))
                    {
                        seen[index(q.x, q.y)] = 1;
                        stack.push_back(q);
                    }
                }
            }
            blob.centre = sum / (float)blob.pixels;
            out.push_back(blob);
        }
    return out;
}

TEST_F(HostEditorPrepared, TheEnvelopeDisplayDrawsThroughItsPointsAtEveryRateAndQuality)
{
    struct Case
    {
        double rate;
        const char* oversampling; // the online quality's text
    };
    const Case cases[] = {{44100.0, "1x"}, {48000.0, "1x"}, {96000.0, "1x"},
                          {44100.0, "8x"}, {48000.0, "8x"}, {96000.0, "8x"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.rate) + " Hz, " + c.oversampling);
        plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
        auto state = plugin->saveState();
        ASSERT_NE(state, nullptr);
        state->setAttribute("OnlineQuality", c.oversampling);
        plugin->loadStateAndSettle(*state);
        session = std::make_unique<zezi::host::RenderSession>(plugin->instance(), c.rate, 512, false);
        session->renderBlocks(4);
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_NE(window->getEditor(), nullptr);
        const auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        const auto displays = findAll(*tree, "QMADSRComponent");
        ASSERT_EQ(displays.size(), 1u) << "the Master ADSR's";
        const auto area = boundsOf(*displays[0]);
        MessagePump::runFor(200);
        const auto image = captureWindow(window->nativeHandle());
        ASSERT_TRUE(image.isValid());

        // The attack, decay and release points are the three largest dots in the frame's colour; the white
        // curve passes right beside each (the dots cover the points themselves).
        auto dots = blobsOf(image, area, masterAdsrColour);
        std::sort(dots.begin(), dots.end(), [](const Blob& a, const Blob& b) { return a.pixels > b.pixels; });
        ASSERT_GE(dots.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            const auto around = juce::Rectangle<int>(16, 16).withCentre(dots[i].centre.roundToInt());
            EXPECT_GT(probes::count(image, around, juce::Colours::white, 60), 3)
                << "dot at " << dots[i].centre.toString();
        }
        close();
    }
}
} // namespace
} // namespace zezi::e2e
