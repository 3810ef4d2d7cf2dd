// The settings strip names the tuning that sounds: a loaded patch's, the default after a state without one,
// and an MTS-ESP master's while one runs (by its scale name, or "MTS-ESP" when it gives none), back to the
// patch's when the master leaves. A stand-in master library takes the place of the system's.
#include "HostEditorFixture.h"
#include "ModuleTuningMaster.h"
#include "support/Gallery.h"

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

    // The tuning name label as the plug-in reports it once the tree has settled.
    std::unique_ptr<juce::XmlElement> tuningLabel()
    {
        const auto tree = settledTree();
        if (tree == nullptr)
            return nullptr;
        const auto* label = findNamed(*tree, "Tuning Name");
        return label != nullptr ? std::make_unique<juce::XmlElement>(*label) : nullptr;
    }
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
} // namespace zezi::e2e
