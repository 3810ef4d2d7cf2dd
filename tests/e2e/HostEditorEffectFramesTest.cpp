// The DUZOR row's frames moved with the display's own mouse, as a musician rearranges the chain in a DAW: a
// frame dragged by its title to another slot keeps its switch, values, locks, cables and size, and the
// sound follows what the frame shows.
#include "E2ERowState.h"
#include "E2ESignal.h"
#include "HostEditorFixture.h"
#include "RenderSession.h"
#include "support/Gallery.h"

#include <algorithm>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;

// The row's frames and the parts of them a test clicks, in the panel's coordinates.
struct FrameParts
{
    juce::Rectangle<int> frame, title, power;
};

std::vector<FrameParts> framesOf(const juce::XmlElement& tree)
{
    std::vector<FrameParts> out;
    for (const auto* frame : findAll(tree, "EffectComponent"))
    {
        FrameParts parts{boundsOf(*frame), {}, {}};
        // The controller's title label keeps the toolkit's name for it.
        if (const auto* title = findNamed(*frame, "Test"))
            parts.title = boundsOf(*title);
        if (const auto* power = findNamed(*frame, "PowerButton"))
            parts.power = boundsOf(*power);
        out.push_back(parts);
    }
    // Left to right, as the row shows them (the child order is the order they were added in).
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.frame.getX() < b.frame.getX(); });
    return out;
}

class HostEditorEffectFrames : public HostEditor
{
protected:
    void TearDown() override
    {
        close();
        HostEditor::TearDown();
    }

    void close()
    {
        window.reset();
        session.reset();
        plugin.reset();
    }

    // A prepared instance holding the state, and its editor in a host window.
    void open(const std::function<void(juce::XmlElement&)>& edit)
    {
        plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
        session = std::make_unique<zezi::host::RenderSession>(plugin->instance(), rate, 512, false);
        session->renderBlocks(4);
        auto state = plugin->saveState();
        ASSERT_NE(state, nullptr);
        edit(*state);
        plugin->loadStateAndSettle(*state);
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_NE(window->getEditor(), nullptr);
    }

    // The level of a held note through the row as it stands, once the row's fades are over.
    double noteLevel()
    {
        session->renderBlocks(20);
        const auto start = session->getSamplePosition();
        session->schedule(juce::MidiMessage::noteOn(1, 57, (juce::uint8)110), start);
        session->schedule(juce::MidiMessage::noteOff(1, 57), start + (juce::int64)(0.6 * rate));
        const auto audio = session->renderSamples((juce::int64)(0.8 * rate));
        EXPECT_TRUE(PluginFixture::allFinite(audio));
        return signal::rms(signal::slice(audio, 0, rate, 0.3, 0.55));
    }

    void drag(juce::Point<int> from, juce::Point<int> to)
    {
        ASSERT_TRUE(dragInWindow(window->nativeHandle(), from.x, from.y, to.x, to.y,
                                 [] { MessagePump::runFor(30); }));
        MessagePump::runFor(300);
        parkPointer();
    }

    std::unique_ptr<zezi::host::PluginHost> plugin;
    std::unique_ptr<zezi::host::RenderSession> session;
    std::unique_ptr<EditorWindow> window;
};

// A saved effect as the row holds it, apart from its place in the row.
std::unique_ptr<juce::XmlElement> withoutPlace(const juce::XmlElement& effect)
{
    auto copy = std::make_unique<juce::XmlElement>(effect);
    copy->removeAttribute("index");
    copy->setTagName("effect");
    return copy;
}

const juce::XmlElement* savedEffect(const juce::XmlElement& state, int index)
{
    const auto* row = state.getChildByName("effectRow_0");
    const auto* effects = row != nullptr ? row->getChildByName("effects") : nullptr;
    return effects != nullptr ? effects->getChildElement(index) : nullptr;
}

// The saved cables into effect parameters as "name of row:effect".
juce::StringArray effectCables(const juce::XmlElement& state)
{
    juce::StringArray out;
    const auto* modulation = state.getChildByName("modulation");
    const auto* connections = modulation != nullptr ? modulation->getChildByName("connections") : nullptr;
    if (connections != nullptr)
        for (const auto* c : connections->getChildIterator())
            if (c->getBoolAttribute("effectParameterInput"))
                out.add(c->getStringAttribute("parameterXMLName") + " of " +
                        c->getStringAttribute("inputRowIndex") + ":" +
                        c->getStringAttribute("inputEffectIndex"));
    return out;
}
} // namespace

