/*
 * Builds the whole audio processor and checks what a host sees: the order, names and keys of its
 * 97 parameters, and the options read at start-up. Host positions, the processor's own lookup and
 * the static row table must agree, because indices are used in place of names. The options test
 * then asks the store's file for each expected key.
 */
#include "processor/ZeziAudioProcessor.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "processor/parameters/ZeziParameterList.h"

#include <gtest/gtest.h>

// The roster as the processor registers it with the host: 32 macros, the synthesizer's 60, the four
// instrument-level parameters and "StateChanged".
TEST(ZeziHostParameters, HostSeesTheNinetySevenInTheirOrder)
{
    ZeziAudioProcessor processor;
    const auto& host = processor.getParameters();
    ASSERT_EQ(host.size(), 97);

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(host[i]->getName(1024), "Macro " + juce::String(i + 1));

    const auto rows = ZeziParameterList::getRows();
    ASSERT_EQ(rows.size(), 64u);
    // The 64 rows are the 60 synthesizer parameters followed by the four instrument-level ones.
    // They start after the macros and end at index 95, so "StateChanged" at 96 has no row.
    for (int i = 0; i < 64; ++i)
    {
        const int index = ZeziParameterIndex::firstSynth + i;
        EXPECT_EQ(host[index]->getName(1024), rows[(size_t)i].name) << index;
        // The lookup must return the very same object the host holds, not an equal one.
        EXPECT_EQ(processor.getParameterByIndex(index), host[index]) << index;
        EXPECT_EQ(processor.getParameterByIndex(index)->xmlKey, rows[(size_t)i].xmlKey) << index;
    }
    EXPECT_EQ(host[32]->getName(1024), "Attack");
    EXPECT_EQ(host[91]->getName(1024), "Soft Clip");
    EXPECT_EQ(host[93]->getName(1024), "Master Transpose");
    EXPECT_EQ(host[96]->getName(1024), "StateChanged");

    // Every host index answers a non-empty short title.
    for (int i = 0; i < 96; ++i)
    {
        EXPECT_FALSE(host[i]->getName(4).isEmpty()) << i;
        // The index a parameter reports about itself must match its place in the host's list.
        EXPECT_EQ(host[i]->getParameterIndex(), i);
    }
}

TEST(ZeziHostParameters, OptionsAreReadAndTheFileHoldsEveryKey)
{
    ZeziAudioProcessor processor;
    for (const char* key : {"DarkMode", "EnableTooltips", "DefaultHeight", "DefaultWidth", "EnableMTS"})
    {
        // An assertion that stops the test, as the lines below dereference these pointers.
        ASSERT_NE(processor.findOption(key), nullptr) << key;
        ASSERT_NE(processor.optionsStore->getOptionsFile(), nullptr);
        EXPECT_TRUE(processor.optionsStore->getOptionsFile()->containsKey(key)) << key;
    }
    // The store works on the default options file rather than a temporary one, so running this
    // test opens that real file.
    EXPECT_EQ(processor.optionsStore->getOptionsFile()->getFile(), QMOptionsStore::getDefaultOptionsFile());
    EXPECT_EQ(processor.findOption("EnableMTS")->getValue(), 1.0f);
}
