// The settings strip names the tuning that sounds: a loaded patch's, the default after a state without one,
// and an MTS-ESP master's while one runs (by its scale name, or "MTS-ESP" when it gives none), back to the
// patch's when the master leaves. A tuning file chosen from its menu retunes the notes; one that is refused
// leaves them and says why. A stand-in master library takes the place of the system's.
#include "DesktopWindows.h"
#include "E2ESignal.h"
#include "HostEditorFixture.h"
#include "ModuleTuningMaster.h"
#include "support/Gallery.h"

#include <optional>

namespace zezi::e2e
{
namespace
{
class HostEditorTuning : public HostEditor
{
protected:
    void SetUp() override
    {
        HostEditor::SetUp();
        if (!IsSkipped())
            ModuleTuningMaster::install();
    }

    void TearDown() override
    {
        // Later plug-ins of the run list no user tunings.
        if (wroteUserTunings)
            userTunings().deleteRecursively();
        if (!IsSkipped())
            ModuleTuningMaster::remove();
        HostEditor::TearDown();
    }

    static std::unique_ptr<juce::XmlElement> factoryPreset(const juce::String& name)
    {
        const auto found = juce::File(ZEZI_BANK_DIR)
                               .getChildFile("ZEZI/Presets")
                               .findChildFiles(juce::File::findFiles, true, name + ".qmp");
        return found.isEmpty() ? nullptr : juce::parseXML(found.getFirst());
    }

    static juce::File userTunings()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Rerazozed/Tunings");
    }

    static juce::File factoryTuning(const char* name)
    {
        return juce::File(ZEZI_TEST_DATA_DIR)
            .getParentDirectory()
            .getParentDirectory()
            .getChildFile("plugin/resources/tunings")
            .getChildFile(name);
    }

    // The user's tunings folder holding Equal 19 and, sorted first, the same file cut in half; gone again
    // when the test ends, however it ends.
    void writeUserTuningsWithACutFile()
    {
        wroteUserTunings = true;
        const auto folder = userTunings();
        folder.deleteRecursively();
        EXPECT_TRUE(folder.createDirectory());
        const auto text = factoryTuning("Equal 19.tun").loadFileAsString();
        EXPECT_TRUE(text.isNotEmpty());
        EXPECT_TRUE(folder.getChildFile("Equal 19 cut in half.tun")
                        .replaceWithText(text.substring(0, text.length() / 2)));
        EXPECT_TRUE(folder.getChildFile("Equal 19.tun").replaceWithText(text));
    }

    // The refusal box, once it shows (within 3 s).
    static std::optional<DesktopWindow> refusalBox()
    {
        std::optional<DesktopWindow> box;
        for (int waited = 0; waited < 3000 && !(box && box->viewable); waited += 100)
        {
            MessagePump::runFor(100);
            box = findDesktopWindow("Tuning Not Loaded");
        }
        return box && box->viewable ? box : std::nullopt;
    }

    // The pitch of A above middle C on a sine, in its sustain.
    static double pitchOfA(zezi::host::PluginHost& plugin)
    {
        constexpr double rate = 48000.0;
        zezi::host::RenderSession session(plugin.instance(), rate, 512, false);
        session.schedule(juce::MidiMessage::noteOn(1, 69, (juce::uint8)100), 0);
        const auto audio = session.renderSamples((juce::int64)rate);
        return signal::zeroCrossingFrequency(signal::slice(audio, 0, rate, 0.4, 1.0), rate);
    }

    // The tuning name label as the plug-in reports it once the tree has settled.
    std::unique_ptr<juce::XmlElement> tuningLabel()
    {
        const auto tree = settledTree();
        if (tree == nullptr)
            return nullptr;
        const auto* label = findNamed(*tree, "Tuning Name");
        return label != nullptr ? std::make_unique<juce::XmlElement>(*label) : nullptr;
    }

    bool wroteUserTunings = false;
};
} // namespace

