// Writes the seeds of the fuzz target fuzz_game_prey_wheel, and the prey,
// imbuing, proficiency and wheel messages' seeds of fuzz_game_dispatch, with
// the server message writer: run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GamePreyWheelSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <string>

namespace preywheelseedstest {
namespace {

// The target's header: profile, client and protocol version (0: the
// profile's, else an entry of its list plus one), the feature switches.
constexpr uint8_t kOwnVersion = 0;
// A value of 1 picks entry 0 of the target's version list. The messages behind this byte must be
// written with a profile of the same version, or the target would read them in another form.
constexpr uint8_t kVersion850 = 1;
// Entry 3 of the same list, plus one. Both constants depend on the order of that list, so they
// change when an entry is put in front of theirs.
constexpr uint8_t kVersion1149 = 4;
// Bit 0: feature 132; bits 1 and 2: features 42 and 44.
constexpr uint8_t kProficiencyPerks = 0x01;
// Both bits together make 0x06. They have to match the two features switched on in the profile
// that writes the wide outfits seed.
constexpr uint8_t kWideOutfits = 0x02 | 0x04;
constexpr uint32_t kPlayer = 0x10000002;
constexpr uint32_t kMonster = 0x40000001;

using GamePreyWheelSeeds = LuaFixture;
using PreyCreature = ServerMessageWriter::PreyCreature;
using ImbuementFields = ServerMessageWriter::ImbuementFields;

// The braces build the string from four single characters, so zero bytes are kept, where a C
// string would end at the first one. With index 2 and no override or switch the header is 02 00 00
// 00.
std::string preyWheelHeader(uint8_t index, uint8_t clientVersion, uint8_t protocolVersion, uint8_t switches)
{
    return {static_cast<char>(index), static_cast<char>(clientVersion), static_cast<char>(protocolVersion), static_cast<char>(switches)};
}

std::string preyMessages(ServerMessageWriter& server)
{
    const PreyCreature rat{.name = "rat", .outfit = {.lookType = 1, .head = 2, .body = 3, .legs = 4, .feet = 5}};
    // The calls down to state 6 use each slot state from 0 to 6 once, so every form of the slot
    // message gets into the seed. The reroll time of 70000 is above 65535, the most a 16-bit field
    // can hold.
    server.preySlot({.slot = 0, .state = 0, .lock = 1, .rerollTime = 60}).preySlot({.slot = 1, .state = 1, .rerollTime = 70000});
    server.preySlot({.slot = 2, .state = 2, .creature = rat, .timeLeft = 3600, .bonusType = 1, .bonusValue = 250, .bonusGrade = 3});
    server.preySlot({.slot = 0, .state = 3, .choices = {rat, rat}}).preySlot({.slot = 1, .state = 4, .choices = {rat}, .wildcards = 2});
    // Race 1200 needs both bytes of a 16-bit id, while 35 leaves the upper one zero.
    server.preySlot({.slot = 2, .state = 5, .raceIds = {35, 1200}}).preySlot({.slot = 2, .state = 6, .raceIds = {35}});
    server.preyTimeLeft(1, 60).preyRerollPrice(500, 1, 2);
    return server.take();
}

std::string imbuingMessages(ServerMessageWriter& server)
{
    // The same imbuement serves as a slot's content, as an entry of the window's list and as the
    // scroll window's list. Its two sources reappear as the needed items, 25 of 103 and 5 of 999.
    const ImbuementFields imbuement{.id = 14, .tier = 5, .sources = {{103, "rope belt", 25}, {999, "claws", 5}}, .cost = 50000};
    server.imbuingItemWindow({.itemId = 3031,
        .text = "Imbue your sword.",
        .value = 1,
        .slots = {{.presence = 0}, {.presence = 1, .imbuement = imbuement, .first = 3600, .second = 1}},
        .imbuements = {imbuement},
        .neededItems = {{103, 25}, {999, 5}}});
    const GameProfile& profile = server.profile();
    // One version at 860 or above is enough to add the three later messages. With 850 for both,
    // the seed holds the item window alone.
    if (profile.protocolVersion >= 860 || profile.clientVersion >= 860)
        server.openImbuingWindow(3031).imbuingScrollWindow({imbuement}, {{102, 1}}).closeImbuementWindow();
    return server.take();
}

std::string proficiencyMessages(ServerMessageWriter& server)
{
    // The perk is given whether or not the profile has feature 132, so one function serves both
    // the plain and the perks seeds. Its 300 does not fit in one byte.
    const ServerMessageWriter::WeaponProficiency sword{.id = 3031, .amount = 5, .pairs = {{1, 2}}, .perks = {{1, 2, 300, 4}}, .value = 77};
    server.weaponProficiencyCatalog({{1, 2, 3, "Sword"}, {4, 5, 6, "Axe"}}).weaponProficiencies({sword, sword});
    server.weaponProficiency(sword).weaponProficiencyExperience(3031, 10, true);
    // Three entries are needed for this form: a word, two bytes, the count and three entries of
    // three bytes make 14 bytes after the opcode, the fifth of them 3. With fewer entries the
    // bytes ahead could choose the detach.
    server.weaponProficiencyReshape(3031, 1, 2, {{10, 1}, {20, 2}, {30, 3}});
    // The detach form of the same opcode, one by slot and one by id.
    server.attachPaperdoll(kMonster, {.id = 1, .slot = 2}).detachPaperdoll(kMonster, 1, 2).detachPaperdoll(kPlayer, 0, 1);
    return server.take();
}

std::string wheelMessages(ServerMessageWriter& server)
{
    ServerMessageWriter::DestinyWheel wheel{.firstByte = 2, .secondByte = 3, .firstWord = 400, .secondWord = 500};
    // Numbers the slots from 1 upwards, so each holds a different value and a shifted read shows.
    std::iota(wheel.slots.begin(), wheel.slots.end(), uint16_t{1});
    // Five scrolls and, below, four active gems are the most the reader accepts, so the fuzzer
    // starts right at both limits.
    wheel.promotionScrolls = {11, 12, 13, 14, 15};
    wheel.activeGems = {21, 22, 23, 24};
    for (uint8_t quality = 0; quality <= 3; ++quality)
        wheel.revealedGems.push_back({500, 1, 2, quality, 4, 8, 9});
    // Key 10 comes twice on purpose, which takes the reader through a repeated key.
    wheel.basicGrades = {{10, 5}, {20, 6}, {10, 7}};
    wheel.supremeGrades = {{3, 1}};
    return server.destinyWheel({.presence = 0}).destinyWheel(wheel).take();
}

std::string allMessages(ServerMessageWriter& server)
{
    // C++ leaves open which operand of + runs first, yet all four write through the same writer.
    // Each ends with take(), so none leaves bytes for another, and the joined order is the written
    // one.
    return preyMessages(server) + imbuingMessages(server) + proficiencyMessages(server) + wheelMessages(server);
}

TEST_F(GamePreyWheelSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeTo = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        seedFile(folder, name) << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index is a byte because the header holds it in one. The list must stay at 255 profiles
    // or fewer, else the index would wrap to 0 before reaching the size.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        ServerMessageWriter server(profile);
        const std::string header = preyWheelHeader(index, kOwnVersion, kOwnVersion, 0);
        writeTo("game_prey_wheel", name + "-prey", header + preyMessages(server));
        writeTo("game_prey_wheel", name + "-imbuing", header + imbuingMessages(server));
        writeTo("game_prey_wheel", name + "-proficiency", header + proficiencyMessages(server));
        writeTo("game_prey_wheel", name + "-wheel", header + wheelMessages(server));
        // This target's header is two bytes, the profile's index and a zero, in place of the four
        // above.
        writeTo("game_dispatch", name + "-prey-wheel", std::string{static_cast<char>(index), '\0'} + allMessages(server));

        // A named copy rather than a temporary, since it has to outlive the writer made from it.
        const GameProfile withPerks = profile.with(Zmb::GameProficiencyPerks);
        ServerMessageWriter perks(withPerks);
        writeTo("game_prey_wheel", name + "-perks",
            preyWheelHeader(index, kOwnVersion, kOwnVersion, kProficiencyPerks) + proficiencyMessages(perks));
    }
    // The old imbuing form, the narrow prey tail and the wide outfits, from
    // the old profile.
    // The writer keeps a reference to its profile.
    const GameProfile old850{"850", 850, 850, {}};
    ServerMessageWriter oldForm(old850);
    // Index 0 still names the first profile, and the two version bytes then replace its versions,
    // so that the reader expects the form the 850 writer produced.
    writeTo("game_prey_wheel", "imbuing-850", preyWheelHeader(0, kVersion850, kVersion850, 0) + imbuingMessages(oldForm));
    const GameProfile narrow1149{"1149", 1149, 1149, {}};
    ServerMessageWriter narrowTail(narrow1149);
    writeTo("game_prey_wheel", "prey-1149", preyWheelHeader(0, kVersion1149, kVersion1149, 0) + preyMessages(narrowTail));
    const GameProfile wide = profiles[0].with(Zmb::GameLooktypeU16).with(Zmb::GameOutfitAddons);
    ServerMessageWriter wideOutfits(wide);
    writeTo("game_prey_wheel", "prey-wide-outfits", preyWheelHeader(0, kOwnVersion, kOwnVersion, kWideOutfits) + preyMessages(wideOutfits));
}

} // namespace
} // namespace preywheelseedstest
