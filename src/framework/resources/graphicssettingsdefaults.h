#pragma once

#include "settingdefault.h"

#include <cstdint>
#include <string_view>

// The graphics settings as they stand before "config.ini" is read; each key
// keeps its value when the file does not set it. An empty font name means no
// override of the game configuration's font of the same key.
namespace GraphicsSettingsDefaults {

inline constexpr std::string_view kFileName = "config.ini";

inline constexpr SettingDefault<uint16_t> kMaxAtlasSize{"graphics", "maxAtlasSize", 8192};
inline constexpr SettingDefault<uint16_t> kMapAtlasSize{"graphics", "mapAtlasSize", 0};
inline constexpr SettingDefault<uint16_t> kForegroundAtlasSize{"graphics", "foregroundAtlasSize", 2048};
inline constexpr SettingDefault<std::string_view> kRenderBackend{"graphics", "renderBackend", "gl"};

inline constexpr SettingDefault<std::string_view> kWidgetFont{"font", "widget", ""};
inline constexpr SettingDefault<std::string_view> kStaticTextFont{"font", "static-text", ""};
inline constexpr SettingDefault<std::string_view> kAnimatedTextFont{"font", "animated-text", ""};
inline constexpr SettingDefault<std::string_view> kCreatureTextFont{"font", "creature-text", ""};

} // namespace GraphicsSettingsDefaults
