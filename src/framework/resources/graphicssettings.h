#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What "config.ini" holds: the settings that must be known before any script
// runs. The values below are the ones in force when the file lacks a key.
struct GraphicsSettings
{
    uint16_t maxAtlasSize = 8192;
    uint16_t mapAtlasSize = 0; // 0: the graphics context's largest texture
    uint16_t foregroundAtlasSize = 2048;
    std::string renderBackend = "gl";
    // Font overrides of the game configuration; empty for none.
    std::string widgetFont;
    std::string staticTextFont;
    std::string animatedTextFont;
    std::string creatureTextFont;

    // Takes the values of the INI text; a key that is missing, or that is no
    // number where one is wanted, keeps its value. A line the reader cannot
    // make sense of is skipped; false only when the text cannot be read at
    // all.
    bool readIni(std::string_view text);
};

// The lines of an INI text with every "renderBackend" line set to `backend`,
// or with such a line added under the last "[graphics]" header (or at the
// end, with that header, when there is none). Each line ends with a newline.
std::string withRenderBackend(std::string_view iniText, std::string_view backend);

enum class IniRewrite {
    Written,
    CannotOpen,
    CannotWrite,
};

// Rewrites the file at `path` with withRenderBackend. The new text goes to a
// temporary file beside it that then replaces it, so that the file is never
// left half written. A missing file is not created.
IniRewrite rewriteRenderBackend(const std::filesystem::path& path, std::string_view backend);
