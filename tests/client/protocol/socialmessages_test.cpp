// The messages of speech, channels, the party, the outfit and the VIP list.

#include "clientmessagetest.h"

#include <client/assets/outfit.h>

#include <string>
#include <vector>

namespace {

using SocialMessagesTest = ClientMessageTest;

// The mode byte is the server's number for the version (mode 5 is 6 at 860
// and 5 from 1055; 48 is 10 at 860 and unknown from 1055); the private
// modes add the receiver, the channel modes the channel, any other neither,
// whatever the caller gives.
TEST_F(SocialMessagesTest, aLineCarriesTheServersModeAndTheFieldItsModeNames)
{
    // After 96 come the mode byte, the receiver or the channel if the mode takes one, and the
    // text; texts have a two-byte length ahead. So "private to Bob" on "old" is 96, 06, 03 00 42
    // 6F 62, 02 00 68 69. The field follows the mode the caller gives, not the byte sent: mode 48
    // on "latest" goes out as FF and still names Bob, while mode 60, also FF, has neither field.
    const SentMessageCase rows[] = {
        {"say", profile("latest"), [](ProtocolGame& p) { p.sendTalk(1, 0, "", "hi"); }, "96 01 02 00 68 69"},
        {"say, given a channel and a receiver", profile("old"), [](ProtocolGame& p) { p.sendTalk(1, 9, "Bob", "hi"); },
            "96 01 02 00 68 69"},
        {"private to Bob", profile("1098"), [](ProtocolGame& p) { p.sendTalk(5, 9, "Bob", "hi"); }, "96 05 03 00 42 6F 62 02 00 68 69"},
        {"private to Bob", profile("old"), [](ProtocolGame& p) { p.sendTalk(5, 9, "Bob", "hi"); }, "96 06 03 00 42 6F 62 02 00 68 69"},
        {"private to Bob, mode 15", profile("1281"), [](ProtocolGame& p) { p.sendTalk(15, 9, "Bob", "hi"); },
            "96 10 03 00 42 6F 62 02 00 68 69"},
        {"private to Bob, mode 48", profile("old"), [](ProtocolGame& p) { p.sendTalk(48, 9, "Bob", "hi"); },
            "96 0A 03 00 42 6F 62 02 00 68 69"},
        {"private to Bob, mode 48", profile("latest"), [](ProtocolGame& p) { p.sendTalk(48, 9, "Bob", "hi"); },
            "96 FF 03 00 42 6F 62 02 00 68 69"},
        {"on channel 5, mode 6", profile("latest"), [](ProtocolGame& p) { p.sendTalk(6, 5, "Bob", "hi"); }, "96 06 05 00 02 00 68 69"},
        {"on channel 5", profile("latest"), [](ProtocolGame& p) { p.sendTalk(7, 5, "Bob", "hi"); }, "96 07 05 00 02 00 68 69"},
        {"on channel 0x0102, mode 8", profile("1412"), [](ProtocolGame& p) { p.sendTalk(8, 0x0102, "", "hi"); }, "96 08 02 01 02 00 68 69"},
        {"on channel 5, mode 13", profile("1412"), [](ProtocolGame& p) { p.sendTalk(13, 5, "", "hi"); }, "96 0E 05 00 02 00 68 69"},
        {"an unknown mode", profile("1098"), [](ProtocolGame& p) { p.sendTalk(60, 5, "Bob", "hi"); }, "96 FF 02 00 68 69"},
    };
    expectRows(rows);
}

// The limit is on the text: 255 bytes pass with the length FF 00, and 256 are refused with the
// error in the last column, on a channel too. An empty text sends nothing and has no error to
// expect, so a caller gets no sign of it.
TEST_F(SocialMessagesTest, anEmptyLineSendsNothingAndOneOf256BytesIsRefused)
{
    const SentMessageCase rows[] = {
        {"no text", profile("latest"), [](ProtocolGame& p) { p.sendTalk(1, 0, "", ""); }, ""},
        {"255 bytes", profile("latest"), [](ProtocolGame& p) { p.sendTalk(1, 0, "", std::string(255, 'a')); },
            "96 01 FF 00 " + repeatedHex("61", 255)},
        {"256 bytes", profile("latest"), [](ProtocolGame& p) { p.sendTalk(1, 0, "", std::string(256, 'a')); }, "", "message too large"},
        {"70000 bytes on a channel", profile("latest"), [](ProtocolGame& p) { p.sendTalk(7, 5, "", std::string(70000, 'a')); }, "",
            "message too large"},
    };
    expectRows(rows);
}

// Channels are two bytes and creature ids four, low byte first: 0x10000001 is 01 00 00 10. An
// empty name is still sent, as the length 00 00. Sharing experience has a zero byte after its flag
// at 909 and none at 910, hence the two rows one version apart.
TEST_F(SocialMessagesTest, channelAndPartyRequestsCarryTheirIdOrName)
{
    const SentMessageCase rows[] = {
        {"request the channels", profile("old"), [](ProtocolGame& p) { p.sendRequestChannels(); }, "97"},
        {"join channel 0x0102", profile("1098"), [](ProtocolGame& p) { p.sendJoinChannel(0x0102); }, "98 02 01"},
        {"leave channel 5", profile("1281"), [](ProtocolGame& p) { p.sendLeaveChannel(5); }, "99 05 00"},
        {"open a private channel", profile("1412"), [](ProtocolGame& p) { p.sendOpenPrivateChannel("Bob"); }, "9A 03 00 42 6F 62"},
        {"close the NPC channel", profile("latest"), [](ProtocolGame& p) { p.sendCloseNpcChannel(); }, "9E"},
        {"open the own channel", profile("old"), [](ProtocolGame& p) { p.sendOpenOwnChannel(); }, "AA"},
        {"invite to the own channel", profile("1098"), [](ProtocolGame& p) { p.sendInviteToOwnChannel("Bob"); }, "AB 03 00 42 6F 62"},
        {"exclude from the own channel", profile("1281"), [](ProtocolGame& p) { p.sendExcludeFromOwnChannel(""); }, "AC 00 00"},
        {"invite to the party", profile("1412"), [](ProtocolGame& p) { p.sendInviteToParty(0x10000001); }, "A3 01 00 00 10"},
        {"join the party", profile("latest"), [](ProtocolGame& p) { p.sendJoinParty(0x10000002); }, "A4 02 00 00 10"},
        {"revoke an invitation", profile("old"), [](ProtocolGame& p) { p.sendRevokeInvitation(0x10000003); }, "A5 03 00 00 10"},
        {"pass the leadership", profile("1098"), [](ProtocolGame& p) { p.sendPassLeadership(0x10000004); }, "A6 04 00 00 10"},
        {"leave the party", profile("1281"), [](ProtocolGame& p) { p.sendLeaveParty(); }, "A7"},
        {"share experience", atClientVersion("old", 909), [](ProtocolGame& p) { p.sendShareExperience(true); }, "A8 01 00"},
        {"share experience", atClientVersion("old", 910), [](ProtocolGame& p) { p.sendShareExperience(true); }, "A8 01"},
        {"stop sharing experience", profile("latest"), [](ProtocolGame& p) { p.sendShareExperience(false); }, "A8 00"},
        {"the analyzer's price value", profile("1412"), [](ProtocolGame& p) { p.sendPartyAnalyzerAction(2); }, "2B 02"},
        {"request the outfit window", profile("latest"), [](ProtocolGame& p) { p.sendRequestOutfit(); }, "D2"},
    };
    expectRows(rows);
}

// Gives each two-byte field two different bytes, so that a swapped order or a field in the wrong
// place shows in the hex: the wings 0x0405 must read 05 04. Fields the profile does not send are
// set all the same, and the rows prove that they stay out.
Outfit outfitOf(uint16_t lookType, uint16_t mount)
{
    Outfit outfit;
    outfit.setLookType(lookType);
    outfit.setHead(1);
    outfit.setBody(2);
    outfit.setLegs(3);
    outfit.setFeet(4);
    outfit.setAddons(3);
    outfit.setMount(mount);
    outfit.setFamiliar(0x0203);
    outfit.setWings(0x0405);
    outfit.setAura(0x0607);
    outfit.setEffect(0x0809);
    // Sent as a text with its length ahead: 02 00 73 68.
    outfit.setShader("sh");
    return outfit;
}

// Works on its own copy of the profile, so the caller's stays as it was. The result of with has to
// be assigned back on each pass, or the feature would be lost.
GameProfile withFeatures(GameProfile profile, std::initializer_list<Zmb::GameFeature> features)
{
    for (const Zmb::GameFeature feature : features)
        profile = profile.with(feature);
    return profile;
}

// Shared by the rows, so that their bytes differ by version and feature alone. Without the wide
// look type its word is cut to the one byte 80.
void changeOutfit(ProtocolGame& protocol)
{
    // A look type whose low byte (0x80) is not its value.
    protocol.sendChangeOutfit(outfitOf(0x0180, 0x0170));
}

// In order: a zero from 1281; the look type, a word with feature 42; the
// colours; the addons with 44; with 12 the mount and from 1281 its four
// zero colours; from 1334 whether the player rides, also without 12; the
// familiar with 138; a zero from 1281; with 118 wings, aura, effect and the
// shader.
TEST_F(SocialMessagesTest, theOutfitCarriesTheFieldsOfItsVersionAndFeatures)
{
    using enum Zmb::GameFeature;
    // The last row traced: D3, a zero, the look type 80 01, the colours 01 02 03 04, the addons
    // 03, the mount 70 01, four zeros, 01 for riding, the familiar 03 02, a zero, then 05 04, 07
    // 06, 09 08 and the shader. The riding byte follows the outfit's mount even when the mount
    // itself is not sent: the row without mounts still has 01, and the example with mount 0 has
    // 00.
    const SentMessageCase rows[] = {
        {"the example: look type 128, no mount",
            withFeatures(atClientVersion("latest", 1334), {GameLooktypeU16, GameOutfitAddons, GameMounts}),
            [](ProtocolGame& p) { p.sendChangeOutfit(outfitOf(128, 0)); }, "D3 00 80 00 01 02 03 04 03 00 00 00 00 00 00 00 00"},
        {"no feature", profile("old"), changeOutfit, "D3 80 01 02 03 04"},
        {"look type, addons and mount", withFeatures(profile("1098"), {GameLooktypeU16, GameOutfitAddons, GameMounts}), changeOutfit,
            "D3 80 01 01 02 03 04 03 70 01"},
        {"look type, addons and mount", withFeatures(atClientVersion("1281", 1280), {GameLooktypeU16, GameOutfitAddons, GameMounts}),
            changeOutfit, "D3 80 01 01 02 03 04 03 70 01"},
        {"look type, addons and mount", withFeatures(profile("1281"), {GameLooktypeU16, GameOutfitAddons, GameMounts}), changeOutfit,
            "D3 00 80 01 01 02 03 04 03 70 01 00 00 00 00 00"},
        {"look type, addons and mount", withFeatures(atClientVersion("1281", 1333), {GameLooktypeU16, GameOutfitAddons, GameMounts}),
            changeOutfit, "D3 00 80 01 01 02 03 04 03 70 01 00 00 00 00 00"},
        {"look type, addons and mount", withFeatures(atClientVersion("1412", 1334), {GameLooktypeU16, GameOutfitAddons, GameMounts}),
            changeOutfit, "D3 00 80 01 01 02 03 04 03 70 01 00 00 00 00 01 00"},
        {"look type and addons, no mounts", withFeatures(atClientVersion("1412", 1334), {GameLooktypeU16, GameOutfitAddons}), changeOutfit,
            "D3 00 80 01 01 02 03 04 03 01 00"},
        {"the familiar alone", withFeatures(profile("1412"), {GameFamiliars}), changeOutfit, "D3 00 80 01 02 03 04 01 03 02 00"},
        {"every field",
            withFeatures(profile("latest"), {GameLooktypeU16, GameOutfitAddons, GameMounts, GameFamiliars, GameWingsAurasEffectsShader}),
            changeOutfit, "D3 00 80 01 01 02 03 04 03 70 01 00 00 00 00 01 03 02 00 05 04 07 06 09 08 02 00 73 68"},
    };
    expectRows(rows);
}

// Fixes all but the groups, so that the rows using it differ in their ending only: the id as four
// bytes, "pal" with its length, 2 as four bytes and 01 for the notification.
void editVip(ProtocolGame& protocol, std::vector<uint8_t> groupIds)
{
    protocol.sendEditVip(0x10000001, "pal", 2, true, groupIds);
}

// Feature 96 adds the groups.
TEST_F(SocialMessagesTest, aVipIsAddedByNameAndEditedWithItsGroupsOnlyWithFeature96)
{
    const GameProfile grouped = profile("latest").with(Zmb::GameVipGroups);
    // With the feature, a count byte and then one byte for each group follow the notification: {1,
    // 4} is 02 01 04, and no group is still the count 00. Without it the groups given are left out
    // silently, and the message ends at the notification. The last row shows that zero and empty
    // fields keep their width: after the id 7 come two bytes for the empty text, four for the
    // number and one for the flag.
    const SentMessageCase rows[] = {
        {"add", profile("old"), [](ProtocolGame& p) { p.sendAddVip("Bob"); }, "DC 03 00 42 6F 62"},
        {"edit", profile("1281"),
            [](ProtocolGame& p) {
                editVip(p, {1, 4});
            },
            "DE 01 00 00 10 03 00 70 61 6C 02 00 00 00 01"},
        {"edit, two groups", grouped,
            [](ProtocolGame& p) {
                editVip(p, {1, 4});
            },
            "DE 01 00 00 10 03 00 70 61 6C 02 00 00 00 01 02 01 04"},
        {"edit, no group", grouped, [](ProtocolGame& p) { editVip(p, {}); }, "DE 01 00 00 10 03 00 70 61 6C 02 00 00 00 01 00"},
        {"edit, not notified", grouped, [](ProtocolGame& p) { p.sendEditVip(7, "", 0, false, {9}); },
            "DE 07 00 00 00 00 00 00 00 00 00 00 01 09"},
    };
    expectRows(rows);
}

}
