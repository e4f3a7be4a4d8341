#pragma once

#include "lightmap.h"

#include <client/assets/lightview.h>
#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <cstdint>
#include <memory>
#include <vector>

class DrawPool;
class LightMapTexture;

// The darkness and coloured light over one map view. Each frame the view's
// light pass clears it, marks the tiles whose ground or roof hides the light
// of lower floors, and lets things add their lights at frame-buffer pixels;
// draw() then computes one RGBA pixel per map tile, only when the frame's
// lights differ from the last frame's, hands the pixels to the main thread
// and records the action that uploads them and draws them stretched over
// the map in multiply mode.
//
// Threads: everything but the texture belongs to the thread that records
// the light pool (the logic thread sets the ambient light between
// recordings). The texture is made and drawn on the main thread.
class MapLightView final : public LightView
{
public:
    // Posts the making of the texture to the main thread; until it has run,
    // resize() does nothing.
    explicit MapLightView(const Size& size);
    ~MapLightView() override;
    MapLightView(const MapLightView&) = delete;
    MapLightView& operator=(const MapLightView&) = delete;

    // The map of size tiles of tileSize pixels; the light pool's scale
    // becomes tileSize / sprite size. Nothing while the texture is not made.
    void resize(const Size& size, uint16_t tileSize);

    // Empties the frame's sources and marks (the light pass, each frame).
    void clear();
    // The tile at that light-map index takes no light of the sources added
    // so far: a ground or roof over them. Indexes outside the map are ignored.
    void setShadingTile(int64_t index);
    void addLightSource(const Point& point, const Light& light) override;
    // Builds the light map when the frame's lights changed and records its
    // drawing into the light pool over dest, from the src part of the map frame.
    void draw(const Rect& dest, const Rect& src);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const Color& getGlobalLight() const { return m_globalLight; }
    void setGlobalLight(const Color& color) { m_globalLight = color; }
    const Size& getSize() const { return m_size; }
    uint16_t getTileSize() const { return m_tileSize; }
    const std::vector<LightSource>& getSources() const { return m_sources; }
    // Per light-map tile, the first source it takes light from.
    const std::vector<uint64_t>& getStartIndexes() const { return m_startIndexes; }
    bool isTextureCreated() const;

private:
    static DrawPool* lightPool();
    size_t tileCount() const;
    void rebuild();

    bool m_enabled = false;
    Size m_size;
    uint16_t m_tileSize = 32;
    Color m_globalLight = Color::white;
    std::vector<uint64_t> m_startIndexes;
    std::vector<LightSource> m_sources;
    std::vector<uint8_t> m_pixels;
    // The light pool's running frame hash when this view last drew: with two
    // views in one recording, each compares what it saw with its own last look.
    uint64_t m_lastFrameHash = 0;
    // A new size rebuilds the map even when the frame's lights hash as before.
    bool m_rebuildPending = true;
    std::shared_ptr<LightMapTexture> m_texture;
};
