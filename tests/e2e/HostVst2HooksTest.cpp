// The VST 2 module answers the NKS can-do and vendor-specific requests as a host sends them.
#include "PluginFixture.h"

#include "Vst2Compatibility.h"

#include <cstring>

namespace zezi::e2e
{
namespace
{
constexpr juce::int32 effGetInputProperties = 33;
constexpr juce::int32 effGetOutputProperties = 34;
constexpr juce::int32 effVendorSpecific = 50;
constexpr juce::int32 effCanDo = 51;
} // namespace

TEST(HostVst2Hooks, CanDoAndVendorSpecificRequestsReachTheProcessor)
{
    // The skip returns from the test before the PluginHost below loads the module.
    if (!zezi::host::Vst2Compatibility::speakerArrangementsHaveRoom())
        GTEST_SKIP() << "the VST 2 headers leave no room for speakers in VstSpeakerArrangement";

    zezi::host::PluginHost host(PluginFixture::vst2Module());
    auto* instance = &host.instance();
    // Sends one raw request past JUCE's own hosting code. The float argument stays 0, since none
    // of these requests varies it.
    const auto dispatch = [instance](juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value,
                                     void* ptr) {
        return juce::VSTPluginFormat::dispatcher(instance, opcode, index, value, ptr, 0.0f);
    };

    // Writable arrays, since the request takes a void*, to which a string literal does not
    // convert. The two spellings differ only in case, and just the exact one may be answered with
    // 1.
    char exact[] = "NKSCallbacks";
    char lower[] = "nkscallbacks";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, exact), 1);
    EXPECT_EQ(dispatch(effCanDo, 0, 0, lower), 0);

    // Starting at -1 proves that the 1 read back below was written by the call.
    std::int64_t reply[2] = {-1, -1};
    EXPECT_EQ(dispatch(effVendorSpecific, (0x4E49 << 16) | 32, 0, reply), 1);
    EXPECT_EQ(reply[0], 1);
    // Wipes the previous answer: a 4 in reply[0] then needs all eight bytes written, and byte 8,
    // the first of reply[1], must change from 0xAB to 1.
    std::memset(reply, 0xAB, sizeof reply);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x4E69 << 16) | 13, 0, reply), 1);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(reply)[8], 1);
    // The index is the same in this call and the next, so the value argument alone, 8 or 4,
    // decides between acceptance and refusal.
    EXPECT_EQ(dispatch(effVendorSpecific, (0x6E69 << 16) | 32, 8, reply), 1);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x6E69 << 16) | 32, 4, reply), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x4E49 << 16) | 12, 0, nullptr), 0);
}
// A channel's labels fit their fields, terminating zero included: nothing is written past the pin
// properties the host hands over.
TEST(HostVst2Hooks, PinLabelsStayWithinTheirFields)
{
    zezi::host::PluginHost host(PluginFixture::vst2Module());
    auto* instance = &host.instance();
    struct Pin
    {
        char label[64];
        juce::int32 flags;
        juce::int32 arrangementType;
        char shortLabel[8];
    };
    // Pin takes 64 + 4 + 4 + 8 = 80 bytes with no padding, so the guard begins right behind
    // shortLabel and catches the first byte written too far.
    struct Guarded
    {
        Pin pin;
        unsigned char guard[48];
    };
    for (const juce::int32 opcode : {effGetOutputProperties, effGetInputProperties})
        for (const juce::int32 channel : {0, 1})
        {
            SCOPED_TRACE(std::to_string(opcode) + ", channel " + std::to_string(channel));
            Guarded g;
            // The fill is not zero, so a terminator found in a label below was put there by the
            // module.
            std::memset(&g, 0xAB, sizeof g);
            // An answer of 0 means the module describes no such pin, which leaves nothing to
            // check.
            if (juce::VSTPluginFormat::dispatcher(instance, opcode, channel, 0, &g, 0.0f) == 0)
                continue;
            EXPECT_NE(std::memchr(g.pin.label, 0, sizeof g.pin.label), nullptr);
            EXPECT_NE(std::memchr(g.pin.shortLabel, 0, sizeof g.pin.shortLabel), nullptr);
            EXPECT_GT(std::strlen(g.pin.label), 0u);
            for (const auto byte : g.guard)
                ASSERT_EQ(byte, 0xAB) << "written past the pin properties";
        }
}
} // namespace zezi::e2e
