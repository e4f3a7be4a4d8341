/*
 * Turns speech, channel, party, outfit and VIP requests into unsent messages. Requests that carry
 * just a creature id, a text or a channel id share three helpers; the longer ones append field by
 * field, and there the version and feature checks decide which fields exist, so their order and
 * conditions together define the layout. No state is kept here, but the session's version and
 * features must be settled before a call, since a message made under other ones can have another
 * layout. talk and editVip can return null before any message is made.
 */
#include "socialmessages.h"

#include "clientmessage.h"

#include <client/assets/outfit.h>
#include <client/game/game.h>
#include <client/version/messagemodes.h>
#include <framework/core/logger.h>
#include <framework/net/outputmessage.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The values are what goes on the wire, so they follow the protocol and not the order of the list.
enum class SocialOpcode : uint8_t {
    PartyAnalyzerAction = 0x2B,
    Talk = 0x96,
    RequestChannels = 0x97,
    JoinChannel = 0x98,
    LeaveChannel = 0x99,
    OpenPrivateChannel = 0x9A,
    CloseNpcChannel = 0x9E,
    InviteToParty = 0xA3,
    JoinParty = 0xA4,
    RevokeInvitation = 0xA5,
    PassLeadership = 0xA6,
    LeaveParty = 0xA7,
    ShareExperience = 0xA8,
    OpenOwnChannel = 0xAA,
    InviteToOwnChannel = 0xAB,
    ExcludeFromOwnChannel = 0xAC,
    RequestOutfit = 0xD2,
    ChangeOutfit = 0xD3,
    AddVip = 0xDC,
    EditVip = 0xDE,
};

// The client's own speech modes (not the server's numbers) whose line
// names a receiver, and those whose line names a channel.
constexpr std::array<uint8_t, 3> kReceiverTalkModes = {5, 15, 48};
// No mode may stand in both lists, since talk tests the receiver list first and would then never
// write the channel.
constexpr std::array<uint8_t, 4> kChannelTalkModes = {6, 7, 8, 13};

// The version from which the outfit change carries a leading and a closing
// zero and four zero mount colours, and the one from which it says whether
// the player rides.
constexpr uint16_t kOutfitFramedVersion = 1281;
constexpr uint16_t kOutfitMountedFlagVersion = 1334;
// Below it, shared experience carries a zero byte after its flag.
constexpr uint16_t kShareExperienceBareVersion = 910;

bool talkModeIn(std::span<const uint8_t> modes, uint8_t mode)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

OutputMessagePtr socialMessageOfCreature(SocialOpcode opcode, uint32_t creatureId)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addU32(creatureId);
    return message;
}

// An empty text still yields a message here, unlike in talk.
OutputMessagePtr socialMessageOfText(SocialOpcode opcode, std::string_view text)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addString(text);
    return message;
}

OutputMessagePtr socialMessageOfChannel(SocialOpcode opcode, uint16_t channelId)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addU16(channelId);
    return message;
}

// From version 1334 with mounts this adds seven bytes: the mount id in two, the four colours and
// the riding flag. Without the feature only the flag is left, and below 1281 with it only the id.
void addOutfitMount(OutputMessage& message, const Outfit& outfit, uint16_t clientVersion)
{
    if (g_game.getFeature(Zmb::GameMounts)) {
        message.addU16(outfit.getMount());
        if (clientVersion >= kOutfitFramedVersion)
            message.addPaddingBytes(4);
    }
    // The flag goes whether or not the version has mounts.
    if (clientVersion >= kOutfitMountedFlagVersion)
        message.addU8(outfit.getMount() != 0 ? 1 : 0);
}

// Appended last of all, behind the closing zero, and in this fixed order.
void addOutfitDecorations(OutputMessage& message, const Outfit& outfit)
{
    message.addU16(outfit.getWings());
    message.addU16(outfit.getAura());
    message.addU16(outfit.getEffect());
    message.addString(outfit.getShader());
}

}

