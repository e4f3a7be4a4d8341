/*
 * Keeps the fixed table of game profiles, finds them by name, and loads one into g_game for a
 * scope. The same profile yields the framing for the server side, so both ends of a connection can
 * be set up from one object. Variants are copies, and the table stays as it is.
 */
#include "gameprofiles.h"

#include <client/game/game.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The first number is the client version, the second the protocol version.
const GameProfile kProfiles[] = {
    {"old", 860, 860, {}},
    {"1098", 1098, 1098,
        {Zmb::GameProtocolChecksum, Zmb::GameAccountNames, Zmb::GamePing, Zmb::GamePVPMode, Zmb::GameMessageSizeCheck,
            Zmb::GameLoginPreviewByte, Zmb::GameLoginPacketEncryption, Zmb::GameClientVersion, Zmb::GameContentRevision,
            Zmb::GameAuthenticator}},
    {"1281", 1281, 1281,
        {Zmb::GameProtocolChecksum, Zmb::GameAccountNames, Zmb::GameChallengeOnLogin, Zmb::GamePing, Zmb::GameChangeMapAwareRange,
            Zmb::GamePVPMode, Zmb::GameMessageSizeCheck, Zmb::GameLoginPreviewByte, Zmb::GameLoginPacketEncryption, Zmb::GameClientVersion,
            Zmb::GameContentRevision, Zmb::GameAuthenticator}},
    {"1412", 1412, 1412,
        {Zmb::GameProtocolChecksum, Zmb::GameAccountNames, Zmb::GameChallengeOnLogin, Zmb::GamePing, Zmb::GameChangeMapAwareRange,
            Zmb::GamePVPMode, Zmb::GameMessageSizeCheck, Zmb::GameLoginPreviewByte, Zmb::GameLoginPacketEncryption, Zmb::GameClientVersion,
            Zmb::GameSessionKey, Zmb::GameSequencedPackets}},
    {"latest", 1511, 1511,
        {Zmb::GameProtocolChecksum, Zmb::GameAccountNames, Zmb::GameChallengeOnLogin, Zmb::GameNewPing, Zmb::GameChangeMapAwareRange,
            Zmb::GamePVPMode, Zmb::GameLoginPreviewByte, Zmb::GameLoginPacketEncryption, Zmb::GameClientVersion, Zmb::GameContentRevision,
            Zmb::GameAuthenticator, Zmb::GameSessionKey, Zmb::GameSequencedPackets}},
};

}

bool GameProfile::has(Zmb::GameFeature feature) const
{
    return std::find(features.begin(), features.end(), feature) != features.end();
}

GameProfile GameProfile::with(Zmb::GameFeature feature, bool enabled) const
{
    GameProfile copy = *this;
    // Erasing first means that enabling a feature already present leaves one entry, and disabling
    // an absent one changes nothing.
    std::erase(copy.features, feature);
    if (enabled)
        copy.features.push_back(feature);
    return copy;
}

GameFraming GameProfile::framing() const
{
    // The sequence numbers follow the version, not GameSequencedPackets: 1281 gives the old
    // generation with sequence numbers, 1098 the old one without, and 1412 the new one with them.
    // A copy made by with() can therefore change only the checksum here.
    return {.generation = clientVersion >= 1405 ? GameFraming::Generation::New : GameFraming::Generation::Old,
        .checksum = has(Zmb::GameProtocolChecksum),
        .sequenced = sendsWorldNameLine()};
}

namespace GameProfiles {

std::span<const GameProfile> all()
{
    return kProfiles;
}

const GameProfile& named(std::string_view name)
{
    const auto found =
        std::find_if(std::begin(kProfiles), std::end(kProfiles), [&](const GameProfile& profile) { return profile.name == name; });
    if (found == std::end(kProfiles))
        throw std::invalid_argument("no game profile named " + std::string(name));
    // The reference points into the static table, so it stays valid after the call.
    return *found;
}

}

ScopedGameProfile::ScopedGameProfile(const GameProfile& profile)
{
    g_game.setProtocolVersion(profile.protocolVersion);
    // This must come before the features are enabled, since setting a client version clears them.
    g_game.setClientVersion(profile.clientVersion);
    for (const Zmb::GameFeature feature : profile.features)
        g_game.enableFeature(feature);
}

ScopedGameProfile::~ScopedGameProfile()
{
    // A new client version clears the features.
    g_game.setClientVersion(0);
    g_game.setProtocolVersion(0);
}
