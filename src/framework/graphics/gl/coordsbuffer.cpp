/*
 * Turns rectangles and triangles into flat float lists, with the vertices in one and the texture
 * coordinates in the other. A quad adds twelve floats, six points of two, to a list, and the same
 * corner order in both lists is what pairs a vertex with its texel. Rect edges are inclusive
 * pixels, so the right and bottom edges move out by one on the way to floats.
 */
#include "coordsbuffer.h"

#include <algorithm>

CoordsBufferPtr CoordsBuffer::create()
{
    return std::make_shared<CoordsBuffer>();
}

void CoordsBuffer::addQuad(std::vector<float>& target, float left, float top, float right, float bottom)
{
    // The bottom left point comes twice in a row, so a single quad also works as a triangle strip:
    // the two middle triangles collapse to nothing and the outer two cover the quad.
    target.insert(target.end(), {left, top, right, top, left, bottom, left, bottom, right, top, right, bottom});
}

void CoordsBuffer::addQuad(std::vector<float>& target, const Rect& rect)
{
    // A rect from x1 = 0 to x2 = 31 covers 32 pixels, so its quad runs from 0 to 32.
    addQuad(
        target, static_cast<float>(rect.x1), static_cast<float>(rect.y1), static_cast<float>(rect.x2 + 1), static_cast<float>(rect.y2 + 1));
}

void CoordsBuffer::addRect(const Rect& dest)
{
    addQuad(m_vertices, dest);
}

void CoordsBuffer::addRect(const Rect& dest, const Rect& src)
{
    addQuad(m_vertices, dest);
    if (src.isValid())
        addQuad(m_textureCoords, src);
}

void CoordsBuffer::addTexturedRect(const Rect& dest, float sourceLeft, float sourceTop, float sourceRight, float sourceBottom)
{
    addQuad(m_vertices, dest);
    addQuad(m_textureCoords, sourceLeft, sourceTop, sourceRight, sourceBottom);
}

void CoordsBuffer::addRepeatedRects(const Rect& dest, const Rect& src)
{
    // Also protects the loops below, which would never advance with a source size of zero.
    if (!dest.isValid() || !src.isValid())
        return;

    const int destWidth = dest.width();
    const int destHeight = dest.height();
    for (int yOffset = 0; yOffset < destHeight; yOffset += src.height()) {
        for (int xOffset = 0; xOffset < destWidth; xOffset += src.width()) {
            // With dest 70 wide and src 32 wide, tiles start at 0, 32 and 64; the last ends at
            // min(69, 95) = 69 and is 6 wide.
            const Rect tile(Point(dest.x1 + xOffset, dest.y1 + yOffset),
                Point(dest.x1 + std::min(destWidth - 1, xOffset + src.width() - 1),
                    dest.y1 + std::min(destHeight - 1, yOffset + src.height() - 1)));
            // Cut to the tile's size, so that an edge tile shows part of the source instead of a
            // squeezed whole.
            const Rect tileSource(src.topLeft(), tile.size());
            addRect(tile, tileSource);
        }
    }
}

void CoordsBuffer::addTriangle(const Point& a, const Point& b, const Point& c)
{
    m_vertices.insert(m_vertices.end(),
        {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(c.x),
            static_cast<float>(c.y)});
}

void CoordsBuffer::addBoundingRect(const Rect& dest, uint16_t width)
{
    const float left = static_cast<float>(dest.x1);
    const float top = static_cast<float>(dest.y1);
    const float right = static_cast<float>(dest.x2 + 1);
    const float bottom = static_cast<float>(dest.y2 + 1);
    const float line = width;
    // Each strip stops one line short of the corner where the next begins. A 10x10 frame of width
    // 1 has its top from x 0 to 9 and its right side from y 0 to 9, so a translucent colour is not
    // blended twice in the corners.
    addQuad(m_vertices, left, top, right - line, top + line);
    addQuad(m_vertices, right - line, top, right, bottom - line);
    addQuad(m_vertices, left + line, bottom - line, right, bottom);
    addQuad(m_vertices, left, top + line, left + line, bottom);
}

void CoordsBuffer::addUpsideDownRect(const Rect& dest, const Rect& src)
{
    addQuad(m_vertices, static_cast<float>(dest.x1), static_cast<float>(dest.y2 + 1), static_cast<float>(dest.x2 + 1),
        static_cast<float>(dest.y1));
    addQuad(m_textureCoords, src);
}

void CoordsBuffer::append(const CoordsBuffer& other)
{
    // other must be a different buffer: a vector cannot insert a range of its own elements.
    m_vertices.insert(m_vertices.end(), other.m_vertices.begin(), other.m_vertices.end());
    m_textureCoords.insert(m_textureCoords.end(), other.m_textureCoords.begin(), other.m_textureCoords.end());
}

void CoordsBuffer::clear()
{
    m_vertices.clear();
    m_textureCoords.clear();
}
