#pragma once

#include <framework/graphics/gl/declarations.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The bits of MinimapTile::flags.
enum MinimapTileFlag : uint8_t {
    // The tile came from a real map tile, not from an imported image.
    MinimapTileWasSeen = 1,
    MinimapTileNotPathable = 2,
    MinimapTileNotWalkable = 4,
};

// What the minimap remembers of one map position, in the order the ZBMM file
// stores it. No defaults of its own: a block being loaded from a file is
// filled straight by zlib, not first with unknown tiles (kUnknownMinimapTile).
struct MinimapTile
{
    uint8_t flags;
    // A palette index: 1..215 the 6 x 6 x 6 colour cube, 255 unknown.
    uint8_t color;
    // The ground speed / 10.
    uint8_t speed;

    bool hasFlag(MinimapTileFlag flag) const { return (flags & flag) != 0; }
    constexpr bool operator==(const MinimapTile&) const = default;
};

static_assert(sizeof(MinimapTile) == 3, "a block's tiles are stored and saved as 3 bytes each");

// What the minimap answers where it knows nothing.
inline constexpr MinimapTile kUnknownMinimapTile{0, 255, 10};
// What the map feeds the minimap for a position that has no tile: neither
// pathable nor walkable.
inline constexpr MinimapTile kNoMapTileMinimapTile{MinimapTileNotPathable | MinimapTileNotWalkable, 255, 10};

// The minimap data of one 64 x 64 area of one floor. Its tiles are guarded by
// the minimap's lock.
class MinimapBlock
{
public:
    static constexpr int kSize = 64;
    static constexpr size_t kTileCount = static_cast<size_t>(kSize) * kSize;
    static constexpr size_t kByteSize = kTileCount * sizeof(MinimapTile);

    // The tile of a map position inside the block.
    static size_t tileIndex(int x, int y) { return static_cast<size_t>(y % kSize) * kSize + static_cast<size_t>(x % kSize); }

    // Every tile unknown.
    MinimapBlock() { m_tiles.fill(kUnknownMinimapTile); }
    // Tiles left for the caller to write whole through bytes().
    struct Unfilled
    {};
    explicit MinimapBlock(Unfilled) {}

    MinimapTile& tileAt(int x, int y) { return m_tiles[tileIndex(x, y)]; }
    const MinimapTile& tileAt(int x, int y) const { return m_tiles[tileIndex(x, y)]; }
    // The kTileCount tiles, row by row.
    const MinimapTile* tiles() const { return m_tiles.data(); }
    // The kByteSize bytes that the ZBMM file stores.
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(m_tiles.data()); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(m_tiles.data()); }

    // The colours changed since the minimap widget last built the block's
    // picture; the widget clears it.
    bool mustUpdate() const { return m_mustUpdate; }
    void setMustUpdate(bool mustUpdate) { m_mustUpdate = mustUpdate; }
    // The block holds data worth saving: set by tile updates and file loads,
    // never by image imports, and never cleared.
    bool hasData() const { return m_hasData; }
    void setHasData() { m_hasData = true; }

    // The block's picture, one pixel per tile; null while no tile has a
    // known colour. The minimap widget builds and reads it while the
    // interface pool is recorded, when the logic thread, the only other
    // user (Minimap::clean), waits for the recording.
    const TexturePtr& getTexture() const { return m_texture; }
    void setTexture(TexturePtr texture) { m_texture = std::move(texture); }

private:
    std::array<MinimapTile, kTileCount> m_tiles;
    TexturePtr m_texture;
    bool m_mustUpdate = true;
    bool m_hasData = false;
};

using MinimapBlockPtr = std::shared_ptr<MinimapBlock>;
