/*
 * Checks the feature switches of a game session and the version numbers set on it, first through
 * the C++ class and then through the g_game table that scripts use. The C++ tests switch features
 * on local Game objects, so the global session is read there but not changed. The Lua tests run
 * each step as a script and read the outcome back as text or as an error message. Those steps do
 * change the global session, which is why their fixture sets both versions back to 0 after each
 * test.
 */
#include <client/game/game.h>

#include <support/luafixture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The cast lets tests go through features by number, including numbers that lie past the last
// feature.
Zmb::GameFeature feature(int number)
{
    return static_cast<Zmb::GameFeature>(number);
}

TEST(GameFeatures, AllOffAtStart)
{
    const Game game;
    for (int number = 0; number < Zmb::LastGameFeature; ++number) {
        EXPECT_FALSE(game.getFeature(feature(number))) << number;
        // The global session is checked too, so this holds only while no earlier test in the same
        // process leaves a feature on.
        EXPECT_FALSE(g_game.getFeature(feature(number))) << number;
    }
}

TEST(GameFeatures, EachFeatureIsItsOwnBit)
{
    Game game;
    // 63 and 64, like 127 and 128, lie on either side of a multiple of 64, where a bit set stored
    // in 64-bit words moves on to its next word. 144 is the highest number accepted, since 145 is
    // refused below.
    for (const int number : {0, 12, 44, 63, 64, 118, 127, 128, 138, 144}) {
        SCOPED_TRACE(number);
        game.enableFeature(feature(number));
        EXPECT_TRUE(game.getFeature(feature(number)));
        // The neighbour below must stay off; 0 has none, so 1 stands in. In the round for 64 this
        // looks at 63, which the round before has switched off again.
        EXPECT_FALSE(game.getFeature(feature(number == 0 ? 1 : number - 1)));
        game.setFeature(feature(number), false);
        EXPECT_FALSE(game.getFeature(feature(number)));
        game.setFeature(feature(number), true);
        game.disableFeature(feature(number));
        EXPECT_FALSE(game.getFeature(feature(number)));
    }
}

TEST(GameFeatures, NumbersPastTheLastAreRefused)
{
    Game game;
    for (const int number : {145, 200, 255}) {
        SCOPED_TRACE(number);
        EXPECT_THROW(game.enableFeature(feature(number)), std::out_of_range);
        EXPECT_THROW(game.setFeature(feature(number), true), std::out_of_range);
        try {
            (void)game.getFeature(feature(number));
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid bitset position");
        }
    }
    // A refused number must not have landed on some valid bit on its way to the exception.
    for (int number = 0; number < Zmb::LastGameFeature; ++number)
        EXPECT_FALSE(game.getFeature(feature(number))) << number;
}

} // namespace

namespace {

class GameVersionApiTest : public LuaFixture
{
protected:
    GameVersionApiTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        // Each reported change appends one entry, so the length of the list tells a version that
        // was set anew from one that was merely repeated or refused.
        run(R"(
            changes = {}
            function g_game.onClientVersionChange(v) changes[#changes + 1] = 'client ' .. v end
            function g_game.onProtocolVersionChange(v) changes[#changes + 1] = 'protocol ' .. v end
        )");
    }
    void TearDown() override
    {
        // The setters report changes to Lua handlers, so the reset comes while the Lua state still
        // exists.
        g_game.setClientVersion(0);
        g_game.setProtocolVersion(0);
        LuaFixture::TearDown();
    }
};

TEST_F(GameVersionApiTest, VersionsAreCheckedAndReported)
{
    // The repeated 1100 must add no entry: three calls, two reports.
    run("g_game.setClientVersion(1100) g_game.setClientVersion(1100) g_game.setProtocolVersion(1281)");
    EXPECT_EQ(text("table.concat(changes, ', ')"), "client 1100, protocol 1281");
    EXPECT_EQ(text("g_game.getClientVersion() .. ' ' .. g_game.getProtocolVersion()"), "1100 1281");

    EXPECT_THAT(errorOf("g_game.setProtocolVersion(739)"), testing::HasSubstr("Protocol version 739 not supported"));
    EXPECT_THAT(errorOf("g_game.setClientVersion(1512)"), testing::HasSubstr("Client version 1512 not supported"));
    // A refused version is neither stored nor reported: the client version is still 1100 and the
    // list still has its two entries.
    EXPECT_EQ(text("g_game.getClientVersion() .. ' ' .. #changes"), "1100 2");
    // 0 is accepted although it lies below the refused 739; it takes the version back to unset.
    run("g_game.setProtocolVersion(0)");
    EXPECT_EQ(text("g_game.getProtocolVersion()"), "0");
}

TEST_F(GameVersionApiTest, ANewClientVersionClearsTheFeatures)
{
    run("g_game.setClientVersion(1100) g_game.enableFeature(59) g_game.setFeature(144, true)");
    EXPECT_EQ(text("tostring(g_game.getFeature(59)) .. tostring(g_game.getFeature(144))"), "truetrue");
    // Setting the version already in force is no change, so the features survive it; the move to
    // 860 then clears both.
    run("g_game.setClientVersion(1100)");
    EXPECT_EQ(text("g_game.getFeature(59)"), "true");
    run("g_game.setClientVersion(860)");
    EXPECT_EQ(text("tostring(g_game.getFeature(59)) .. tostring(g_game.getFeature(144))"), "falsefalse");
}

TEST_F(GameVersionApiTest, FeatureNumbersAreCheckedBeforeTheyAreNarrowed)
{
    // Cut down to eight bits, 256 would become 0 and 300 would become 44, both valid features, so
    // the check has to see the full number.
    for (const char* call : {"g_game.enableFeature(256)", "g_game.getFeature(145)", "g_game.setFeature(-1, true)", "g_game.disableFeature(300)"}) {
        SCOPED_TRACE(call);
        EXPECT_THAT(errorOf(call), testing::HasSubstr("invalid bitset position"));
    }
    EXPECT_EQ(text("g_game.getFeature(0)"), "false");
}

TEST_F(GameVersionApiTest, ProtobufAssetsNeedANewProtocolWithoutTheSpriteFileFeature)
{
    EXPECT_EQ(text("g_game.isUsingProtobuf()"), "false");
    run("g_game.setProtocolVersion(1281)");
    EXPECT_EQ(text("g_game.isUsingProtobuf()"), "true");
    run("g_game.enableFeature(100)");
    EXPECT_EQ(text("g_game.isUsingProtobuf()"), "false");
    // The feature goes off first, so the last answer depends on the version alone: 1280 is too
    // old, 1281 is enough.
    run("g_game.disableFeature(100) g_game.setProtocolVersion(1280)");
    EXPECT_EQ(text("g_game.isUsingProtobuf()"), "false");
}

} // namespace
