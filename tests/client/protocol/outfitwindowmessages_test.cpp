// The outfit window: its steps at the versions and features where they
// change, the look-type ranges, the same window over every profile, and a
// window cut short. The session opens it with a creature wearing the
// current outfit and, with mounts, one showing the mount.

#include "windowmessagetest.h"

#include <string>
#include <vector>

namespace {

using Writer = ServerMessageWriter;

class OutfitWindowMessagesTest : public WindowMessageTest
{};

// The four colours differ, so two read in the wrong order would change the text below. Without
// feature 42 these fields take five bytes: one for the look type and four for the colours.
const Writer::OutfitFields kWorn{.lookType = 1, .head = 1, .body = 2, .legs = 3, .feet = 4};
// Of a creature, the outfit as the scripts see it, by the features' keys.
const std::string kWornShown = "{outfit={auxType=0, body=2, category=1, feet=4, head=1, legs=3, type=1}}";
// A range carries only its two ends, so each look from the first to the last, both included, comes
// with an empty name and zeros.
const std::string kThreeLooks = R"({{128, "", 0, 0, 0}, {129, "", 0, 0, 0}, {130, "", 0, 0, 0}})";
const std::vector<Writer::WindowOutfit> kCitizen = {{.lookType = 1, .name = "Citizen", .addons = 3}};

// For profiles without feature 49, where the window sends a range in place of an outfit list.
Writer::OutfitWindow rangeWindow(uint16_t first, uint16_t last)
{
    return {.current = kWorn, .firstLookType = first, .lastLookType = last};
}

// The Horse of mode 1 carries a value and the Camel does not, so one list covers both entry
// lengths. At 1281 that is a two-byte count, 14 bytes for the Horse and 10 for the Camel, the 26
// in the rows. The value 9 takes four of those bytes but does not reach the scripts.
Writer::OutfitWindow mountWindow(uint16_t mount)
{
    Writer::OutfitWindow window{.current = kWorn, .outfits = kCitizen};
    window.current.mount = mount;
    window.mounts = {{.id = 368, .name = "Horse", .mode = 1, .value = 9}, {.id = 369, .name = "Camel"}};
    return window;
}

// The window's arguments after the creature, nothing but the outfits
// given.
std::string openedWith(const std::string& creature, const std::string& outfits, const std::string& rest = "nil, {}, {}, {}, {}, {}, {}")
{
    // The default rest is nil for the creature showing the mount, then six empty lists: mounts,
    // familiars, wings, auras, effects and shaders, in that order.
    return "onOpenOutfitWindow(" + creature + ", " + outfits + ", " + rest + ")";
}

// With feature 12 the mount key is there even for mount 0, between legs and type because the keys
// are in alphabetical order.
std::string mountedShown(uint16_t mount)
{
    const std::string id = std::to_string(mount);
    return "{outfit={auxType=0, body=2, category=1, feet=4, head=1, legs=3, mount=" + id + ", type=1}}";
}

// A mount of look 0 shows as the effect outfit.
std::string mountPreviewShown(uint16_t mount)
{
    // Mount 1 gives category 1 and type 1, mount 0 gives category 4 and type 0. The mount is the
    // look type here, so the mount key itself stays 0.
    const int category = mount == 0 ? 4 : 1;
    return "{outfit={auxType=0, body=0, category=" + std::to_string(category) +
        ", feet=0, head=0, legs=0, mount=0, type=" + std::to_string(mount) + "}}";
}

// The sums count the message's bytes without the opcode, one term per step: 5 + 2 is the worn
// outfit and the two ends of the range. A text takes two bytes more than its letters. At 1281 the
// counts of outfits and mounts take two bytes instead of one, and each entry has a mode even
// without feature 142.
std::vector<WindowMessageCase> outfitWindowCases()
{
    using Zmb::GameFamiliars;
    using Zmb::GameLooktypeU16;
    using Zmb::GameMounts;
    using Zmb::GameOutfitList;
    using Zmb::GameOutfitModes;
    // A mode adds one byte and mode 1 four more for the value, so Citizen grows from 12 bytes to
    // 17 and Hunter only from 11 to 12. Hunter's 99 is not sent, so its value shows as 0. The rows
    // capture this list by copy because they run after the function has returned.
    const std::vector<Writer::WindowOutfit> twoOutfits = {
        {.lookType = 1, .name = "Citizen", .addons = 3, .mode = 1, .value = 77}, {.lookType = 2, .name = "Hunter", .mode = 2, .value = 99}};
    // The range ending at 65535 tests the end of the count: a sixteen-bit counter stepping past it
    // would wrap to 0 and never leave the range.
    return {
        {"without 49: the range 128 to 130", profileAt(1098), [](Writer& w) { w.outfitWindow(rangeWindow(128, 130)); }, 5 + 2,
            {openedWith(kWornShown, kThreeLooks)}},
        {"without 49: the range 131 to 130 is empty", profileAt(1098), [](Writer& w) { w.outfitWindow(rangeWindow(131, 130)); }, 5 + 2,
            {openedWith(kWornShown, "{}")}},
        {"with 42: the range 65534 to 65535", profileAt(1098, {GameLooktypeU16}),
            [](Writer& w) { w.outfitWindow(rangeWindow(65534, 65535)); }, 6 + 4,
            {openedWith(kWornShown, R"({{65534, "", 0, 0, 0}, {65535, "", 0, 0, 0}})")}},
        {"with 42: a range of 65535 alone ends there", profileAt(1098, {GameLooktypeU16}),
            [](Writer& w) { w.outfitWindow(rangeWindow(65535, 65535)); }, 6 + 4, {openedWith(kWornShown, R"({{65535, "", 0, 0, 0}})")}},
        {"at 1280 with 49: no modes", profileAt(1280, {GameOutfitList}),
            [=](Writer& w) { w.outfitWindow({.current = kWorn, .outfits = twoOutfits}); }, 5 + 1 + 12 + 11,
            {openedWith(kWornShown, R"({{1, "Citizen", 3, 0, 0}, {2, "Hunter", 0, 0, 0}})")}},
        {"at 1280 with 49 and 142: modes, the value of mode 1", profileAt(1280, {GameOutfitList, GameOutfitModes}),
            [=](Writer& w) { w.outfitWindow({.current = kWorn, .outfits = twoOutfits}); }, 5 + 1 + 17 + 12,
            {openedWith(kWornShown, R"({{1, "Citizen", 3, 1, 77}, {2, "Hunter", 0, 2, 0}})")}},
        {"at 1280 with 12: mounts without modes", profileAt(1280, {GameOutfitList, GameMounts}),
            [](Writer& w) {
                Writer::OutfitWindow window = mountWindow(1);
                // The empty list still sends its one-byte count, the first 1 in the sum; the
                // second is the count of the mounts, at 9 bytes each without a mode.
                window.outfits = {};
                w.outfitWindow(window);
            },
            7 + 1 + 1 + 9 + 9,
            {openedWith(mountedShown(1), "{}", mountPreviewShown(1) + R"(, {{368, "Horse", 0}, {369, "Camel", 0}}, {}, {}, {}, {}, {})")}},
        {"at 1281 mounted: the mount's colours, no four bytes", profileAt(1281, {GameOutfitList, GameMounts}),
            [](Writer& w) { w.outfitWindow(mountWindow(1)); }, 11 + 15 + 26 + 3,
            {openedWith(mountedShown(1), R"({{1, "Citizen", 3, 0, 0}})",
                mountPreviewShown(1) + R"(, {{368, "Horse", 1}, {369, "Camel", 0}}, {}, {}, {}, {}, {})")}},
        {"at 1281 unmounted: four bytes after the outfit", profileAt(1281, {GameOutfitList, GameMounts}),
            [](Writer& w) { w.outfitWindow(mountWindow(0)); }, 7 + 4 + 15 + 26 + 3,
            {openedWith(mountedShown(0), R"({{1, "Citizen", 3, 0, 0}})",
                mountPreviewShown(0) + R"(, {{368, "Horse", 1}, {369, "Camel", 0}}, {}, {}, {}, {}, {})")}},
        {"at 1281 without 12: four bytes after the outfit", profileAt(1281, {GameOutfitList}),
            [](Writer& w) { w.outfitWindow({.current = kWorn, .outfits = kCitizen}); }, 5 + 4 + 15 + 3,
            {openedWith(kWornShown, R"({{1, "Citizen", 3, 0, 0}})")}},
        {"with 138: the familiar, and four bytes more after one of mode 1", profileAt(1098, {GameOutfitList, GameFamiliars}),
            [](Writer& w) {
                // The worn familiar takes two bytes after the outfit. The list has a two-byte
                // count, then 13 bytes for the Wolf with its value and 8 for the Cat, of which the
                // scripts get only id and name.
                w.outfitWindow({.current = kWorn,
                    .familiar = 900,
                    .familiars = {{.id = 801, .name = "Wolf", .mode = 1, .value = 5}, {.id = 802, .name = "Cat"}}});
            },
            5 + 2 + 1 + 2 + 13 + 8,
            {openedWith("{outfit={auxType=0, body=2, category=1, familiar=900, feet=4, head=1, legs=3, type=1}}", "{}",
                R"(nil, {}, {{801, "Wolf"}, {802, "Cat"}}, {}, {}, {}, {})")}},
        // A creature keeps no looks of feature 118 in its outfit: only the
        // size shows those of the current outfit read.
        {"with 118: the current outfit's looks and the four lists", profileAt(1098, {GameOutfitList, Zmb::GameWingsAurasEffectsShader}),
            [](Writer& w) {
                // Three looks of two bytes each and "halo" with its length, six more, raise the
                // outfit from 5 bytes to 17. The lone 1 between 8 and 9 is the count of the list
                // left empty between wings and effects.
                Writer::OutfitWindow window{.current = kWorn};
                window.current.wings = 5;
                window.current.aura = 6;
                window.current.effect = 7;
                window.current.shader = "halo";
                window.wings = {{1, "Bat"}};
                window.effects = {{3, "Fire"}};
                window.shaders = {{4, "Glow"}};
                w.outfitWindow(window);
            },
            17 + 1 + 8 + 1 + 9 + 9,
            {openedWith(R"({outfit={auras=0, auxType=0, body=2, category=1, effects=0, feet=4, head=1, legs=3, )"
                        R"(shaders="Outfit - Default", type=1, wings=0}})",
                "{}", R"(nil, {}, {}, {{1, "Bat"}}, {}, {{3, "Fire"}}, {{4, "Glow"}})")}},
        {"at 1412 with every step",
            profileAt(1412,
                {GameLooktypeU16, Zmb::GameOutfitAddons, GameOutfitList, GameMounts, GameFamiliars, Zmb::GameWingsAurasEffectsShader}),
            [](Writer& w) {
                // The outfit's 21 bytes are 7 for look type, colours and addons, 2 for the mount,
                // 4 for its colours, 6 for three looks and 2 for an empty shader name. The final 4
                // are the one-byte counts of four empty lists.
                Writer::OutfitWindow window{.current = kWorn, .familiar = 900};
                window.current.mount = 1;
                window.outfits = {{.lookType = 1, .name = "Citizen", .addons = 3, .mode = 1, .value = 77}};
                window.mounts = {{.id = 368, .name = "Horse"}};
                window.familiars = {{.id = 801, .name = "Wolf"}};
                w.outfitWindow(window);
            },
            21 + 2 + 19 + 12 + 11 + 3 + 4,
            {openedWith(R"({outfit={addons=0, auras=0, auxType=0, body=2, category=1, effects=0, familiar=900, feet=4, head=1, legs=3, )"
                        R"(mount=1, shaders="Outfit - Default", type=1, wings=0}})",
                R"({{1, "Citizen", 3, 1, 77}})",
                R"({outfit={addons=0, auras=0, auxType=0, body=0, category=1, effects=0, familiar=0, feet=0, head=0, legs=0, mount=0, )"
                R"(shaders="Outfit - Default", type=1, wings=0}}, {{368, "Horse", 0}}, {{801, "Wolf"}}, {}, {}, {}, {})")}},
    };
}

TEST_F(OutfitWindowMessagesTest, eachLayoutReadsItsStepsAndOpensTheWindow)
{
    expectRowsRead(outfitWindowCases());
}

// Sharing the table means that a layout added for the full read is also tested with its end
// missing.
TEST_F(OutfitWindowMessagesTest, aWindowCutShortOpensNothing)
{
    expectRowsCutShortRaiseNothing(outfitWindowCases());
}

TEST_F(OutfitWindowMessagesTest, everyProfileOpensTheSameWindow)
{
    std::vector<WindowMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        // The size is left open because only the opened window has to agree between profiles. The
        // looks 128 to 130 fit in one byte, so the range works with or without feature 42.
        rows.push_back({std::string(profile.name), profile, [](Writer& w) { w.outfitWindow(rangeWindow(128, 130)); }, std::nullopt,
            {openedWith(kWornShown, kThreeLooks)}});
    }
    expectRowsRead(rows);
}

} // namespace
