// g_crypt as scripts call it.

#include <framework/lua/luainterface.h>
#include <framework/net/crypt.h>
#include <support/luafixture.h>
#include <support/temporarydirectory.h>

#include <string>

namespace {

// Keeps the sealing key in a temporary directory of its own for each test, so that sealing does
// not touch the key directory otherwise in use.
class CryptApiTest : public LuaFixture
{
protected:
    CryptApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        g_crypt.setSealingKeyDirectory(m_keyDirectory.path());
    }

    void TearDown() override
    {
        // Members are destroyed after TearDown, so g_crypt lets go of the directory before it is
        // removed.
        g_crypt.setSealingKeyDirectory({});
        // The key is process-wide; without this, a later test expecting size 0 could find a key.
        g_crypt.rsaClearKey();
        LuaFixture::TearDown();
    }

    TemporaryDirectory m_keyDirectory;
};

TEST_F(CryptApiTest, UuidsAndSealedTextsReachScripts)
{
    // The pattern checks the version digit 4 and the variant digit; `and` then yields the length,
    // 32 hex digits plus 4 hyphens.
    EXPECT_EQ(text("g_crypt.genUUID():match('^%x+%-%x+%-4%x+%-[89ab]%x+%-%x+$') ~= nil and #g_crypt.genUUID()"), "36");
    // The zero byte shows that the text passes by length in both directions.
    run("sealed = g_crypt.encrypt('pass\\0word')");
    EXPECT_EQ(text("g_crypt.decrypt(sealed) == 'pass\\0word'"), "true");
    EXPECT_EQ(text("g_crypt.decrypt('not sealed')"), "");
    // Script texts are bound to the machine UUID, not to the fixed context.
    EXPECT_EQ(g_crypt.decrypt(text("sealed"), Crypt::SealContext::Fixed), "");
}

TEST_F(CryptApiTest, MachineUuidRulesReachScripts)
{
    EXPECT_EQ(text("g_crypt.setMachineUUID(g_crypt.getMachineUUID())"), "true");
    EXPECT_EQ(text("g_crypt.getMachineUUID() == g_crypt.getMachineUUID()"), "true");
    EXPECT_EQ(text("g_crypt.setMachineUUID('')"), "false");
    // Sealed in the fixed context, the text can be opened, so the call gets as far as the UUID
    // check; the final 'z' is no hex digit.
    g_lua.pushString(g_crypt.encrypt("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fz", Crypt::SealContext::Fixed));
    g_lua.setGlobal("notUuid");
    EXPECT_NE(errorOf("g_crypt.setMachineUUID(notUuid)").find("setMachineUUID: the sealed text does not hold a UUID"), std::string::npos);
}

TEST_F(CryptApiTest, RsaKeyAndSignatureReachScripts)
{
    EXPECT_EQ(text("g_crypt.rsaGetSize()"), "0");
    // 2^127 + 1 is no real key, but its size is what counts here.
    run("g_crypt.rsaSetPublicKey('170141183460469231731687303715884105729', '65537')");
    // 2^127 + 1 needs 128 bits, which are 16 bytes.
    EXPECT_EQ(text("g_crypt.rsaGetSize()"), "16");
    const uint32_t expected = g_crypt.generateDravelinSignature(2, 1412, 0xFFFFFFFF, 2, 3, 4, 1700000000, 200);
    // 4294967295 is 0xFFFFFFFF, so an argument beyond the signed 32-bit range must arrive
    // unchanged.
    EXPECT_EQ(text("g_crypt.generateDravelinSignature(2, 1412, 4294967295, 2, 3, 4, 1700000000, 200)"), std::to_string(expected));
}

}
