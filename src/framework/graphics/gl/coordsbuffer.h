#pragma once

#include "declarations.h"

#include <framework/core/point.h>
#include <framework/core/rect.h>

#include <cstdint>
#include <vector>

// A batch of client-side vertex data that the painter draws as triangles:
// two floats (x, y) per vertex in target pixels and, for textured batches,
// two floats (u, v) per vertex in texel units, which the shaders normalise
// with the bound texture's matrix.
//
// NOTE: the texture coordinates are either empty or exactly as long as the
// vertices; mixing textured and untextured quads in one buffer breaks that.
class CoordsBuffer
{
public:
    static CoordsBufferPtr create();
    // A pointer to a buffer that its owner keeps in itself, to hand to the
    // draw targets, which read it during the call: it holds nothing alive.
    // NOTE: whoever keeps a copy must not use it after the owner is gone.
    static CoordsBufferPtr borrow(CoordsBuffer& buffer) { return CoordsBufferPtr(CoordsBufferPtr(), &buffer); }

    // The rect's quad as two triangles (x1,y1) (x2+1,y1) (x1,y2+1) (x1,y2+1)
    // (x2+1,y1) (x2+1,y2+1); callers drop invalid rects themselves.
    void addRect(const Rect& dest);
    // The dest quad, and the src quad as texture coordinates when src is valid.
    void addRect(const Rect& dest, const Rect& src);
    // The dest quad with texture coordinates given by the edges of the
    // source: a left beyond the right, or a top below the bottom, mirrors it.
    void addTexturedRect(const Rect& dest, float sourceLeft, float sourceTop, float sourceRight, float sourceBottom);
    // Tiles src at its own size over dest, row by row; the last tile of each
    // row and the tiles of the last row are cut at dest's right and bottom.
    void addRepeatedRects(const Rect& dest, const Rect& src);
    void addTriangle(const Point& a, const Point& b, const Point& c);
    // The frame of dest, width pixels thick, as four quads that do not overlap.
    void addBoundingRect(const Rect& dest, uint16_t width);
    // The dest quad with its top and bottom swapped, so that the src quad
    // shows mirrored vertically.
    void addUpsideDownRect(const Rect& dest, const Rect& src);

    void append(const CoordsBuffer& other);
    // Keeps the capacity, so that a recycled buffer does not allocate again.
    void clear();

    const float* getVertexArray() const { return m_vertices.data(); }
    const float* getTextureCoordArray() const { return m_textureCoords.data(); }
    const std::vector<float>& getVertices() const { return m_vertices; }
    const std::vector<float>& getTextureCoords() const { return m_textureCoords; }
    int getVertexCount() const { return static_cast<int>(m_vertices.size() / 2); }
    bool isTextured() const { return !m_textureCoords.empty(); }

private:
    // The rect's two triangles in the vertex order of addRect.
    static void addQuad(std::vector<float>& target, float left, float top, float right, float bottom);
    static void addQuad(std::vector<float>& target, const Rect& rect);

    std::vector<float> m_vertices;
    std::vector<float> m_textureCoords;
};
