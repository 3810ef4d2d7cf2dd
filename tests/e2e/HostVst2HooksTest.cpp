// The VST 2 module answers the NKS can-do and vendor-specific requests as a host sends them.
#include "PluginFixture.h"

#include "Vst2Compatibility.h"

#include <cstring>

namespace zezi::e2e
{
namespace
{
constexpr juce::int32 effVendorSpecific = 50;
constexpr juce::int32 effCanDo = 51;
} // namespace

TEST(HostVst2Hooks, CanDoAndVendorSpecificRequestsReachTheProcessor)
{
    if (!zezi::host::Vst2Compatibility::speakerArrangementsHaveRoom())
        GTEST_SKIP() << "the VST 2 headers leave no room for speakers in VstSpeakerArrangement";

    zezi::host::PluginHost host(PluginFixture::vst2Module());
    auto* instance = &host.instance();
    const auto dispatch = [instance](juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value,
                                     void* ptr) {
        return juce::VSTPluginFormat::dispatcher(instance, opcode, index, value, ptr, 0.0f);
    };

    char exact[] = "NKSCallbacks";
    char lower[] = "nkscallbacks";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, exact), 1);
    EXPECT_EQ(dispatch(effCanDo, 0, 0, lower), 0);

    std::int64_t reply[2] = {-1, -1};
    EXPECT_EQ(dispatch(effVendorSpecific, (0x4E49 << 16) | 32, 0, reply), 1);
    EXPECT_EQ(reply[0], 1);
    std::memset(reply, 0xAB, sizeof reply);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x4E69 << 16) | 13, 0, reply), 1);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(reply)[8], 1);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x6E69 << 16) | 32, 8, reply), 1);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x6E69 << 16) | 32, 4, reply), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, (0x4E49 << 16) | 12, 0, nullptr), 0);
}
} // namespace zezi::e2e