namespace SocialMessages {

OutputMessagePtr talk(uint8_t mode, uint16_t channelId, std::string_view receiver, std::string_view text)
{
    if (text.empty())
        return nullptr;
    // The limit counts bytes, not characters: 255 pass and 256 are refused, so a text with
    // multi-byte characters reaches it sooner.
    if (text.size() >= kMaxTalkLength) {
        g_logger.traceError("message too large");
        return nullptr;
    }
    OutputMessagePtr message = newClientMessage(SocialOpcode::Talk);
    message->addU8(translateMessageModeToServer(mode));
    // The lists hold the client's numbers, so the untranslated mode is looked up, not the byte
    // just written. Mode 5 adds the receiver, mode 7 the channel id, and a mode in neither list,
    // such as 1, goes straight on to the text with both arguments ignored.
    if (talkModeIn(kReceiverTalkModes, mode))
        message->addString(receiver);
    else if (talkModeIn(kChannelTalkModes, mode))
        message->addU16(channelId);
    message->addString(text);
    return message;
}

OutputMessagePtr requestChannels()
{
    return newClientMessage(SocialOpcode::RequestChannels);
}

OutputMessagePtr joinChannel(uint16_t channelId)
{
    return socialMessageOfChannel(SocialOpcode::JoinChannel, channelId);
}

OutputMessagePtr leaveChannel(uint16_t channelId)
{
    return socialMessageOfChannel(SocialOpcode::LeaveChannel, channelId);
}

OutputMessagePtr openPrivateChannel(std::string_view receiver)
{
    return socialMessageOfText(SocialOpcode::OpenPrivateChannel, receiver);
}

OutputMessagePtr closeNpcChannel()
{
    return newClientMessage(SocialOpcode::CloseNpcChannel);
}

OutputMessagePtr openOwnChannel()
{
    return newClientMessage(SocialOpcode::OpenOwnChannel);
}

OutputMessagePtr inviteToOwnChannel(std::string_view name)
{
    return socialMessageOfText(SocialOpcode::InviteToOwnChannel, name);
}

OutputMessagePtr excludeFromOwnChannel(std::string_view name)
{
    return socialMessageOfText(SocialOpcode::ExcludeFromOwnChannel, name);
}

OutputMessagePtr inviteToParty(uint32_t creatureId)
{
    return socialMessageOfCreature(SocialOpcode::InviteToParty, creatureId);
}

OutputMessagePtr joinParty(uint32_t creatureId)
{
    return socialMessageOfCreature(SocialOpcode::JoinParty, creatureId);
}

OutputMessagePtr revokeInvitation(uint32_t creatureId)
{
    return socialMessageOfCreature(SocialOpcode::RevokeInvitation, creatureId);
}

OutputMessagePtr passLeadership(uint32_t creatureId)
{
    return socialMessageOfCreature(SocialOpcode::PassLeadership, creatureId);
}

OutputMessagePtr leaveParty()
{
    return newClientMessage(SocialOpcode::LeaveParty);
}

OutputMessagePtr shareExperience(bool active)
{
    OutputMessagePtr message = newClientMessage(SocialOpcode::ShareExperience);
    message->addU8(active ? 1 : 0);
    // Version 909 thus sends two bytes after the opcode and version 910 one.
    if (g_game.getClientVersion() < kShareExperienceBareVersion)
        message->addU8(0);
    return message;
}

OutputMessagePtr partyAnalyzerAction(uint8_t action)
{
    OutputMessagePtr message = newClientMessage(SocialOpcode::PartyAnalyzerAction);
    message->addU8(action);
    return message;
}

OutputMessagePtr requestOutfit()
{
    return newClientMessage(SocialOpcode::RequestOutfit);
}

OutputMessagePtr changeOutfit(const Outfit& outfit)
{
    const uint16_t clientVersion = g_game.getClientVersion();
    // One test governs both the leading and the closing zero, so the two go together or not at
    // all.
    const bool framed = clientVersion >= kOutfitFramedVersion;
    OutputMessagePtr message = newClientMessage(SocialOpcode::ChangeOutfit);
    if (framed)
        message->addU8(0);
    // Without the feature only the low byte of the look type goes out: 300 would arrive as 44.
    if (g_game.getFeature(Zmb::GameLooktypeU16))
        message->addU16(outfit.getLookType());
    else
        message->addU8(static_cast<uint8_t>(outfit.getLookType()));
    message->addU8(outfit.getHead());
    message->addU8(outfit.getBody());
    message->addU8(outfit.getLegs());
    message->addU8(outfit.getFeet());
    if (g_game.getFeature(Zmb::GameOutfitAddons))
        message->addU8(outfit.getAddons());
    addOutfitMount(*message, outfit, clientVersion);
    if (g_game.getFeature(Zmb::GameFamiliars))
        message->addU16(outfit.getFamiliar());
    if (framed)
        message->addU8(0);
    if (g_game.getFeature(Zmb::GameWingsAurasEffectsShader))
        addOutfitDecorations(*message, outfit);
    return message;
}

OutputMessagePtr addVip(std::string_view name)
{
    return socialMessageOfText(SocialOpcode::AddVip, name);
}

OutputMessagePtr editVip(
    uint32_t playerId, std::string_view description, uint32_t iconId, bool notifyLogin, std::span<const uint8_t> groupIds)
{
    const bool withGroups = g_game.getFeature(Zmb::GameVipGroups);
    // Without the feature the groups are ignored, so their number does not matter and is not
    // tested. With it, 255 groups fit the count byte and 256 give null.
    if (withGroups && !countFitsField("ProtocolGame::sendEditVip", "group count", groupIds.size(), std::numeric_limits<uint8_t>::max()))
        return nullptr;
    OutputMessagePtr message = newClientMessage(SocialOpcode::EditVip);
    message->addU32(playerId);
    message->addString(description);
    message->addU32(iconId);
    message->addU8(notifyLogin ? 1 : 0);
    if (withGroups) {
        // The cast loses nothing, because the check above has limited the size to 255.
        message->addU8(static_cast<uint8_t>(groupIds.size()));
        for (const uint8_t groupId : groupIds)
            message->addU8(groupId);
    }
    return message;
}

}
