#include "mts/MtsClient.h"

#include "FakeMtsMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using mts::MtsClient;

namespace
{

// Requires all keys to follow 12-tone equal temperament with key 69 at 440 Hz, asked without a
// channel (-1) and on the first and last channel.
void expectOwnTable(const MtsClient& client, const char* what)
{
    for (int n = 0; n < MtsClient::numNotes; ++n)
        for (const int channel : {-1, 0, 15})
            ASSERT_DOUBLE_EQ(client.noteFrequency(n, channel), 440.0 * std::pow(2.0, (n - 69) / 12.0))
                << what << " note " << n;
}

class MtsClientWithMaster : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(master.loaded()) << FakeMtsMaster::path; }

    // A master table a few cents away from equal temperament, so that its use shows.
    void fillMasterTable(int channel, double cents)
    {
        for (int n = 0; n < MtsClient::numNotes; ++n)
            master.setFrequency(channel, n, MtsClient::ownFrequency(n) * std::exp2(cents / 1200.0));
    }

    FakeMtsMaster master;
};

} // namespace

TEST(MtsClient, WithoutTheLibraryThereIsNoMasterAndTheOwnTableAnswers)
{
    for (const std::string& path :
         {std::string(), std::string("/nonexistent/libMTS.so"), std::string("libMTS.so")})
    {
        MtsClient client(path);
        EXPECT_FALSE(client.isLibraryLoaded()) << path << ": a bare name is never searched for";
        EXPECT_FALSE(client.hasMaster()) << path;
        EXPECT_FALSE(client.shouldFilterNote(60, 0)) << path;
        EXPECT_FALSE(client.shouldFilterNote(60, -1)) << path;
        EXPECT_EQ(client.scaleName(), "12-TET") << path;
        expectOwnTable(client, path.c_str());
    }
    // 69 + 128 = 197 wraps back to key 69.
    EXPECT_DOUBLE_EQ(MtsClient(std::string()).noteFrequency(69 + 128, -1), 440.0) << "keys wrap";
}

TEST(MtsClient, SearchesOnlyAbsoluteSystemFolders)
{
    for (const char* folder : MtsClient::systemLibraryFolders())
        EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
}

TEST(MtsClient, ALibraryWithoutTheEntryPointsIsNoMaster)
{
    // The maths library loads like any other but exports none of the tuning functions. That
    // separates "loaded" from "has a master".
    const char* other = "/lib/x86_64-linux-gnu/libm.so.6";
    if (!std::filesystem::exists(other))
        GTEST_SKIP() << other;
    MtsClient client{std::string(other)};
    EXPECT_TRUE(client.isLibraryLoaded());
    EXPECT_FALSE(client.hasMaster());
    EXPECT_FALSE(client.shouldFilterNote(60, 3));
    expectOwnTable(client, "no entry points");
}

TEST_F(MtsClientWithMaster, RegistersWhileItLives)
{
    const int before = master.clientCount();
    {
        MtsClient client{std::string(FakeMtsMaster::path)};
        EXPECT_TRUE(client.isLibraryLoaded());
        EXPECT_EQ(master.clientCount(), before + 1);
    }
    EXPECT_EQ(master.clientCount(), before);
}

TEST_F(MtsClientWithMaster, UsesTheMasterTablesOnlyWhileAMasterRuns)
{
    fillMasterTable(-1, 25.0);
    fillMasterTable(3, -30.0);
    // Both tables are filled, but channel 3 alone is switched to its own tuning. Channel 4 must
    // therefore get the single table.
    master.setMultiChannel(3, true);
    MtsClient client{std::string(FakeMtsMaster::path)};

    EXPECT_FALSE(client.hasMaster());
    expectOwnTable(client, "library loaded, no master running");

    // The client already exists when the master starts, so it has to ask for the master's state
    // again and not keep the answer from its construction.
    master.setRunning(true);
    ASSERT_TRUE(client.hasMaster());
    // 25 cents up is a factor of about 1.01455, or 446.40 Hz for key 69. 30 cents down gives about
    // 432.44 Hz.
    const double up = std::exp2(25.0 / 1200.0);
    const double down = std::exp2(-30.0 / 1200.0);
    EXPECT_DOUBLE_EQ(client.noteFrequency(69, -1), 440.0 * up);
    EXPECT_DOUBLE_EQ(client.noteFrequency(69, 3), 440.0 * down) << "the channel asks for its own table";
    EXPECT_DOUBLE_EQ(client.noteFrequency(69, 4), 440.0 * up) << "no multi-channel tuning on channel 4";
    EXPECT_DOUBLE_EQ(client.noteFrequency(69, 16), 440.0 * up) << "no such channel";
    EXPECT_TRUE(client.usesMultiChannelTuning(3));
    EXPECT_FALSE(client.usesMultiChannelTuning(4));

    // The tables are read where they live: later changes by the master are heard.
    master.setFrequency(-1, 60, 250.0);
    EXPECT_DOUBLE_EQ(client.noteFrequency(60, 0), 250.0);

    // The table still holds 250 Hz for key 60, yet a stopped master no longer counts.
    master.setRunning(false);
    EXPECT_DOUBLE_EQ(client.noteFrequency(60, 0), MtsClient::ownFrequency(60));
}

