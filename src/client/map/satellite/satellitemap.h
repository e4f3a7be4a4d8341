#pragma once

// The satellite map (client/map/satellite): pre-rendered pictures of the
// world with their index file (satelliteindex.h), the overlays scripts lay
// on them, and g_satelliteMap's bindings. It reads nothing of the map store.

#include "satelliteindex.h"

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/graphics/image/declarations.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Position;

// A pre-rendered picture of the world (g_satelliteMap), cut into images per
// floor and detail level and listed in "<base>/satellite/index.dat", that
// the minimap widget shows in place of its tile colours. Scripts lay pulsing
// highlight masks (zone images), city labels and points of interest over it.
// Images are read on first use and kept, missing ones too, until clear().
//
// Threads: drawn while the minimap widget records the foreground interface
// pool, changed by scripts on the logic thread; the two never overlap.
class SatelliteMap
{
public:
    struct HighlightMask
    {
        // Tiles, inclusive.
        int32_t x1 = 0;
        int32_t y1 = 0;
        int32_t x2 = 0;
        int32_t y2 = 0;
        int32_t zoneId = 0;
        bool operator==(const HighlightMask&) const = default;
    };
    struct CityLabel
    {
        int32_t x = 0;
        int32_t y = 0;
        std::string name;
    };
    struct PoiMarker
    {
        int32_t x = 0;
        int32_t y = 0;
        bool done = false;
    };

    static constexpr int kFloors = SatelliteIndex::kFloors;
    // A full pulse of the highlight masks.
    static constexpr int kPulseMillis = 1400;

    // Reads the index of the folder; true at once when it is the one loaded.
    // A folder whose index cannot be read logs "SatelliteMap: failed to
    // parse ..." and answers false; an index without the magic answers
    // false silently.
    bool loadFloors(const std::string& basePath);
    // Back to unloaded: the chunks and every image kept. The overlays and
    // the colours stay.
    void clear();

    bool isLoaded() const { return m_loaded; }
    // Whether a minimap on the floor shows the satellite map: floors 0..7
    // look down to 7, lower floors need chunks of their own.
    bool hasChunksForView(int floor) const;
    // Whether the zone's mask, laid with its top-left pixel at the origin,
    // covers the tile (alpha 41 and up).
    bool maskContains(int zoneId, int originX, int originY, int x, int y);

    void clearHighlight() { m_masks.clear(); }
    // Width and height in tiles; no check on the values.
    void addHighlightMask(int x, int y, int width, int height, int zoneId) { m_masks.push_back({x, y, x + width - 1, y + height - 1, zoneId}); }
    void setHighlightColor(const Color& color) { m_highlightColor = color; }
    void clearCityLabels() { m_labels.clear(); }
    void addCityLabel(int x, int y, std::string name) { m_labels.push_back({x, y, std::move(name)}); }
    void clearPoiMarkers() { m_markers.clear(); }
    void addPoiMarker(int x, int y, bool done) { m_markers.push_back({x, y, done}); }

    // Into the current draw pool: the picture around the camera at a scale
    // in pixels per tile, lower floors seen through the floor above with the
    // separator's opacity, then the masks, labels and markers.
    void draw(const Rect& rect, const Position& camera, float scale, float floorSeparatorOpacity);

    const Color& getBackgroundColor() const { return m_background; }
    const Color& getHighlightColor() const { return m_highlightColor; }
    const std::vector<HighlightMask>& getHighlightMasks() const { return m_masks; }
    const std::vector<CityLabel>& getCityLabels() const { return m_labels; }
    const std::vector<PoiMarker>& getPoiMarkers() const { return m_markers; }
    const std::vector<SatelliteChunk>& getChunks(int floor) const { return m_chunks.at(static_cast<size_t>(floor)); }

    // The detail level drawn at a scale.
    static int detailLevelFor(float scale);

private:
    // Where the world's (0, 0) lands on the screen.
    struct Geometry
    {
        int originX = 0;
        int originY = 0;
        float scale = 1.0f;
        // The screen rectangle of an area of tiles, at least one pixel.
        Rect areaRect(int x, int y, int width, int height) const;
        Point pointOf(int x, int y) const;
    };
    static Geometry geometryFor(const Rect& rect, const Position& camera, float scale);

    std::string imagePath(const std::string& relative) const;
    ImagePtr loadImageIfPresent(const std::string& relative) const;
    const TexturePtr& chunkTexture(uint16_t imageId);
    const ImagePtr& zoneImage(int zoneId);
    const TexturePtr& zoneTexture(int zoneId);
    const TexturePtr& markerTexture(std::optional<TexturePtr>& cached, const char* name);

    void drawFloor(int floor, const Geometry& geometry, int level, const Rect& clip, const Color& tint);
    void drawHighlightMasks(const Geometry& geometry, const Rect& clip);
    void drawCityLabels(const Geometry& geometry, const Rect& clip) const;
    void drawPoiMarkers(const Geometry& geometry, const Rect& clip);

    std::string m_basePath;
    bool m_loaded = false;
    Color m_background = Color::black;
    std::array<std::vector<SatelliteChunk>, kFloors> m_chunks;
    std::unordered_map<uint16_t, TexturePtr> m_chunkTextures;
    std::vector<HighlightMask> m_masks;
    std::unordered_map<int, TexturePtr> m_zoneTextures;
    std::unordered_map<int, ImagePtr> m_zoneImages;
    Color m_highlightColor{255, 220, 0, 90};
    std::vector<CityLabel> m_labels;
    std::vector<PoiMarker> m_markers;
    // Empty until first drawn; a missing icon is kept as null.
    std::optional<TexturePtr> m_poiDone;
    std::optional<TexturePtr> m_poiTodo;
};

extern SatelliteMap g_satelliteMap;