TEST_F(HostEditorEffectFrames, AFrameDraggedToTheFirstSlotKeepsItsSwitchValuesLocksCablesAndSize)
{
    for (const bool minimised : {false, true})
    {
        SCOPED_TRACE(minimised ? "collapsed" : "open");
        // A switched-off reverb, then a Saturation driven hard into its hard clip, its gain locked and
        // patched from the MIDI Input's first output.
        open(
            [minimised](juce::XmlElement& state)
            {
                auto edited = withRow(std::make_unique<juce::XmlElement>(state),
                                      "<effect_0 type=\"calvex\" disabled=\"1\"/>"
                                      "<effect_1 type=\"saturation\" minimized=\"" +
                                          juce::String(minimised ? 1 : 0) +
                                          "\"><sliders><slider name=\"Gain\" value=\"1.0\" locked=\"1\"/>"
                                          "</sliders></effect_1>");
                auto* connections = edited->getChildByName("modulation")->getChildByName("connections");
                auto* cable = connections->createNewChildElement(
                    "connection_" + juce::String(connections->getNumChildElements()));
                cable->setAttribute("parameterXMLName", "Gain");
                cable->setAttribute("modIndex", 1);
                cable->setAttribute("outIndex", 0);
                cable->setAttribute("effectParameterInput", 1);
                cable->setAttribute("inputRowIndex", 0);
                cable->setAttribute("inputEffectIndex", 1);
                state = *edited;
            });
        ASSERT_FALSE(HasFatalFailure());
        auto tree = treeOfWidth(1052);
        ASSERT_NE(tree, nullptr);
        auto frames = framesOf(*tree);
        ASSERT_EQ(frames.size(), 2u);
        ASSERT_FALSE(frames[1].power.isEmpty() || frames[1].title.isEmpty());
        const double on = noteLevel();

        // Switched off with its dot: the note sounds as without it.
        ASSERT_TRUE(clickInWindow(window->nativeHandle(), frames[1].power.getCentreX(),
                                  frames[1].power.getCentreY()));
        parkPointer();
        MessagePump::runFor(300);
        const auto switchedOff = plugin->saveState();
        const auto* saturation = savedEffect(*switchedOff, 1);
        ASSERT_NE(saturation, nullptr);
        ASSERT_EQ(saturation->getStringAttribute("type"), "saturation");
        ASSERT_TRUE(saturation->getBoolAttribute("disabled")) << "the dot switched nothing off";
        EXPECT_EQ(saturation->getBoolAttribute("minimized"), minimised);
        EXPECT_EQ(effectCables(*switchedOff), juce::StringArray("Gain of 0:1"));
        const double off = noteLevel();
        ASSERT_GT(std::abs(juce::Decibels::gainToDecibels(on / off)), 3.0)
            << "the Saturation changes the note's level by too little to hear whether it is on";

        // Dragged by its title to the first slot.
        const auto grip = frames[1].title.getCentre().withX(frames[1].title.getX() + 4);
        drag(grip, grip.withX(frames[0].frame.getX() - 6));
        const auto moved = plugin->saveState();
        const auto* first = savedEffect(*moved, 0);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->getStringAttribute("type"), "saturation") << "the drag moved nothing";
        EXPECT_TRUE(withoutPlace(*first)->isEquivalentTo(withoutPlace(*saturation).get(), false))
            << "before: " << withoutPlace(*saturation)->toString().toStdString()
            << "\nafter: " << withoutPlace(*first)->toString().toStdString();
        EXPECT_EQ(effectCables(*moved), juce::StringArray("Gain of 0:0"));
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        frames = framesOf(*tree);
        ASSERT_EQ(frames.size(), 2u);
        if (minimised)
            EXPECT_LT(frames[0].frame.getWidth(), frames[1].frame.getWidth()) << "the moved frame opened";
        else
            EXPECT_GE(frames[0].frame.getWidth(), 200) << "the moved frame collapsed";
        const double after = noteLevel();
        EXPECT_NEAR(juce::Decibels::gainToDecibels(after / off), 0.0, 0.5)
            << "the moved Saturation sounds again";
        writeGalleryImage("effect_moved_switched_off_" + juce::String(minimised ? "collapsed" : "open"),
                          captureWindow(window->nativeHandle()));
        close();
    }
}