TEST_F(HostEditorTuning, TheStripNamesTheTuningThatSounds)
{
    auto& master = ModuleTuningMaster::get();
    ModuleTuningMaster::offerEqualTemperament(446.0);
    zezi::host::PluginHost plugin(vst3Module());
    const auto defaults = plugin.saveState();
    const auto glassHarp = factoryPreset("Glass Harp");
    const auto tidalOrgan = factoryPreset("Tidal Organ");
    ASSERT_NE(glassHarp, nullptr);
    ASSERT_NE(tidalOrgan, nullptr);
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);

    const struct
    {
        const char* what;
        std::function<void()> step;
        const char* shown;
    } steps[] = {
        {"a new instance", [] {}, "Default"},
        {"Glass Harp loaded", [&] { plugin.loadStateAndSettle(*glassHarp); }, "Equal 12 at 432 Hz"},
        {"a state with the default tuning", [&] { plugin.loadStateAndSettle(*defaults); }, "Default"},
        {"Tidal Organ loaded", [&] { plugin.loadStateAndSettle(*tidalOrgan); }, "Equal 19"},
        {"a master connects", [&] { master.setRunning(true); }, "Fake master scale"},
        {"the master names no scale", [&] { master.setScaleName(nullptr); }, "MTS-ESP"},
        {"a patch loaded while the master runs", [&] { plugin.loadStateAndSettle(*glassHarp); }, "MTS-ESP"},
        {"the master leaves", [&] { master.setRunning(false); }, "Equal 12 at 432 Hz"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.step();
        const auto label = tuningLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getStringAttribute("text"), s.shown);
        EXPECT_TRUE(label->getBoolAttribute("visible"));
    }
    const auto image = captureWindow(window.nativeHandle());
    ASSERT_TRUE(image.isValid());
    writeGalleryImage("settings_strip_tuning", image);
}

// A good .tun from the menu retunes the notes; the same file cut in half after it is refused: the strip
// still names the good one, the notes keep its pitch, and a warning box says why.
TEST_F(HostEditorTuning, ARefusedFileKeepsTheTuningThatPlaysAndSaysWhy)
{
    writeUserTuningsWithACutFile();
    ASSERT_FALSE(HasFailure());

    zezi::host::PluginHost plugin(vst3Module(), 48000.0);
    auto sine = plugin.saveState();
    ASSERT_NE(sine, nullptr);
    sine->setAttribute("Osc1Ctrl1", "0");
    sine->setAttribute("Osc1Ctrl2", "0");
    plugin.loadStateAndSettle(*sine);
    ASSERT_NEAR(pitchOfA(plugin), 440.0, 0.2);
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);

    // Nineteen equal steps from middle C: A is nine steps up.
    const double nineteenA = 261.6255653005986 * std::exp2(9.0 / 19.0);
    pickUserTuning(window, 1);
    auto label = tuningLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringAttribute("text"), "Equal 19");
    EXPECT_FALSE(findDesktopWindow("Tuning Not Loaded").has_value());
    EXPECT_NEAR(pitchOfA(plugin), nineteenA, nineteenA * 2.0e-4);

    pickUserTuning(window, 0);
    auto box = refusalBox();
    ASSERT_TRUE(box) << "the refusal is shown";
    MessagePump::runFor(300);
    const auto picture = captureWindow(box->handle);
    ASSERT_TRUE(picture.isValid());
    writeGalleryImage("tuning_refused_box", picture);
    // The menu's windows are gone; the editor draws where they were.
    ASSERT_TRUE(exposeWholeWindow(window.nativeHandle()));
    MessagePump::runFor(300);
    writeGalleryImage("tuning_refused_editor", captureWindow(window.nativeHandle()));

    label = tuningLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringAttribute("text"), "Equal 19") << "the strip names the tuning that plays";
    EXPECT_NEAR(pitchOfA(plugin), nineteenA, nineteenA * 2.0e-4);
    EXPECT_EQ(plugin.saveState()->getStringAttribute("tuningName"), "Equal 19");

    // Return answers the box, which goes.
    ASSERT_TRUE(pressKeysIn(box->handle, {"Return"}));
    for (int waited = 0; waited < 3000 && box && box->viewable; waited += 100)
    {
        MessagePump::runFor(100);
        box = findDesktopWindow("Tuning Not Loaded");
    }
    EXPECT_FALSE(box && box->viewable);
}

// A host that closes the instance while its refusal box is open (the user closes the project) takes the box
// along; the module then unloads cleanly, which this test's process does at its end.
TEST_F(HostEditorTuning, ClosingTheInstanceBehindTheRefusalTakesTheBoxAlong)
{
    writeUserTuningsWithACutFile();
    ASSERT_FALSE(HasFailure());
    {
        zezi::host::PluginHost plugin(vst3Module(), 48000.0);
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        pickUserTuning(window, 0);
        ASSERT_TRUE(refusalBox()) << "the refusal is shown";
    }
    MessagePump::runFor(500);
    const auto box = findDesktopWindow("Tuning Not Loaded");
    EXPECT_FALSE(box && box->viewable) << "the box outlived its instance";
}
} // namespace zezi::e2e
