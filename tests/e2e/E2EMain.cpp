#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The hosted plug-ins need a JUCE message manager on this thread, as a DAW's message thread.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
