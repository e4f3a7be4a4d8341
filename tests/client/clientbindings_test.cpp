// g_client as scripts use it: the six opacities, stored as given.

#include <client/client.h>
#include <client/luabindings.h>

#include <framework/lua/luainterface.h>

#include <support/luafixture.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class ClientBindingsTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        registerClientBindings();
    }

    // The client is the process's one: every opacity goes back to its start.
    void TearDown() override
    {
        for (void (Client::*set)(float) : {&Client::setEffectAlpha, &Client::setMissileAlpha, &Client::setOwnSpellEffectAlpha,
                 &Client::setOtherPlayerSpellEffectAlpha, &Client::setCreatureSpellEffectAlpha, &Client::setBossAreaCreatureEffectAlpha})
            (g_client.*set)(1.0f);
        LuaFixture::TearDown();
    }
};

TEST_F(ClientBindingsTest, eachSetterStoresItsOpacityUnclampedWhereItsGetterReadsIt)
{
    struct Case
    {
        const char* setter;
        const char* argument;
        float (Client::*read)() const;
        float expected;
    };
    // The effect and missile opacities have no getter of their own: the
    // drawing reads them.
    for (const Case& row : {
             Case{"setOwnSpellEffectAlpha", "0.5", &Client::getOwnSpellEffectAlpha, 0.5f},
             Case{"setOtherPlayerSpellEffectAlpha", "2", &Client::getOtherPlayerSpellEffectAlpha, 2.0f},
             Case{"setCreatureSpellEffectAlpha", "-1", &Client::getCreatureSpellEffectAlpha, -1.0f},
             Case{"setBossAreaCreatureEffectAlpha", "'0.25'", &Client::getBossAreaCreatureEffectAlpha, 0.25f},
             Case{"setEffectAlpha", "2.5", &Client::getEffectAlpha, 2.5f},
             Case{"setMissileAlpha", "nil", &Client::getMissileAlpha, 0.0f},
         }) {
        SCOPED_TRACE(row.setter);
        run(std::string("g_client.") + row.setter + "(" + row.argument + ")");
        EXPECT_EQ((g_client.*row.read)(), row.expected);
    }
    // Each getter reads its own opacity, as a plain number.
    EXPECT_EQ(text("g_client.getOwnSpellEffectAlpha()"), "0.5");
    EXPECT_EQ(text("g_client.getOtherPlayerSpellEffectAlpha()"), "2");
    EXPECT_EQ(text("g_client.getCreatureSpellEffectAlpha()"), "-1");
    EXPECT_EQ(text("g_client.getBossAreaCreatureEffectAlpha()"), "0.25");
    EXPECT_EQ(text("getmetatable(g_client)"), "nil");
}

TEST_F(ClientBindingsTest, anOpacityThatIsNoNumberIsALuaErrorAndStoresNothing)
{
    const std::string error = errorOf("g_client.setOwnSpellEffectAlpha({})");
    EXPECT_NE(error.find("C++ call failed: "), std::string::npos) << error;
    EXPECT_EQ(g_client.getOwnSpellEffectAlpha(), 1.0f);
}

} // namespace
