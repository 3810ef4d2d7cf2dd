/*
 * Checks that restoring a state works in two stages. Parameter values, preset name and window size
 * are taken over inside setStateInformation, while the rows and the voice mode follow in a second
 * stage on the message thread. In between, the rows are frozen and preset steps are blocked.
 * Offline, the call returns only after the second stage; online, it returns first and the stage
 * waits for the message loop, which the tests run through finishRestores or dispatchUntil. The
 * test's own thread acts as the message thread, and extra threads stand in for the host.
 */
#include "plugin/processor/state/StateTestSupport.h"

#include "modulation/QMGlobalSettingsManager.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMInstrument.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// Starts from the processor's own saved state, so just three attributes differ from it. The voice
// mode takes effect with the second stage and the Attack value with the first, so a test can tell
// how far a restore has got. 0.625 is exact in binary, which lets it be compared with EXPECT_EQ.
std::unique_ptr<juce::XmlElement> stateWithSixteenVoices(StateTestProcessor& p, const char* name)
{
    auto xml = xmlOf(p);
    xml->setAttribute("NumberOfVoices", "Poly 16");
    xml->setAttribute("presetName", name);
    xml->setAttribute("Attack", 0.625);
    return xml;
}

// Calls setStateInformation on a thread of its own, as a host's worker does, while this (the message)
// thread keeps its loop running; reports what the processor looked like when the call returned.
struct HostThreadRestore
{
    // These start values fail the expectations of the test that reads them, so a result that was
    // never stored cannot pass as a good one.
    bool frozenOnReturn = true;
    int pendingOnReturn = -1;
    int voicesOnReturn = -1;

    HostThreadRestore(StateTestProcessor& p, const juce::XmlElement& xml)
    {
        const auto chunk = chunkFor(xml);
        std::atomic<bool> done{false};
        std::thread host(
            [&]
            {
                // The three results are read on the host thread straight after the call, before
                // `done` ends the loop below.
                p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
                frozenOnReturn = p.rowsFrozen();
                pendingOnReturn = p.getPendingRestores();
                voicesOnReturn = p.instrument->getNumVoices();
                done = true;
            });
        // The loop has to run before the join: an offline restore waits for its second stage on
        // this thread, so joining first would leave both threads waiting for each other.
        dispatchUntil([&] { return done.load(); });
        host.join();
    }
};
} // namespace

TEST(QMPluginProcessorRestoreStages, OfflineRestoreFromAHostThreadWaitsForTheMessageThread)
{
    StateTestProcessor p;
    p.setNonRealtime(true);
    const auto xml = stateWithSixteenVoices(p, "Offline");
    const HostThreadRestore run(p, *xml);

    EXPECT_EQ(p.secondStageThread, std::this_thread::get_id())
        << "the rows are rebuilt on the message thread";
    EXPECT_FALSE(run.frozenOnReturn);
    EXPECT_EQ(run.pendingOnReturn, 0);
    EXPECT_EQ(run.voicesOnReturn, 16) << "the voice mode is in place before the host renders";
    EXPECT_FALSE(p.presetManager->stateLoadPending.load());
}

TEST(QMPluginProcessorRestoreStages, OnlineRestoreFromAHostThreadReturnsWithTheRowsFrozen)
{
    StateTestProcessor p;
    const auto xml = stateWithSixteenVoices(p, "Online");
    const auto chunk = chunkFor(*xml);
    // No loop runs while this thread joins, so the test gets past the join only if an online
    // restore does not wait for the message thread.
    std::thread host([&] { p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize())); });
    host.join();

    EXPECT_EQ(p.findParameterByXmlKey("Attack")->getValue(), 0.625f) << "values apply at once";
    EXPECT_EQ(p.presetManager->getCurrentName(), "Online");
    EXPECT_TRUE(p.rowsFrozen());
    EXPECT_TRUE(p.presetManager->stateLoadPending.load());
    EXPECT_TRUE(p.presetManager->isStepBlocked());
    EXPECT_EQ(p.secondStages.load(), 0);

    ASSERT_TRUE(finishRestores(p));
    EXPECT_EQ(p.secondStageThread, std::this_thread::get_id());
    EXPECT_TRUE(p.rowsRunning());
    EXPECT_FALSE(p.presetManager->stateLoadPending.load());
    EXPECT_EQ(p.instrument->getNumVoices(), 16);
}

