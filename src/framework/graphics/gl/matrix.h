#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// A 3x3 float matrix: nine cells in memory order and a cached 64-bit hash by
// which matrices are compared, so the painter can skip uploading a matrix GL
// already holds.
// NOTE: the cells go to GL untransposed, so GL reads each group of three cells
// as a column; translations live in cells 6 and 7.
class Matrix3
{
public:
    using Cells = std::array<float, 9>;

    static const Matrix3 kIdentity;

    constexpr Matrix3() : Matrix3(Cells{1, 0, 0, 0, 1, 0, 0, 0, 1}) {}
    constexpr explicit Matrix3(const Cells& cells) : m_cells(cells), m_hash(hashOf(cells)) {}

    constexpr float operator[](size_t index) const { return m_cells[index]; }
    constexpr const Cells& cells() const { return m_cells; }
    const float* data() const { return m_cells.data(); }
    constexpr uint64_t hash() const { return m_hash; }

    void setCells(const Cells& cells);
    void setCell(size_t index, float value);

    // The row-by-column product this x other on the cells in memory order.
    Matrix3 multiply(const Matrix3& other) const;

    friend constexpr bool operator==(const Matrix3& a, const Matrix3& b) { return a.m_hash == b.m_hash; }

    // Cells of +0, -0 and NaN all hash as 0, so matrices that draw alike
    // compare alike.
    static constexpr uint64_t hashOf(const Cells& cells);

private:
    void updateHash() { m_hash = hashOf(m_cells); }

    static constexpr uint64_t fnv1a(uint32_t bits);

    Cells m_cells;
    uint64_t m_hash;
};

constexpr uint64_t Matrix3::fnv1a(uint32_t bits)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int byte = 0; byte < 4; ++byte) {
        hash ^= (bits >> (8 * byte)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

constexpr uint64_t Matrix3::hashOf(const Cells& cells)
{
    uint64_t seed = 0;
    for (const float cell : cells) {
        const bool blank = cell == 0.0f || cell != cell;
        const uint64_t value = fnv1a(blank ? 0u : std::bit_cast<uint32_t>(cell));
        seed ^= value + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
    }
    return seed;
}

inline constexpr Matrix3 Matrix3::kIdentity{};
