/*
 * Hands out small indexes for texture matrices, so that textures of equal size and orientation
 * share one. indexOf packs both into a key and adds a matrix only for a new key; get turns the
 * index back into a pointer. The map and the matrix list change together under one mutex.
 */
#include "texturematrixtable.h"

uint64_t TextureMatrixTable::keyOf(const Size& size, Orientation orientation)
{
    // Bit 0 the orientation, bits 1 to 32 the width, 33 to 63 the height.
    const uint64_t width = static_cast<uint32_t>(size.width);
    const uint64_t height = static_cast<uint32_t>(size.height);
    // 256x128 gives 512 + 2^40, and one more when upside down.
    return (orientation == Orientation::UpsideDown ? 1u : 0u) | width << 1 | height << 33;
}

Matrix3 TextureMatrixTable::matrixOf(const Size& size, Orientation orientation)
{
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    // The last row shifts the flipped axis back into range: at height 128, texel row 32 becomes 1
    // - 0.25 = 0.75 instead of 0.25.
    if (orientation == Orientation::UpsideDown)
        return Matrix3(Matrix3::Cells{1 / width, 0, 0, 0, -1 / height, 0, 0, 1, 1});
    return Matrix3(Matrix3::Cells{1 / width, 0, 0, 0, 1 / height, 0, 0, 0, 1});
}

uint16_t TextureMatrixTable::indexOf(const Size& size, Orientation orientation)
{
    const uint64_t key = keyOf(size, orientation);
    std::lock_guard lock(m_mutex);
    // The current count is the position the new matrix will take; for a known key it is ignored.
    const auto [entry, added] = m_indexes.try_emplace(key, static_cast<uint16_t>(m_matrices.size()));
    if (added)
        m_matrices.push_back(matrixOf(size, orientation));
    return entry->second;
}

const Matrix3* TextureMatrixTable::get(uint16_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_matrices.size() ? &m_matrices[index] : nullptr;
}

size_t TextureMatrixTable::size() const
{
    std::lock_guard lock(m_mutex);
    return m_matrices.size();
}

void TextureMatrixTable::clear()
{
    std::lock_guard lock(m_mutex);
    m_indexes.clear();
    m_matrices.clear();
}