TEST(QMPluginProcessorRestoreStages, OnTheMessageThreadOfflineFinishesAtOnceAndOnlineWaitsForTheLoop)
{
    for (const bool offline : {true, false})
    {
        SCOPED_TRACE(offline ? "offline" : "online");
        // A fresh processor for each pass, so the stage count starts at 0 and the voice count at
        // 4.
        StateTestProcessor p;
        p.setNonRealtime(offline);
        restore(p, *stateWithSixteenVoices(p, "Here"));
        EXPECT_EQ(p.secondStages.load(), offline ? 1 : 0);
        EXPECT_EQ(p.rowsRunning(), offline);
        EXPECT_EQ(p.instrument->getNumVoices(), offline ? 16 : 4);
        ASSERT_TRUE(finishRestores(p));
        EXPECT_TRUE(p.rowsRunning());
        EXPECT_EQ(p.instrument->getNumVoices(), 16);
    }
}

TEST(QMPluginProcessorRestoreStages, RowsStayFrozenUntilTheLastOfOverlappingRestores)
{
    StateTestProcessor p;
    restore(p, *stateWithSixteenVoices(p, "First"));
    // Building this state saves the processor while the first restore is still pending. That save
    // does not use up the queued stage, so the count below is 2.
    restore(p, *stateWithSixteenVoices(p, "Second"));
    EXPECT_EQ(p.getPendingRestores(), 2);

    ASSERT_TRUE(finishRestores(p));
    // One entry per second stage run: after the first, one restore is still pending and the rows
    // stay frozen; after the second, none is left and they are released.
    EXPECT_EQ(p.frozenAfterStage, (std::vector<bool>{true, false})) << "frozen while one rebuild still waits";
    EXPECT_TRUE(p.rowsRunning());
    EXPECT_EQ(p.presetManager->getCurrentName(), "Second");
}

TEST(QMPluginProcessorRestoreStages, AWrongRootChangesNothingButStillPassesThroughBothStages)
{
    StateTestProcessor p;
    p.presetManager->setCurrentName("Kept");
    p.storedWindowWidth = 640;
    p.storedWindowHeight = 480;
    const auto before = valueBits(p);

    auto xml = stateWithSixteenVoices(p, "Other");
    // The root's tag decides whether the state is accepted; the attributes below it stay readable,
    // which is how the window size still gets through.
    xml->setTagName("KELDOSETTINGS");
    xml->setAttribute("pluginWindowWidth", 1000);
    xml->setAttribute("pluginWindowHeight", 900);
    restore(p, *xml);

    EXPECT_EQ(valueBits(p), before);
    EXPECT_EQ(p.presetManager->getCurrentName(), "Kept");
    EXPECT_TRUE(p.rowsFrozen());
    EXPECT_TRUE(p.presetManager->stateLoadPending.load());
    EXPECT_EQ(p.storedWindowWidth, 1000) << "the size is still read";
    EXPECT_EQ(p.storedWindowHeight, 900);

    ASSERT_TRUE(finishRestores(p));
    EXPECT_EQ(p.secondStages.load(), 1);
    EXPECT_TRUE(p.rowsRunning());
    EXPECT_FALSE(p.presetManager->stateLoadPending.load());
    // The refused state asked for 16 voices, so 4 shows that the second stage did not apply it
    // either.
    EXPECT_EQ(p.instrument->getNumVoices(), 4);
}

TEST(QMPluginProcessorRestoreStages, StepsAreBlockedWhileALoadIsPendingAndRightAfterIt)
{
    StateTestProcessor p;
    auto& presets = *p.presetManager;
    const auto now = juce::Time::currentTimeMillis();

    presets.lastLoadTimeMs = now - 1000;
    presets.stateLoadPending = false;
    EXPECT_FALSE(presets.isStepBlocked());
    presets.stateLoadPending = true;
    EXPECT_TRUE(presets.isStepBlocked());
    presets.stateLoadPending = false;
    // With the stamp in the future the time since the load is negative, so a slow run cannot
    // outlast the blocked period before the check.
    presets.lastLoadTimeMs = now + 1000; // a load that ended "just now", whatever the machine's speed
    EXPECT_TRUE(presets.isStepBlocked());

    presets.setStateLoadPending(false);
    EXPECT_GE(presets.lastLoadTimeMs.load(), now) << "finishing a load stamps its end";
}