TEST_F(HostEditorEffectFrames, AFrameDraggedToTheLeftEndOfAScrolledRowScrollsItAndLandsFirst)
{
    open(
        [](juce::XmlElement& state)
        {
            state = *withRow(std::make_unique<juce::XmlElement>(state),
                             "<effect_0 type=\"calvex\"/><effect_1 type=\"chorus\"/>"
                             "<effect_2 type=\"tapeDelay\"/><effect_3 type=\"eq3\"/>"
                             "<effect_4 type=\"saturation\"/>");
        });
    ASSERT_FALSE(HasFatalFailure());
    auto tree = treeOfWidth(1052);
    ASSERT_NE(tree, nullptr);
    const auto rows = findAll(*tree, "EffectRow");
    ASSERT_EQ(rows.size(), 1u);
    const auto viewports = findAll(*rows[0], "ModulationViewport");
    ASSERT_EQ(viewports.size(), 1u);
    const auto view = boundsOf(*viewports[0]);

    // Paged to the row's end with its scroll bar.
    for (const auto* bar : findAll(*viewports[0], "juce::ScrollBar"))
    {
        const auto b = boundsOf(*bar);
        if (!bar->getBoolAttribute("visible") || b.getWidth() <= b.getHeight())
            continue;
        for (int page = 0; page < 8; ++page)
        {
            ASSERT_TRUE(clickInWindow(window->nativeHandle(), b.getRight() - 2, b.getCentreY()));
            MessagePump::runFor(100);
        }
    }
    parkPointer();
    tree = settledTree();
    ASSERT_NE(tree, nullptr);
    auto frames = framesOf(*tree);
    ASSERT_EQ(frames.size(), 5u);
    ASSERT_LT(frames[0].frame.getRight(), view.getX()) << "the row did not scroll";
    const auto& last = frames[4];
    ASSERT_GE(last.title.getX(), view.getX());

    // Dragged by its title to the left end of the row's view and held there: the row scrolls to its
    // start while the frame stays inside the view, and the drop lands first.
    const auto grip = last.title.getPosition() + juce::Point<int>(4, last.title.getHeight() / 2);
    int steps = 0;
    juce::Rectangle<int> heldFrame;
    const auto readHeldFrame = [&]
    {
        if (auto held = juce::parseXML(treeFile.loadFileAsString()))
            for (const auto& f : framesOf(*held))
                if (f.title.getWidth() == last.title.getWidth() && f.frame.getX() < last.frame.getX())
                    heldFrame = f.frame;
    };
    ASSERT_TRUE(dragInWindow(window->nativeHandle(), grip.x, grip.y, view.getX() + 6, grip.y,
                             [&]
                             {
                                 if (++steps <= 16)
                                 {
                                     MessagePump::runFor(30);
                                     return;
                                 }
                                 // Resting at the left end, the row scrolls a step per repeat of the
                                 // drag; a build that draws each step slowly (a sanitizer's) takes
                                 // longer to reach the start, so the rest lasts until the frame sits at
                                 // the view's edge, at most 20 s, and what it shows then is read again.
                                 for (int rested = 0; rested < 20000; rested += 250)
                                 {
                                     MessagePump::runFor(250);
                                     readHeldFrame();
                                     if (rested >= 2250 && !heldFrame.isEmpty() &&
                                         heldFrame.getX() >= view.getX())
                                         break;
                                 }
                                 MessagePump::runFor(500);
                                 readHeldFrame();
                             }));
    MessagePump::runFor(500);
    EXPECT_FALSE(heldFrame.isEmpty());
    EXPECT_GE(heldFrame.getX(), view.getX()) << "the dragged frame left the row's view";
    const auto state = plugin->saveState();
    const auto* first = savedEffect(*state, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStringAttribute("type"), "saturation") << "the drop did not land first";
}
} // namespace zezi::e2e
