#pragma once

// The named game versions that the protocol tests run over: each a client
// version, a protocol version and a feature set. They are chosen so that
// every feature condition the protocol tests is on in one profile and off
// in another: "old" (below 1000, no checksum, no RSA), "1098" (checksum and
// RSA, accounts by name, the message size word), "1281" (the challenge, the
// world-name line, the version text), "1412" (the new framing with its
// lead byte, the session key, sequenced messages) and "latest" (the
// assets' digest, the new ping).

#include "gameframecodec.h"

#include <client/version/gamefeature.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct GameProfile
{
    std::string_view name;
    uint16_t clientVersion = 0;
    uint16_t protocolVersion = 0;
    std::vector<Zmb::GameFeature> features;

    bool has(Zmb::GameFeature feature) const;
    // A copy with the feature switched on or off, for a case that needs one
    // feature otherwise than its profile.
    GameProfile with(Zmb::GameFeature feature, bool enabled = true) const;
    // How a server frames its first message to this client: the generation
    // of the version, the checksum of feature 1 and, from 1200, the
    // sequence numbers; XTEA only comes with the login.
    GameFraming framing() const;
    // Whether the client opens with the world-name line.
    bool sendsWorldNameLine() const { return clientVersion >= 1200; }
};

namespace GameProfiles {

std::span<const GameProfile> all();
// Throws std::invalid_argument for a name the table does not hold.
const GameProfile& named(std::string_view name);

}

// g_game speaks the profile for a scope (versions and features), then no
// version again.
class ScopedGameProfile
{
public:
    explicit ScopedGameProfile(const GameProfile& profile);
    ~ScopedGameProfile();
    ScopedGameProfile(const ScopedGameProfile&) = delete;
    ScopedGameProfile& operator=(const ScopedGameProfile&) = delete;
};
