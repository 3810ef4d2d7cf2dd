// The built VST3 module driven as a restless host drives it: one instance over many sessions, every
// parameter jumped through the host's parameter interface before each small block, resets and rate
// changes between sessions. ZEZI_AUTOMATION_SESSIONS runs more sessions by hand.
#include "PluginFixture.h"

#include "support/RandomAutomationHost.h"

#include <gtest/gtest.h>

namespace zezi::e2e
{
class HostRandomAutomation : public PluginFixture
{
};

TEST_F(HostRandomAutomation, ReusedInstanceStaysFiniteAndBoundedOverManySessions)
{
    const int sessions = zezi::automation::environmentCount("ZEZI_AUTOMATION_SESSIONS", 300);
    auto& plugin = host().instance();
    zezi::automation::RandomAutomationHost driver(plugin, host().ownParameters(), 8u, 250);
    for (int s = 0; s < sessions; ++s)
    {
        const auto failure = driver.playSession(s);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    plugin.releaseResources();
    EXPECT_GT(driver.loudest, 0.1f) << "the sessions made sound";
}
} // namespace zezi::e2e
