/*
 * Ties tunable constants to the section and key they are looked up under and to the value they
 * have until then. GameConfig's member initialisers take the value part, so its fields are filled
 * before a document is read. Constants without a section and key are plain values. Changing a
 * number here changes what a client starts with when its document does not set that key.
 */
#pragma once

#include "settingdefault.h"

#include <cstdint>
#include <string_view>

// The game constants as they stand before "/data/setup" is read. The
// document's top nodes are "game" and "font"; the sections "map", "tile",
// "creature", "player" and "render" are child nodes of "game".
namespace GameConfigDefaults {

// A plain aggregate that can sit inside a constexpr default; GameConfig builds its Size from it,
// width first.
struct ViewportSize
{
    int32_t width;
    int32_t height;
};

// Must agree with the two constants below: 32 times a factor of 1 is the effective 32.
// GameConfig's initialisers copy the three separately, so raising only this one would leave the
// effective size starting at 32.
inline constexpr SettingDefault<uint8_t> kSpriteSize{"game", "sprite-size", 32};
// Sprite size times the sprite scale factor, at most 255; not read from the document.
inline constexpr uint8_t kEffectiveSpriteSize = 32;
// Set by the sprite manager; not read from the document.
inline constexpr uint8_t kSpriteScaleFactor = 1;
inline constexpr SettingDefault<uint16_t> kLastSupportedVersion{"game", "last-supported-version", 1511};
inline constexpr SettingDefault<bool> kDrawTyping{"game", "draw-typing", false};
inline constexpr SettingDefault<std::string_view> kTypingIcon{"game", "typing-icon", "/images/game/console/typing"};

inline constexpr SettingDefault<ViewportSize> kViewport{"map", "viewport", {8, 6}};
inline constexpr SettingDefault<uint8_t> kMaxZ{"map", "max-z", 15};
inline constexpr SettingDefault<uint8_t> kSeaFloor{"map", "sea-floor", 7};
inline constexpr SettingDefault<uint8_t> kUndergroundFloor{"map", "underground-floor", 2};
inline constexpr SettingDefault<uint8_t> kAwareUndergroundFloorRange{"map", "aware-underground-floor-range", 2};
inline constexpr SettingDefault<bool> kExtendedViewUI{"map", "extended-view-ui", false};

inline constexpr SettingDefault<uint8_t> kMaxElevation{"tile", "max-elevation", 24};
inline constexpr SettingDefault<uint8_t> kMaxThings{"tile", "max-things", 12};
inline constexpr SettingDefault<uint8_t> kTransparentFloorViewRange{"tile", "transparent-floor-view-range", 2};

inline constexpr SettingDefault<bool> kForceNewWalkingFormula{"creature", "force-new-walking-formula", true};
inline constexpr SettingDefault<uint16_t> kShieldBlinkTicks{"creature", "shield-blink-ticks", 500};
inline constexpr SettingDefault<uint16_t> kVolatileSquareDuration{"creature", "volatile-square-duration", 1000};
inline constexpr SettingDefault<bool> kAdjustCreatureInformationBasedCropSize{
    "creature", "adjust-creature-information-based-crop-size", false};
inline constexpr SettingDefault<bool> kUseCropSizeForUIDraw{"creature", "use-crop-size-for-ui-draw", true};
// Shares its key with the player setting below; only the section keeps the two apart.
inline constexpr SettingDefault<double> kCreatureDiagonalWalkSpeed{"creature", "diagonal-walk-speed", 3.0};
// The key ends in "-beta" although the constant's name does not; the document has to use the key
// as spelled here.
inline constexpr SettingDefault<bool> kDrawInformationByWidget{"creature", "draw-information-by-widget-beta", false};

inline constexpr SettingDefault<double> kPlayerDiagonalWalkSpeed{"player", "diagonal-walk-speed", 3.0};

// The type bounds what a document may set: 65535 is the largest value here, and 70000 counts as a
// read failure.
inline constexpr SettingDefault<uint16_t> kInvisibleTicksPerFrame{"render", "invisible-ticks-per-frame", 500};
inline constexpr SettingDefault<uint16_t> kItemTicksPerFrame{"render", "item-ticks-per-frame", 500};
inline constexpr SettingDefault<uint16_t> kEffectTicksPerFrame{"render", "effect-ticks-per-frame", 75};
inline constexpr SettingDefault<uint16_t> kMissileTicksPerFrame{"render", "missile-ticks-per-frame", 75};
inline constexpr SettingDefault<uint16_t> kAnimatedTextDuration{"render", "animated-text-duration", 1000};
inline constexpr SettingDefault<uint16_t> kStaticDurationPerCharacter{"render", "static-duration-per-character", 60};
inline constexpr SettingDefault<uint16_t> kMinStaticTextDuration{"render", "min-static-text-duration", 3000};

// NOTE: "antialised" is the font's real file name; do not correct it.
inline constexpr SettingDefault<std::string_view> kWidgetFont{"font", "widget", "verdana-11px-antialised"};
// A bare name without a '|', so parseTrueTypeFontText() finds no TrueType request in it.
inline constexpr SettingDefault<std::string_view> kStaticTextFont{"font", "static-text", "verdana-11px-rounded"};
inline constexpr SettingDefault<std::string_view> kAnimatedTextFont{"font", "animated-text", "verdana-11px-rounded"};
inline constexpr SettingDefault<std::string_view> kCreatureTextFont{"font", "creature-text", "verdana-11px-rounded"};
// GraphicsSettings::readIni() reads no key for this font, unlike the other four.
inline constexpr SettingDefault<std::string_view> kItemCountFont{"font", "item-count", "verdana-11px-rounded"};

// Presentation switches that only scripts set.
inline constexpr bool kAnimateNameplateHealth = true;
inline constexpr bool kAnimateNameplateMana = true;
inline constexpr int32_t kUiBarAnimationSpeed = 100;
inline constexpr bool kShowDeathAnimation = true;

} // namespace GameConfigDefaults
