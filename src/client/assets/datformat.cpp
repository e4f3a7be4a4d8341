/*
 * Describes the dat layout of the game version now set. current() copies the version and its
 * feature switches, then sends every possible file byte through mapAttribute, which picks a
 * mapping by version band, and stores the code, its flag and its payload mark under that byte. The
 * later lookups therefore need no version checks.
 */
#include "datformat.h"

#include "thingattr.h"
#include "thingtype.h"

#include <client/version/gameversion.h>

namespace {

// The codes whose attribute carries values after its byte.
bool carriesPayload(uint8_t code)
{
    // Tests mapped codes, not file bytes: from version 1000 on, byte 35 counts because it maps to
    // ThingAttrDefaultAction.
    switch (code) {
    case ThingAttrGround:
    case ThingAttrWritable:
    case ThingAttrWritableOnce:
    case ThingAttrLight:
    case ThingAttrDisplacement:
    case ThingAttrElevation:
    case ThingAttrMinimapColor:
    case ThingAttrLensHelp:
    case ThingAttrCloth:
    case ThingAttrMarket:
    case ThingAttrDefaultAction: return true;
    default: return false;
    }
}

uint8_t mapFrom1000(uint8_t byte)
{
    // Byte 16 has a meaning of its own here, so higher bytes sit one above their codes: 17 gives
    // 16. Bytes 35 and 254 must be matched before that shift, which would make them 34 and 253.
    switch (byte) {
    case 16: return ThingAttrNoMoveAnimation;
    case 254: return ThingAttrUsable;
    case 35: return ThingAttrDefaultAction;
    default: return byte > 16 ? static_cast<uint8_t>(byte - 1) : byte;
    }
}

uint8_t mapFrom780(uint8_t byte)
{
    // The chargeable mark carries no payload in these versions.
    if (byte == 8)
        return ThingAttrChargeable;
    // Closes the gap left by byte 8: 9 gives 8, while 7 stays 7.
    return byte > 8 ? static_cast<uint8_t>(byte - 1) : byte;
}

uint8_t mapFrom755(uint8_t byte)
{
    return byte == 23 ? static_cast<uint8_t>(ThingAttrFloorChange) : byte;
}

uint8_t mapFrom740(uint8_t byte)
{
    if (byte >= 1 && byte <= 15) {
        const auto shifted = static_cast<uint8_t>(byte + 1);
        // Multi-use and force-use trade places.
        if (shifted == ThingAttrForceUse)
            return ThingAttrMultiUse;
        // Compares the shifted value, not the file byte, as the check above does.
        if (shifted == ThingAttrMultiUse)
            return ThingAttrForceUse;
        return shifted;
    }
    // Bytes without a case, such as 0, 21 and 29, keep their value.
    switch (byte) {
    case 16: return ThingAttrLight;
    case 17: return ThingAttrFloorChange;
    case 18: return ThingAttrFullGround;
    case 19: return ThingAttrElevation;
    case 20: return ThingAttrDisplacement;
    case 22: return ThingAttrMinimapColor;
    case 23: return ThingAttrRotateable;
    case 24: return ThingAttrLyingCorpse;
    case 25: return ThingAttrHangable;
    case 26: return ThingAttrHookSouth;
    case 27: return ThingAttrHookEast;
    case 28: return ThingAttrAnimateAlways;
    default: return byte;
    }
}

}

DatFormat DatFormat::current()
{
    DatFormat format{
        .clientVersion = g_gameVersion.getClientVersion(),
        .wideSpriteIds = g_gameVersion.getFeature(Zmb::GameWideSpriteIds),
        .animationRecords = g_gameVersion.getFeature(Zmb::GameAnimationRecords),
        .frameGroups = g_gameVersion.getFeature(Zmb::GameFrameGroups),
        .signedDisplacement = g_gameVersion.getFeature(Zmb::GameSignedDisplacement),
    };
    // The counter is wider than a byte, since a uint8_t would wrap from 255 to 0 and never end the
    // loop. clientVersion must already be set, as mapAttribute reads it.
    for (size_t byte = 0; byte < format.attributeCodes.size(); ++byte) {
        const uint8_t code = format.mapAttribute(static_cast<uint8_t>(byte));
        format.attributeCodes[byte] = code;
        format.attributeFlags[byte] = ThingType::attrToFlag(code);
        format.attributePayloads[byte] = carriesPayload(code);
    }
    return format;
}

uint8_t DatFormat::mapAttribute(uint8_t byte) const
{
    // Bands are tested from newest to oldest and the first match wins: 772 falls through to the
    // 755 band.
    if (clientVersion >= 1000)
        return mapFrom1000(byte);
    if (clientVersion >= 860)
        return byte;
    if (clientVersion >= 780)
        return mapFrom780(byte);
    if (clientVersion >= 755)
        return mapFrom755(byte);
    if (clientVersion >= 740)
        return mapFrom740(byte);
    return byte;
}
