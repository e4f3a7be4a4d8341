#pragma once

#include "matrix.h"

#include <framework/core/size.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

// The texture matrices of the process, one per texture size and
// orientation, found by a 16-bit index. Textures, draw states and the
// painter keep the index; the painter draws with the matrix it stands for.
//
// Textures are sized on every thread, so the table has a lock of its own.
// A matrix stays at its address until clear(): the painter and the shader
// programs hold matrices by pointer.
class TextureMatrixTable
{
public:
    enum class Orientation : uint8_t {
        Normal,
        // Rows counted from the bottom, as in a frame buffer's colour texture.
        UpsideDown,
    };

    // The index of the matrix that turns texel coordinates of a texture of
    // this size into GL's; a size seen for the first time adds its matrix.
    uint16_t indexOf(const Size& size, Orientation orientation);
    // Null for an index the table does not hold.
    const Matrix3* get(uint16_t index) const;
    size_t size() const;
    // At shutdown: every matrix goes, and with it every pointer handed out.
    void clear();

    static uint64_t keyOf(const Size& size, Orientation orientation);
    static Matrix3 matrixOf(const Size& size, Orientation orientation);

private:
    mutable std::mutex m_mutex;
    std::deque<Matrix3> m_matrices;
    std::unordered_map<uint64_t, uint16_t> m_indexes;
};

extern TextureMatrixTable g_textureMatrices;
