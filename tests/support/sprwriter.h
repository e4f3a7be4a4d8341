#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes classic sprite files and CWM files for the sprite tests, benchmarks
// and fuzz seeds, with their own simple code.

// RGBA pixels of a square sprite, rows top to bottom.
using SpritePixels = std::vector<uint8_t>;

// A sprite of one colour; `clear` pixels from `firstClear` on are fully
// transparent.
SpritePixels solidSprite(int side, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, int clear = 0, int firstClear = 0);

class SprWriter
{
public:
    // The count is 32-bit with wide ids, else 16-bit; pixels carry an alpha
    // byte with `alpha`.
    SprWriter(bool wideCount, bool alpha, uint32_t signature = 0x5350A001);

    // The sprite's runs: clear pixels (alpha 0) and coloured ones.
    SprWriter& sprite(const SpritePixels& pixels);
    // An offset-table entry of 0.
    SprWriter& emptyEntry();
    // A record of exactly these run bytes.
    SprWriter& record(std::string runs);
    // Claims more sprites than there are entries.
    SprWriter& count(uint32_t count);

    std::string bytes() const;

    // The run bytes of one run.
    static std::string run(uint16_t clear, const std::vector<uint8_t>& coloredPixelBytes, uint16_t coloredCount);

private:
    bool m_wideCount;
    bool m_alpha;
    uint32_t m_signature;
    // Run bytes per id; a missing value is an empty entry.
    std::vector<std::pair<bool, std::string>> m_records;
    uint32_t m_count = 0;
    bool m_countGiven = false;
};

class CwmWriter
{
public:
    explicit CwmWriter(uint8_t version = 1, uint16_t spritesCount = 1);

    // An index entry and its image bytes, in order.
    CwmWriter& entry(std::string name, std::string image);
    // An index entry whose image lies elsewhere: these offset and size.
    CwmWriter& entryAt(std::string name, uint32_t offset, uint32_t size);
    // Claims more index entries than there are.
    CwmWriter& entryCount(uint32_t count);

    std::string bytes() const;

private:
    struct Entry
    {
        std::string name;
        uint32_t offset;
        uint32_t size;
    };

    uint8_t m_version;
    uint16_t m_spritesCount;
    std::vector<Entry> m_entries;
    std::string m_data;
    uint32_t m_entryCount = 0;
    bool m_entryCountGiven = false;
};

// A PNG file of a square sprite, through the program's own encoder.
std::string spritePng(const SpritePixels& pixels, int side);