TEST(QMPluginProcessorRestoreStages, EveryValueReadsBackAsSavedAtOnceAndAfterTheLoopHoweverRestoresOverlap)
{
    StateTestProcessor p;
    std::vector<juce::MemoryBlock> states;
    std::vector<std::vector<std::uint32_t>> saved;
    for (std::uint32_t seed = 1; seed <= 3; ++seed)
    {
        scramble(p, seed);
        states.push_back(chunkOf(p));
        saved.push_back(valueBits(p));
    }
    // If the states were alike, a restore that left another state's values in place would go
    // unnoticed.
    ASSERT_NE(saved[0][0], saved[1][0]) << "the macros differ from state to state";

    const auto load = [&p](const juce::MemoryBlock& chunk)
    {
        p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    };
    // Restores back to back on the message thread, the loop running only now and then, so that second
    // stages of earlier restores run after later first stages.
    std::mt19937 draws(34);
    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE(round);
        const auto k = draws() % states.size();
        // Seeds from 100 up differ from the 1 to 3 of the saved states, so matching values must
        // come from the load and not from what was there before.
        scramble(p, 100 + static_cast<std::uint32_t>(round));
        load(states[k]);
        EXPECT_EQ(valueBits(p), saved[k]) << "at once";
        // True in rounds 3, 7, 11 and so on up to 23, so the second stages of four restores queue
        // up before the loop runs.
        if (round % 4 == 3)
        {
            ASSERT_TRUE(finishRestores(p));
            EXPECT_EQ(valueBits(p), saved[k]) << "after the loop";
            EXPECT_EQ(chunkOf(p), states[k]) << "the state reads back as loaded";
        }
    }

    // From a host thread while the message thread runs its loop.
    for (std::size_t k = 0; k < states.size(); ++k)
    {
        scramble(p, 200 + static_cast<std::uint32_t>(k));
        std::vector<std::uint32_t> onReturn;
        std::atomic<bool> done{false};
        std::thread host(
            [&]
            {
                load(states[k]);
                // Read on the host thread, because the loop below may run the second stage before
                // the join and hide what the call itself left behind.
                onReturn = valueBits(p);
                done = true;
            });
        dispatchUntil([&] { return done.load(); });
        host.join();
        EXPECT_EQ(onReturn, saved[k]);
        ASSERT_TRUE(finishRestores(p));
        EXPECT_EQ(valueBits(p), saved[k]);
    }
}

// A host may save right after it restores (a project saved at once, a track duplicated): the save holds
// the restored rows, whether it comes from the message thread before its loop ran or from a host thread.
TEST(QMPluginProcessorRestoreStages, ASaveRightAfterARestoreHoldsTheRestoredRows)
{
    StateTestProcessor p;
    const auto withEffect = [&p](const char* type)
    {
        // The old row has to go first: getChildByName returns the first match, so a second
        // effectRow_0 would be hidden behind it. The new element is released because the parent
        // takes ownership.
        auto xml = xmlOf(p);
        if (auto* old = xml->getChildByName("effectRow_0"))
            xml->removeChildElement(old, true);
        xml->addChildElement(juce::parseXML(juce::String("<effectRow_0><effects><effect_0 type=\"") + type +
                                            "\"/></effects></effectRow_0>")
                                 .release());
        return xml;
    };
    const auto firstEffect = [](const juce::XmlElement& state)
    {
        // A missing level gives "none", so a lost row shows up as a failed comparison and not as a
        // null access.
        const auto* row = state.getChildByName("effectRow_0");
        const auto* effects = row != nullptr ? row->getChildByName("effects") : nullptr;
        const auto* effect = effects != nullptr ? effects->getChildByName("effect_0") : nullptr;
        return effect != nullptr ? effect->getStringAttribute("type") : juce::String("none");
    };
    // Both states are built before the first restore, because building one saves the processor,
    // and a save brings pending rows into place.
    const auto flanger = withEffect("flange");
    const auto phaser = withEffect("phaser");

    restore(p, *flanger);
    restore(p, *phaser);
    ASSERT_EQ(p.getPendingRestores(), 2) << "both second stages wait for the loop";
    EXPECT_EQ(firstEffect(*xmlOf(p)), "phaser") << "saved on the message thread before the loop ran";
    EXPECT_TRUE(p.rowsRunning());
    ASSERT_TRUE(finishRestores(p));
    EXPECT_EQ(firstEffect(*xmlOf(p)), "phaser") << "the queued stages change nothing afterwards";
    EXPECT_TRUE(p.rowsRunning());

    juce::String savedOnHostThread;
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            // The rows hold the phaser at this point, so a save that missed the pending rebuild
            // would report "phaser".
            restore(p, *flanger);
            savedOnHostThread = firstEffect(*xmlOf(p));
            done = true;
        });
    dispatchUntil([&] { return done.load(); });
    host.join();
    EXPECT_EQ(savedOnHostThread, "flange") << "saved on a host thread at once";
    ASSERT_TRUE(finishRestores(p));
    EXPECT_EQ(firstEffect(*xmlOf(p)), "flange");
    EXPECT_TRUE(p.rowsRunning());
}
