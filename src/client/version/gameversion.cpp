/*
 * Guards the version state that scripts change. Single features are read and written through one
 * range check, and both version setters run the same checks before they touch anything. Each
 * setter stores its new state before it calls Lua, so a handler that reads the version back gets
 * the new one.
 */
#include "gameversion.h"

#include "messagemodes.h"

#include <framework/core/exception.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/gameconfig.h>

#include <stdexcept>

namespace {

size_t checkedFeatureBit(Zmb::GameFeature feature)
{
    // The bitset's own operator[] checks no bounds, so this test keeps a bad number from reaching
    // memory outside it.
    if (feature >= Zmb::LastGameFeature)
        throw std::out_of_range("invalid bitset position");
    return feature;
}

bool isSupportedVersion(uint16_t version)
{
    return version == 0 || (version >= GameVersion::kFirstVersion && version <= g_gameConfig.getLastSupportedVersion());
}

}

bool GameVersion::getFeature(Zmb::GameFeature feature) const
{
    return m_features[checkedFeatureBit(feature)];
}

void GameVersion::setFeature(Zmb::GameFeature feature, bool enabled)
{
    m_features[checkedFeatureBit(feature)] = enabled;
}

Zmb::GameFeature GameVersion::checkedFeature(int64_t number)
{
    if (number < 0 || number >= Zmb::LastGameFeature)
        throw std::out_of_range("invalid bitset position");
    return static_cast<Zmb::GameFeature>(number);
}

void GameVersion::setProtocolVersion(uint16_t version)
{
    // Tested before the online check, so setting the held version again during a session returns
    // quietly instead of throwing.
    if (version == m_protocolVersion)
        return;
    if (isOnline())
        throw stdext::exception("Unable to change protocol version while online");
    if (!isSupportedVersion(version))
        throw stdext::exception("Protocol version {} not supported", version);
    m_protocolVersion = version;
    // Rebuilt before the callback, so a handler that translates message modes already uses the new
    // table.
    buildMessageModesMap(version);
    g_lua.callGlobalField("g_game", "onProtocolVersionChange", version);
}

void GameVersion::setClientVersion(uint16_t version)
{
    if (version == m_clientVersion)
        return;
    if (isOnline())
        throw stdext::exception("Unable to change client version while online");
    if (!isSupportedVersion(version))
        throw stdext::exception("Client version {} not supported", version);
    // Cleared before the callback, so the features a handler switches on for the new version
    // survive.
    m_features.reset();
    m_clientVersion = version;
    g_lua.callGlobalField("g_game", "onClientVersionChange", version);
}

bool GameVersion::isUsingProtobuf() const
{
    return m_protocolVersion > kLastSpriteFileVersion && !getFeature(Zmb::GameSpriteFileAssets);
}
