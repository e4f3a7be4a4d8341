#pragma once

#include "gamefeature.h"

#include <bitset>
#include <cstdint>

// The game version a session speaks: the client version, the protocol version
// and the feature set that scripts switch on for them. The game session
// controller (g_game) holds it; the asset loaders, the game objects and the
// value conversions below the session read it through g_gameVersion.
//
// Versions and features change only on the Lua thread, and never while a
// session is online; readers on the recording tasks see them between changes.
class GameVersion
{
public:
    // Above it, a game without GameSpriteFileAssets draws from sprite sheets.
    static constexpr uint16_t kLastSpriteFileVersion = 1280;
    static constexpr uint16_t kFirstVersion = 740;

    // A feature number of LastGameFeature or more throws std::out_of_range
    // ("invalid bitset position") and changes nothing.
    bool getFeature(Zmb::GameFeature feature) const;
    void setFeature(Zmb::GameFeature feature, bool enabled);
    void enableFeature(Zmb::GameFeature feature) { setFeature(feature, true); }
    void disableFeature(Zmb::GameFeature feature) { setFeature(feature, false); }
    // The feature of a number that scripts give, checked before it is
    // narrowed to a byte: 256 is refused, not read as feature 0.
    static Zmb::GameFeature checkedFeature(int64_t number);

    uint16_t getClientVersion() const { return m_clientVersion; }
    uint16_t getProtocolVersion() const { return m_protocolVersion; }
    // Each accepts 0 (unset) and kFirstVersion up to the game configuration's
    // last supported version; any other value, or any change while online,
    // throws stdext::exception and changes nothing. Setting the version held
    // already does nothing. A new client version clears every feature; a new
    // protocol version rebuilds the message-mode table (messagemodes.h).
    // Accepted changes raise g_game.onProtocolVersionChange(version) or
    // g_game.onClientVersionChange(version).
    void setProtocolVersion(uint16_t version);
    void setClientVersion(uint16_t version);

    // Whether the assets come from the appearances catalog and its sprite
    // sheets: protocol 1281 or later without GameSpriteFileAssets.
    bool isUsingProtobuf() const;

    // The session is online; versions cannot change then.
    virtual bool isOnline() const { return false; }

protected:
    GameVersion() = default;
    virtual ~GameVersion() = default;
    GameVersion(const GameVersion&) = default;
    GameVersion& operator=(const GameVersion&) = default;

private:
    std::bitset<Zmb::LastGameFeature> m_features;
    uint16_t m_clientVersion = 0;
    uint16_t m_protocolVersion = 0;
};

extern GameVersion& g_gameVersion;
