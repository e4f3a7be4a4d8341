/*
 * Packs and unpacks the marks, choosing by floor number between the word and the list.
 */
#include "floormarks.h"

void FloorMarks::clear()
{
    m_low = 0;
    m_high.reset();
}

uint8_t FloorMarks::marksOf(uint8_t floor) const
{
    // Floor 5 sits in bits 10 and 11.
    if (floor < kFloorsInWord)
        return static_cast<uint8_t>((m_low >> (2u * floor)) & 3u);
    const size_t index = floor - kFloorsInWord;
    return m_high && index < m_high->size() ? (*m_high)[index] : 0;
}

void FloorMarks::setMark(uint8_t floor, uint8_t mark, bool on)
{
    if (floor < kFloorsInWord) {
        // Widened before the shift, which reaches 62 for floor 31.
        const uint64_t bit = static_cast<uint64_t>(mark) << (2u * floor);
        m_low = on ? m_low | bit : m_low & ~bit;
        return;
    }
    const size_t index = floor - kFloorsInWord;
    if (!m_high) {
        if (!on)
            return;
        m_high = std::make_unique<std::vector<uint8_t>>();
    }
    if (index >= m_high->size()) {
        // An absent entry already reads as unmarked, so clearing it allocates nothing.
        if (!on)
            return;
        m_high->resize(index + 1, 0);
    }
    uint8_t& marks = (*m_high)[index];
    marks = static_cast<uint8_t>(on ? marks | mark : marks & ~mark);
}