TEST_F(MtsClientWithMaster, UnusableMasterFrequenciesFallBackToTheOwnTable)
{
    master.setRunning(true);
    // 2.0e6 is finite and positive but too high to be accepted.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          0.0,
                          -440.0,
                          2.0e6};
    MtsClient client{std::string(FakeMtsMaster::path)};
    for (const double hz : bad)
    {
        master.setFrequency(-1, 69, hz);
        EXPECT_DOUBLE_EQ(client.noteFrequency(69, -1), 440.0) << hz;
        // -1 marks the variable, so a write by the refusing call would be seen.
        double given = -1.0;
        EXPECT_FALSE(client.masterFrequency(69, -1, given)) << hz;
        EXPECT_EQ(given, -1.0) << hz << ": nothing is written for an unusable value";
    }
    master.setFrequency(-1, 69, 441.0);
    double given = 0.0;
    ASSERT_TRUE(client.masterFrequency(69, -1, given));
    EXPECT_EQ(given, 441.0);
}

// The stand-in a test sets for clients made afterwards: the default constructor loads it instead of
// searching, and only a path counts.
TEST_F(MtsClientWithMaster, ClientsMadeAfterAChosenLibraryLoadIt)
{
    master.setRunning(true);
    master.setFrequency(-1, 69, 430.0);
    const int before = master.clientCount();
    // The choice is static and applies to default-constructed clients from here on, so the test
    // has to undo it before it ends.
    MtsClient::useLibraryInstead(FakeMtsMaster::path);
    {
        MtsClient client;
        EXPECT_EQ(master.clientCount(), before + 1);
        EXPECT_DOUBLE_EQ(client.noteFrequency(69, -1), 430.0);
    }
    for (const std::string& path : {std::string(), std::string("libzezi-fake-mts-master.so")})
    {
        MtsClient::useLibraryInstead(path);
        MtsClient client;
        EXPECT_EQ(master.clientCount(), before) << path << ": back to the system folders";
    }
    MtsClient::useLibraryInstead({});
}

TEST_F(MtsClientWithMaster, FiltersNotesOnlyWhileAMasterRuns)
{
    // The filters are set before the master runs, so the first two checks fail if the client
    // passes the query on without asking for a master.
    master.setFiltered(-1, 61, true);
    master.setFiltered(2, 62, true);
    MtsClient client{std::string(FakeMtsMaster::path)};
    EXPECT_FALSE(client.shouldFilterNote(61, -1)) << "no master running";
    EXPECT_FALSE(client.shouldFilterNote(62, 2));

    master.setRunning(true);
    EXPECT_TRUE(client.shouldFilterNote(61, -1));
    EXPECT_TRUE(client.shouldFilterNote(62, 2)) << "a channel asks the multi-channel filter";
    EXPECT_FALSE(client.shouldFilterNote(62, 3));
    // Key 61 is filtered in the single-channel list alone, and a query with a channel does not
    // look there.
    EXPECT_FALSE(client.shouldFilterNote(61, 2));
    // Unlike the frequency lookup, filtering does not wrap the key: 189 is not treated as 61.
    EXPECT_FALSE(client.shouldFilterNote(128 + 61, -1)) << "no key beyond 127 reaches the master";
    EXPECT_FALSE(client.shouldFilterNote(-1, -1));
}

TEST_F(MtsClientWithMaster, AMasterWithoutTablesCountsAsAbsent)
{
    // The master reports itself as running but hands out null tables. The client must then ignore
    // its filter as well, although key 60 is set.
    master.offerTables(false);
    master.setRunning(true);
    master.setFiltered(-1, 60, true);
    MtsClient client{std::string(FakeMtsMaster::path)};
    EXPECT_FALSE(client.hasMaster());
    EXPECT_FALSE(client.shouldFilterNote(60, -1));
    expectOwnTable(client, "no tables offered");
}

TEST_F(MtsClientWithMaster, ScaleNameComesFromARunningMaster)
{
    MtsClient client{std::string(FakeMtsMaster::path)};
    EXPECT_EQ(client.scaleName(), "12-TET");
    EXPECT_EQ(client.masterScaleName(), "");
    master.setRunning(true);
    EXPECT_EQ(client.scaleName(), "Fake master scale");
    EXPECT_EQ(client.masterScaleName(), "Fake master scale");
    // A running master may have no name. The null must become an empty string or the default name.
    master.setScaleName(nullptr);
    EXPECT_EQ(client.scaleName(), "12-TET");
    EXPECT_EQ(client.masterScaleName(), "");
}
