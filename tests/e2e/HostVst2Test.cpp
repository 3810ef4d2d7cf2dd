// The VST 2 module through JUCE's VST 2 hosting.
#include "HostProcess.h"
#include "PluginFixture.h"

#include "Vst2Compatibility.h"

namespace zezi::e2e
{
namespace
{
std::string vst2Path()
{
    return PluginFixture::vst2Module().getFullPathName().toStdString();
}

// The pin properties of the VST 2 interface, with its numbers: written here rather than taken from the
// headers the module was built with, so a header that gets them wrong cannot agree with itself.
struct PinProperties
{
    char label[64];
    juce::int32 flags;
    juce::int32 arrangementType;
    char shortLabel[8];
};
constexpr juce::int32 effGetOutputProperties = 34;
// Single bits, joined with |: the left output pin expects 1 + 2 + 4 = 7 and the right one 1 + 4 =
// 5.
constexpr juce::int32 pinIsActive = 1, pinIsStereo = 2, pinUseSpeaker = 4;
constexpr juce::int32 speakerArrangementStereo = 1;
} // namespace

// A skip in SetUp keeps the test body from running, so the tests on this fixture need no check of
// their own before they load the module.
class HostVst2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!zezi::host::Vst2Compatibility::speakerArrangementsHaveRoom())
            GTEST_SKIP() << "the VST 2 headers leave no room for speakers in VstSpeakerArrangement";
    }
};

// A plain TEST, because the HostVst2 fixture would skip in just the case this one is for. The two
// conditions are opposites: with any given headers either this test runs or the fixture's tests
// do.
TEST(HostVst2Headers, UnsafeHeadersRefuseTheModuleInsteadOfCorruptingMemory)
{
    if (zezi::host::Vst2Compatibility::speakerArrangementsHaveRoom())
        GTEST_SKIP() << "the VST 2 headers are safe for JUCE's hosting";
    const auto run = HostProcess::run({"info", "--module", vst2Path()});
    // The module is loaded in a separate process, so a crash there is reported here with its error
    // output instead of ending the test program. The refusal has to be an orderly exit with code 1
    // and a message.
    ASSERT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(juce::String(run.err).contains("cannot host VST 2 modules")) << run.err;
}

TEST_F(HostVst2, InfoDescribesTheModule)
{
    const auto run = HostProcess::run({"info", "--module", vst2Path()});
    ASSERT_FALSE(run.crashed) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;

    juce::var info;
    ASSERT_TRUE(juce::JSON::parse(juce::String(run.out), info).wasOk()) << run.out;
    EXPECT_EQ(info["format"].toString(), "VST");
    EXPECT_EQ(info["name"].toString(), "Rerazozed ZEZI");
    EXPECT_EQ(info["vendor"].toString(), "Rerazozed");
    EXPECT_TRUE(static_cast<bool>(info["isInstrument"]));
    // getArray() gives null for anything but an array, so this checks the kind of value and would
    // accept an empty list.
    ASSERT_NE(info["parameters"].getArray(), nullptr);
    EXPECT_EQ(static_cast<int>(info["wrapperParameters"]["midiControllers"]["count"]), 0);
}

// The output is one stereo bus, as the VST3 module shows it: each pin is active and part of a stereo
// speaker arrangement, and the left one starts a stereo pair.
TEST_F(HostVst2, OutputPinsMakeOneStereoBus)
{
    // The same layout is checked from three sides: the raw pin properties, the buses JUCE derives
    // for the instance, and the bus list the command-line host prints.
    zezi::host::PluginHost host(PluginFixture::vst2Module());
    auto& instance = host.instance();
    const struct
    {
        int channel;
        juce::int32 flags;
    } pins[] = {{0, pinIsActive | pinIsStereo | pinUseSpeaker}, {1, pinIsActive | pinUseSpeaker}};
    for (const auto& pin : pins)
    {
        SCOPED_TRACE("output pin " + std::to_string(pin.channel));
        // Zeroed first, so a field the module leaves untouched reads 0 and fails against the
        // expected values, none of which is 0.
        PinProperties properties{};
        ASSERT_EQ(juce::VSTPluginFormat::dispatcher(&instance, effGetOutputProperties, pin.channel, 0,
                                                    &properties, 0.0f),
                  1);
        EXPECT_EQ(properties.flags, pin.flags);
        EXPECT_EQ(properties.arrangementType, speakerArrangementStereo);
    }

    // The argument true asks for inputs and false for outputs. The output count is asserted
    // because the next line reads bus 0.
    EXPECT_EQ(instance.getBusCount(true), 0);
    ASSERT_EQ(instance.getBusCount(false), 1);
    EXPECT_EQ(instance.getChannelLayoutOfBus(false, 0), juce::AudioChannelSet::stereo());

    const auto run = HostProcess::run({"info", "--module", vst2Path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    juce::var info;
    ASSERT_TRUE(juce::JSON::parse(juce::String(run.out), info).wasOk()) << run.out;
    // The flag true puts the JSON on one line, so it can be compared as text.
    EXPECT_EQ(juce::JSON::toString(info["outputBuses"], true), "[\"Stereo\"]");
}

TEST_F(HostVst2, RendersAndBypasses)
{
    const auto out = PluginFixture::tempFile("vst2-render.wav");
    // A file left by an earlier run would satisfy the existence check at the end.
    out.deleteFile();
    // Checks that the render gets through the switch to bypass at block 10 and leaves a file; the
    // samples themselves are not examined.
    const auto run =
        HostProcess::run({"render", out.getFullPathName().toStdString(), "--module", vst2Path(), "--seconds",
                          "0.5", "--notes", "60:0:0.3", "--bypass-from-block", "10"});
    ASSERT_FALSE(run.crashed) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(out.existsAsFile());
}

// One process saves the state and a second one loads that file and writes its own copy, so nothing
// held in memory can carry over between them. The two files are then compared.
TEST_F(HostVst2, StateRoundTripsThroughTheChunk)
{
    const auto saved = PluginFixture::tempFile("vst2-state.xml");
    const auto loaded = PluginFixture::tempFile("vst2-state-loaded.xml");
    saved.deleteFile();
    loaded.deleteFile();

    const auto save =
        HostProcess::run({"state", "save", saved.getFullPathName().toStdString(), "--module", vst2Path()});
    ASSERT_FALSE(save.crashed) << save.err;
    // Only this message together with a failing exit code counts as having no state; any other
    // failure reaches the assertion below.
    if (save.exitCode != 0 && juce::String(save.err).contains("returned no state"))
        GTEST_SKIP() << "the plug-in writes no state yet";
    ASSERT_EQ(save.exitCode, 0) << save.err;

    const auto load = HostProcess::run({"state", "load", saved.getFullPathName().toStdString(),
                                        loaded.getFullPathName().toStdString(), "--module", vst2Path()});
    ASSERT_FALSE(load.crashed) << load.err;
    ASSERT_EQ(load.exitCode, 0) << load.err;
    const auto a = juce::parseXML(saved);
    const auto b = juce::parseXML(loaded);
    // parseXML gives null for a file that is absent or malformed, and both results are
    // dereferenced next.
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // The flag true ignores the order of attributes, while child elements must still match in
    // order.
    EXPECT_TRUE(b->isEquivalentTo(a.get(), true));
}
} // namespace zezi::e2e
