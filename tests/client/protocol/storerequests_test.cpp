// The client messages of the store and the market, byte for byte, with the
// items of the synthetic world: 101 (65 00) is classified, 102 (66 00) is
// not.

#include "requesttable.h"

#include <support/luafixture.h>
#include <support/syntheticgameworld.h>

namespace {

using requesttable::atVersion;
using requesttable::RequestRow;

// Fixture that gives the request rows the client's Lua API and the loaded thing types. The market
// rows need the types, because the same call writes a tier byte for one item and none for the
// other.
class StoreRequestsTest : public LuaFixture
{
protected:
    StoreRequestsTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        // The base fixture comes up before the types are loaded, and TearDown undoes the two in
        // the reverse order.
        LuaFixture::SetUp();
        SyntheticGameWorld::loadThingTypes();
    }

    void TearDown() override
    {
        // Clears what SetUp loaded, so that the synthetic types do not stay behind for a later
        // test.
        SyntheticGameWorld::clear();
        LuaFixture::TearDown();
    }
};

}

namespace requesttable {

// Each row is a name, a profile, the call to make and the bytes expected in hex. Integers go low
// byte first, and a string follows its two-byte length, so "Bob" is 03 00 42 6F 62. The offer rows
// pass the same text, number and second text for every kind, so what is missing from the bytes is
// what that kind leaves out: kinds 0 and 6 end at the kind byte, 1, 2 and 4 add the first text, 3
// adds the 9 as well, and 5 adds all three.
std::vector<RequestRow> storeRows()
{
    using SyntheticGameWorld::kClassifiedItem;
    using SyntheticGameWorld::kPlainItem;
    // Stands for the layout before 1251, where a browse has no type byte: type 3 with item 101 is
    // just F5 65 00. The atVersion rows pin the exact steps: from 1096 to 1097 the page grows from
    // two bytes to four and the count shrinks from four to one.
    const GameProfile& old = GameProfiles::named("old");
    // Here a browse starts with its type, and the tier follows only when the type is 3 and the
    // item is classified.
    const GameProfile& latest = GameProfiles::named("latest");
    // 70000 is 70 11 01 00; 5000000000 is 00 F2 05 2A 01 00 00 00.
    return {
        {"the store opened", old, [](ProtocolGame& p) { p.sendOpenStore(1, "hi"); }, "FA"},
        {"the store opened, feature 75", old.with(Zmb::GameStoreServiceType), [](ProtocolGame& p) { p.sendOpenStore(1, "hi"); },
            "FA 01 02 00 68 69"},
        {"an offer bought, kind 0", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 0, "a", 9, "b"); }, "FC 70 11 01 00 00"},
        {"an offer bought, kind 1", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 1, "a", 9, "b"); },
            "FC 70 11 01 00 01 01 00 61"},
        {"an offer bought, kind 2", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 2, "a", 9, "b"); },
            "FC 70 11 01 00 02 01 00 61"},
        {"an offer bought, kind 3", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 3, "a", 9, "b"); },
            "FC 70 11 01 00 03 01 00 61 09"},
        {"an offer bought, kind 4", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 4, "a", 9, "b"); },
            "FC 70 11 01 00 04 01 00 61"},
        {"an offer bought, kind 5", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 5, "a", 9, "b"); },
            "FC 70 11 01 00 05 01 00 61 09 01 00 62"},
        {"an offer bought, kind 6", latest, [](ProtocolGame& p) { p.sendBuyStoreOffer(70000, 6, "a", 9, "b"); }, "FC 70 11 01 00 06"},
        {"the transaction history opened", latest, [](ProtocolGame& p) { p.sendOpenTransactionHistory(20); }, "FD 14"},
        {"a history page at 1096", atVersion("1098", 1096), [](ProtocolGame& p) { p.sendRequestTransactionHistory(2, 20); },
            "FE 02 00 14 00 00 00"},
        {"a history page at 1097", atVersion("1098", 1097), [](ProtocolGame& p) { p.sendRequestTransactionHistory(2, 20); },
            "FE 02 00 00 00 14"},
        {"coins transferred whole", latest, [](ProtocolGame& p) { p.sendTransferCoins("Bob", 70000); }, "EF 03 00 42 6F 62 70 11 01 00"},
        {"the most coins", latest, [](ProtocolGame& p) { p.sendTransferCoins("Bob", 4294967295); }, "EF 03 00 42 6F 62 FF FF FF FF"},

        {"the market left", latest, [](ProtocolGame& p) { p.sendMarketLeave(); }, "F4"},
        {"a browse of no item at 1250", atVersion("1098", 1250), [](ProtocolGame& p) { p.sendMarketBrowse(3, 0, 0); }, "F5 00 00"},
        {"a browse of no item at 1251", atVersion("1281", 1251), [](ProtocolGame& p) { p.sendMarketBrowse(3, 0, 0); }, "F5 03"},
        {"a browse of a classified item before 1251", old, [](ProtocolGame& p) { p.sendMarketBrowse(3, kClassifiedItem, 2); }, "F5 65 00"},
        {"a browse of a classified item: its tier", latest, [](ProtocolGame& p) { p.sendMarketBrowse(3, kClassifiedItem, 2); },
            "F5 03 65 00 02"},
        {"a browse of a plain item: no tier", latest, [](ProtocolGame& p) { p.sendMarketBrowse(3, kPlainItem, 2); }, "F5 03 66 00"},
        {"a browse of another type: no tier", latest, [](ProtocolGame& p) { p.sendMarketBrowse(2, kClassifiedItem, 2); }, "F5 02 65 00"},
        {"an offer of a classified item", latest,
            [](ProtocolGame& p) { p.sendMarketCreateOffer(1, kClassifiedItem, 2, 10, 5000000000, 1); },
            "F6 01 65 00 02 0A 00 00 F2 05 2A 01 00 00 00 01"},
        {"an offer of a plain item: 14 bytes", old, [](ProtocolGame& p) { p.sendMarketCreateOffer(1, kPlainItem, 2, 10, 5000000000, 1); },
            "F6 01 66 00 0A 00 00 F2 05 2A 01 00 00 00 01"},
        {"an offer cancelled", latest, [](ProtocolGame& p) { p.sendMarketCancelOffer(70000, 2); }, "F7 70 11 01 00 02 00"},
        {"an offer accepted", latest, [](ProtocolGame& p) { p.sendMarketAcceptOffer(70000, 2, 300); }, "F8 70 11 01 00 02 00 2C 01"},
    };
}

}

namespace {

TEST_F(StoreRequestsTest, eachRequestHoldsItsOpcodeAndFieldsInOrder)
{
    // A layout change in a sender needs its row in storeRows changed too, since the rows hold the
    // whole message from the opcode on.
    requesttable::expectRows(requesttable::storeRows());
}

} // namespace
