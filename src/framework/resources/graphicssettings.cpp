/*
 * Reads the start-up settings from INI text and writes a changed render backend back into the
 * file. Reading goes through the INI parser and overwrites fields in place, so a field's present
 * value doubles as its fallback. Writing edits the text line by line instead, which keeps
 * comments, order and unrelated keys, and then swaps in a finished temporary file.
 */
#include "graphicssettings.h"

#include <framework/core/logger.h>

#include <INIReader.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::string_view kBackendKey = "renderBackend";
constexpr std::string_view kGraphicsHeader = "[graphics]";

// A size that does not fit the 16 bits it is kept in is refused rather than
// cut to its low bits (70000 would become 4464, 65536 an atlas of size 0).
void readSize(const INIReader& reader, const char* key, uint16_t& size, long floor = 0)
{
    // The current size is passed as the default, so a missing or non-numeric key leaves it
    // unchanged apart from the floor.
    const long value = reader.GetInteger("graphics", key, size);
    if (value < 0 || value > UINT16_MAX) {
        g_logger.warning("[config] {} = {} is out of range; keeping {}", key, value, size);
        return;
    }
    size = static_cast<uint16_t>(std::max(value, floor));
}

void readText(const INIReader& reader, const char* section, const char* key, std::string& text)
{
    text = reader.Get(section, key, text);
}

std::string_view withoutLeadingBlanks(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    // A line of nothing but blanks comes back whole; it matches neither prefix looked for below.
    return first == std::string_view::npos ? line : line.substr(first);
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::move(line));
    return lines;
}

bool writeWhole(const std::filesystem::path& path, std::string_view text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // fwrite may only fill the stream's buffer, so the flush has to succeed before fsync can push
    // the data to disk.
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    // On disk before it replaces the old file: a power cut must not leave an
    // empty one behind.
    written = written && ::fsync(fileno(file)) == 0;
    // Closing comes first in the test so that the file is closed even after a failed write.
    return std::fclose(file) == 0 && written;
}

}

bool GraphicsSettings::readIni(std::string_view text)
{
    const INIReader reader(text.data(), text.size());
    if (reader.ParseError() < 0)
        return false;

    // The floor lifts a smaller setting: 1024 becomes 2048. The other two sizes have none, so 0
    // stays possible.
    readSize(reader, "maxAtlasSize", maxAtlasSize, 2048);
    readSize(reader, "mapAtlasSize", mapAtlasSize);
    readSize(reader, "foregroundAtlasSize", foregroundAtlasSize);
    readText(reader, "graphics", "renderBackend", renderBackend);
    readText(reader, "font", "widget", widgetFont);
    readText(reader, "font", "static-text", staticTextFont);
    readText(reader, "font", "animated-text", animatedTextFont);
    readText(reader, "font", "creature-text", creatureTextFont);
    return true;
}

std::string withRenderBackend(std::string_view iniText, std::string_view backend)
{
    const std::string backendLine = fmt::format("{} = {}", kBackendKey, backend);
    std::vector<std::string> lines;
    std::optional<size_t> insertAt;
    bool replaced = false;
    for (std::string& line : splitLines(iniText)) {
        const std::string_view trimmed = withoutLeadingBlanks(line);
        // The header itself is pushed further down, at index size(), so the slot after it is
        // size() + 1. A later header replaces an earlier one.
        if (trimmed.starts_with(kGraphicsHeader))
            insertAt = lines.size() + 1;
        if (trimmed.starts_with(kBackendKey)) {
            lines.push_back(backendLine);
            replaced = true;
        } else {
            lines.push_back(std::move(line));
        }
    }

    if (!replaced) {
        if (insertAt) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), backendLine);
        } else {
            lines.emplace_back(kGraphicsHeader);
            lines.push_back(backendLine);
        }
    }

    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

IniRewrite rewriteRenderBackend(const std::filesystem::path& path, std::string_view backend)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IniRewrite::CannotOpen;
    std::ostringstream contents;
    contents << in.rdbuf();
    in.close();

    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::error_code error;
    // Taken from the old file because the temporary one is created with default permissions, which
    // the swap would otherwise carry over.
    const std::filesystem::perms permissions = std::filesystem::status(path, error).permissions();
    if (!writeWhole(temporary, withRenderBackend(contents.str(), backend))) {
        std::filesystem::remove(temporary, error);
        return IniRewrite::CannotWrite;
    }
    if (permissions != std::filesystem::perms::unknown)
        std::filesystem::permissions(temporary, permissions, error);
    // Both paths share a directory, so the rename can replace the old file in one step without
    // copying.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return IniRewrite::CannotWrite;
    }
    return IniRewrite::Written;
}
