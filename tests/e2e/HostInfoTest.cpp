// The info command: what a DAW learns about the module when it scans it.
#include "HostProcess.h"
#include "PluginFixture.h"
#include "PluginReport.h"

#include <set>

namespace zezi::e2e
{
namespace
{
// A parse failure is only an EXPECT, so the caller still gets a value back. Lookups in it then
// yield void vars and the later checks fail too, while the raw text printed here shows the cause.
juce::var parseJson(const std::string& text)
{
    juce::var parsed;
    const auto result = juce::JSON::parse(juce::String(text), parsed);
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage() << "\n" << text;
    return parsed;
}
} // namespace

class HostInfo : public PluginFixture
{
};

TEST_F(HostInfo, CommandDescribesTheVst3ModuleAsJson)
{
    // The command runs as its own process. Crash and exit code are asserted before its output is
    // parsed, so a failed run reports its error stream rather than a JSON error.
    const auto run = HostProcess::run({"info", "--module", vst3Module().getFullPathName().toStdString()});
    ASSERT_FALSE(run.crashed) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto info = parseJson(run.out);
    EXPECT_EQ(info["format"].toString(), "VST3");
    EXPECT_EQ(info["name"].toString(), "Rerazozed ZEZI");
    EXPECT_EQ(info["vendor"].toString(), "Rerazozed");
    EXPECT_EQ(info["version"].toString(), "1.3.0");
    EXPECT_TRUE(info["category"].toString().startsWith("Instrument")) << info["category"].toString();
    EXPECT_TRUE(static_cast<bool>(info["isInstrument"]));
    EXPECT_EQ(static_cast<int>(info["inputChannels"]), 0);
    EXPECT_EQ(static_cast<int>(info["outputChannels"]), 2);
    // The single-line form lets one string comparison check the number, order and names of the
    // buses at once.
    EXPECT_EQ(juce::JSON::toString(info["outputBuses"], true), "[\"Stereo\"]");
    EXPECT_TRUE(static_cast<bool>(info["acceptsMidi"]));
    EXPECT_FALSE(static_cast<bool>(info["producesMidi"]));
    EXPECT_GE(static_cast<int>(info["latencySamples"]), 0);

    // getArray gives nullptr when the entry is missing or is no array, so the loop must not run
    // without the assertion.
    const auto* params = info["parameters"].getArray();
    ASSERT_NE(params, nullptr);
    for (const auto& p : *params)
    {
        EXPECT_TRUE(p.hasProperty("index") && p.hasProperty("name") && p.hasProperty("default") &&
                    p.hasProperty("text") && p.hasProperty("automatable"))
            << juce::JSON::toString(p, true);
        const auto def = static_cast<double>(p["default"]);
        EXPECT_TRUE(def >= 0.0 && def <= 1.0) << p["name"].toString();
    }

    const auto& wrapper = info["wrapperParameters"];
    EXPECT_EQ(wrapper["bypass"]["name"].toString(), "Bypass");
    // JUCE's wrapper emulates 130 controllers on each of 16 channels: CC 0 to 127, then aftertouch
    // and pitch bend. Both numbers count from zero, so the 2080 names run from 0|0 to 15|129.
    EXPECT_EQ(static_cast<int>(wrapper["midiControllers"]["count"]), 16 * 130);
    EXPECT_EQ(wrapper["midiControllers"]["first"].toString(), "MIDI CC 0|0");
    EXPECT_EQ(wrapper["midiControllers"]["last"].toString(), "MIDI CC 15|129");
}

TEST_F(HostInfo, OwnParametersExcludeTheWrapperParametersAndCoverEveryOther)
{
    auto& h = host();
    const auto own = h.ownParameters();
    const auto controllers = h.midiControllerParameters();
    auto* bypass = h.bypassParameter();
    ASSERT_NE(bypass, nullptr) << "JUCE's VST3 wrapper offers a host bypass";

    // One set collects the indices of all three groups. An insert that reports false means a
    // parameter sits in two groups or twice in one.
    std::set<int> indices;
    for (auto* p : own)
    {
        const auto name = p->getName(1024);
        EXPECT_NE(p, bypass);
        EXPECT_FALSE(zezi::host::PluginHost::isMidiControllerParameterName(name)) << name;
        EXPECT_TRUE(indices.insert(p->getParameterIndex()).second) << name;
    }
    for (auto* p : controllers)
        EXPECT_TRUE(indices.insert(p->getParameterIndex()).second) << p->getName(1024);
    EXPECT_TRUE(indices.insert(bypass->getParameterIndex()).second);
    // With no index repeated, an equal count means that no parameter of the instance was left out
    // of the three groups.
    EXPECT_EQ(static_cast<int>(indices.size()), h.instance().getParameters().size());
    EXPECT_GE(own.size(), 0);

    const auto report = zezi::host::PluginReport::describePlugin(h);
    // The size is read through this pointer next, so a missing list has to end the test here.
    ASSERT_NE(report["parameters"].getArray(), nullptr);
    EXPECT_EQ(report["parameters"].getArray()->size(), own.size());
}

TEST(HostParameterNames, MidiControllerEmulationNamesAreRecognisedExactly)
{
    struct Case
    {
        const char* name;
        bool isController;
    };
    // Both numbers must be there, made of digits, with nothing after them, and the prefix is
    // case-sensitive: "MIDI CC 3|" lacks its second number and "MIDI CC 1|2 x" has a tail.
    const Case cases[] = {{"MIDI CC 0|0", true},    {"MIDI CC 15|129", true}, {"MIDI CC 3|", false},
                          {"MIDI CC |7", false},    {"MIDI CC a|7", false},   {"Macro 1", false},
                          {"MIDI CC 1|2 x", false}, {"midi cc 1|2", false},   {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(zezi::host::PluginHost::isMidiControllerParameterName(c.name), c.isController) << c.name;
}

TEST_F(HostInfo, TextCommandConvertsBothWays)
{
    // The bypass parameter is the one every VST3 build of the plug-in has for sure.
    const auto run = HostProcess::run({"text", "Bypass", "--value", "1", "--text", "Off", "--module",
                                       vst3Module().getFullPathName().toStdString()});
    ASSERT_FALSE(run.crashed) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = parseJson(run.out);
    EXPECT_EQ(report["name"].toString(), "Bypass");
    // The two directions use opposite ends, 1 to "On" and "Off" to 0, so a result carried over
    // from one conversion cannot satisfy the other.
    EXPECT_EQ(report["textForValue"]["text"].toString(), "On");
    EXPECT_DOUBLE_EQ(static_cast<double>(report["valueForText"]["value"]), 0.0);
}
} // namespace zezi::e2e
