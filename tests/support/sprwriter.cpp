/*
 * Encodes sprites as transparent and coloured runs and packs them, or named images, into binary
 * files held in strings. Both writers only collect entries at first; bytes() lays out the file
 * once the number of entries, and so the table size, is known. Numbers go out through put16 and
 * put32, and a given count replaces the real one in the header without changing the entries
 * written.
 */
#include "sprwriter.h"

#include <framework/graphics/image/pngencoder.h>

#include <sstream>

namespace {

// Low byte first whatever the host's byte order: 0x1234 is written as 34 12.
void put16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value));
    out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value));
    put16(out, static_cast<uint16_t>(value >> 16));
}

}

SpritePixels solidSprite(int side, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int clear, int firstClear)
{
    SpritePixels pixels;
    for (int n = 0; n < side * side; ++n) {
        // Counts pixels in row order and may run over a row's end: clear 3 from firstClear 2
        // clears pixels 2, 3 and 4.
        const bool isClear = n >= firstClear && n < firstClear + clear;
        pixels.insert(pixels.end(), {r, g, b, isClear ? uint8_t{0} : a});
        if (isClear)
            pixels[pixels.size() - 4] = pixels[pixels.size() - 3] = pixels[pixels.size() - 2] = 0;
    }
    return pixels;
}

SprWriter::SprWriter(bool wideCount, bool alpha, uint32_t signature) : m_wideCount(wideCount), m_alpha(alpha), m_signature(signature) {}

// The count is written as given and not compared with the bytes, so a caller can make a run whose
// two parts disagree.
std::string SprWriter::run(uint16_t clear, const std::vector<uint8_t>& coloredPixelBytes, uint16_t coloredCount)
{
    std::string out;
    put16(out, clear);
    put16(out, coloredCount);
    out.append(coloredPixelBytes.begin(), coloredPixelBytes.end());
    return out;
}

// Alphas 0, 0, 255, 255, 0 give one run of 2 clear and 2 coloured pixels. Run counts are 16-bit,
// so no stretch may exceed 65535 pixels.
SprWriter& SprWriter::sprite(const SpritePixels& pixels)
{
    std::string runs;
    const size_t total = pixels.size() / 4;
    size_t at = 0;
    while (at < total) {
        uint16_t clear = 0;
        while (at < total && pixels[at * 4 + 3] == 0) {
            ++clear;
            ++at;
        }
        // Clear pixels at the end get no run. A fully clear sprite thus becomes a record with no
        // run bytes, which still has an offset, unlike an empty entry.
        if (at == total)
            break;
        std::vector<uint8_t> colored;
        uint16_t count = 0;
        while (at < total && pixels[at * 4 + 3] != 0) {
            // Any alpha but 0 counts as coloured; without the alpha byte its exact value is lost.
            colored.insert(colored.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at * 4),
                pixels.begin() + static_cast<std::ptrdiff_t>(at * 4 + (m_alpha ? 4 : 3)));
            ++count;
            ++at;
        }
        runs += run(clear, colored, count);
    }
    return record(std::move(runs));
}

SprWriter& SprWriter::emptyEntry()
{
    m_records.emplace_back(false, std::string());
    return *this;
}

SprWriter& SprWriter::record(std::string runs)
{
    m_records.emplace_back(true, std::move(runs));
    return *this;
}

SprWriter& SprWriter::count(uint32_t count)
{
    m_count = count;
    m_countGiven = true;
    return *this;
}

std::string SprWriter::bytes() const
{
    const uint32_t count = m_countGiven ? m_count : static_cast<uint32_t>(m_records.size());
    std::string out;
    put32(out, m_signature);
    if (m_wideCount)
        put32(out, count);
    else
        put16(out, static_cast<uint16_t>(count));
    const size_t tableStart = out.size();
    // Reserves a zeroed slot per entry, filled in below once the record's position is known; empty
    // entries keep 0. With a 16-bit count and two entries the table spans bytes 6 to 13, so the
    // first record starts at 14.
    out.append(m_records.size() * 4, '\0');
    for (size_t id = 0; id < m_records.size(); ++id) {
        if (!m_records[id].first)
            continue;
        const auto offset = static_cast<uint32_t>(out.size());
        for (int byte = 0; byte < 4; ++byte)
            out[tableStart + id * 4 + static_cast<size_t>(byte)] = static_cast<char>(offset >> (8 * byte));
        // The length is given because the literal holds a zero byte, which would otherwise end it.
        out.append("\xff\x00\xff", 3);
        put16(out, static_cast<uint16_t>(m_records[id].second.size()));
        out += m_records[id].second;
    }
    return out;
}

CwmWriter::CwmWriter(uint8_t version, uint16_t spritesCount) : m_version(version), m_spritesCount(spritesCount) {}

CwmWriter& CwmWriter::entry(std::string name, std::string image)
{
    // The offset is taken before the image is appended and counts from the start of the image
    // data, not of the file: images of 10 and 20 bytes get offsets 0 and 10.
    m_entries.push_back({std::move(name), static_cast<uint32_t>(m_data.size()), static_cast<uint32_t>(image.size())});
    m_data += image;
    return *this;
}

CwmWriter& CwmWriter::entryAt(std::string name, uint32_t offset, uint32_t size)
{
    // Adds no image bytes, so the offsets of later entries do not move.
    m_entries.push_back({std::move(name), offset, size});
    return *this;
}

CwmWriter& CwmWriter::entryCount(uint32_t count)
{
    m_entryCount = count;
    m_entryCountGiven = true;
    return *this;
}

std::string CwmWriter::bytes() const
{
    std::string out(1, static_cast<char>(m_version));
    put16(out, m_spritesCount);
    put32(out, m_entryCountGiven ? m_entryCount : static_cast<uint32_t>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        put32(out, entry.offset);
        put32(out, entry.size);
        put16(out, static_cast<uint16_t>(entry.name.size()));
        out += entry.name;
    }
    return out + m_data;
}

std::string spritePng(const SpritePixels& pixels, int side)
{
    std::ostringstream out;
    savePng(out, static_cast<uint32_t>(side), static_cast<uint32_t>(side), 4, pixels.data());
    return std::move(out).str();
}
