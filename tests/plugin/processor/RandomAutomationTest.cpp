// One processor reused over hundreds of sessions with every parameter jumping before each small block,
// and resets and rate changes between sessions: nothing of one session may carry a fault into the next.
// ZEZI_AUTOMATION_SESSIONS runs more sessions by hand.
#include "support/RandomAutomationHost.h"

#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

TEST(RandomAutomation, ReusedProcessorStaysFiniteAndBoundedOverManySessions)
{
    const int sessions = zezi::automation::environmentCount("ZEZI_AUTOMATION_SESSIONS", 300);
    ZeziAudioProcessor processor;
    zezi::automation::RandomAutomationHost host(processor, processor.getParameters(), 34u, 500);
    for (int s = 0; s < sessions; ++s)
    {
        const auto failure = host.playSession(s);
        ASSERT_TRUE(failure.empty()) << failure;
    }
}
