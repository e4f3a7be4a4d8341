#pragma once

// The client messages of speech, channels, the party and its analyzer, the
// outfit window and the VIP list. Each is a fresh message, its opcode
// first; the protocol sends it framed. Fields that depend on the game
// version read it from the session when the message is made.

#include <framework/net/declarations.h>

#include <cstdint>
#include <span>
#include <string_view>

class Outfit;

namespace SocialMessages {

// Texts of this many bytes or more are refused.
constexpr size_t kMaxTalkLength = 256;

// The mode goes as the server numbers it (255 for one the version lacks);
// the private modes (5, 15, 48) carry the receiver, the channel modes (6, 7,
// 8, 13) the channel. Null for an empty text, and for an over-long one,
// with "message too large" logged where the script asked for it.
OutputMessagePtr talk(uint8_t mode, uint16_t channelId, std::string_view receiver, std::string_view text);
OutputMessagePtr requestChannels();
OutputMessagePtr joinChannel(uint16_t channelId);
OutputMessagePtr leaveChannel(uint16_t channelId);
OutputMessagePtr openPrivateChannel(std::string_view receiver);
OutputMessagePtr closeNpcChannel();
OutputMessagePtr openOwnChannel();
OutputMessagePtr inviteToOwnChannel(std::string_view name);
OutputMessagePtr excludeFromOwnChannel(std::string_view name);

OutputMessagePtr inviteToParty(uint32_t creatureId);
OutputMessagePtr joinParty(uint32_t creatureId);
OutputMessagePtr revokeInvitation(uint32_t creatureId);
OutputMessagePtr passLeadership(uint32_t creatureId);
OutputMessagePtr leaveParty();
// Below client version 910 a zero byte follows the flag.
OutputMessagePtr shareExperience(bool active);
// 0 resets the analyzer, 1 sets its price type, 2 its price value.
OutputMessagePtr partyAnalyzerAction(uint8_t action);

OutputMessagePtr requestOutfit();
// The outfit's fields that the version and its features carry.
OutputMessagePtr changeOutfit(const Outfit& outfit);

OutputMessagePtr addVip(std::string_view name);
// The groups go only with feature 96: null, with the error logged, for
// more than their count byte holds.
OutputMessagePtr editVip(
    uint32_t playerId, std::string_view description, uint32_t iconId, bool notifyLogin, std::span<const uint8_t> groupIds);

}
