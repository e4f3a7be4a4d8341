#pragma once

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/graphics/gl/texturedrawtarget.h>

#include <map>
#include <vector>

// Stands in for the draw pools behind fonts, cached texts and animated
// textures: installed as g_textureDrawTarget for its lifetime (the one
// before comes back after), it records every draw and repaint request, and
// places textures in a pretend atlas when told to.
class TextureDrawRecorder : public TextureDrawTarget
{
public:
    struct RectDraw
    {
        Rect dest;
        TexturePtr texture;
        Rect src;
        Color color;
    };

    struct CoordsDraw
    {
        TexturePtr texture;
        CoordsBufferPtr coords;
        Color color;
    };

    TextureDrawRecorder();
    ~TextureDrawRecorder() override;
    TextureDrawRecorder(const TextureDrawRecorder&) = delete;
    TextureDrawRecorder& operator=(const TextureDrawRecorder&) = delete;

    // Null takes the texture out of the pretend atlas.
    void placeInAtlas(const Texture& texture, const AtlasRegion* region);

    const std::vector<RectDraw>& rectDraws() const { return m_rectDraws; }
    const std::vector<CoordsDraw>& coordsDraws() const { return m_coordsDraws; }
    void clearDraws();
    int repaintsOf(Pool pool) const;

    void addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color) override;
    void addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color) override;
    const AtlasRegion* getAtlasRegion(const Texture& texture) const override;
    void repaint(Pool pool) override;

private:
    TextureDrawTarget* m_previous;
    std::vector<RectDraw> m_rectDraws;
    std::vector<CoordsDraw> m_coordsDraws;
    std::map<const Texture*, const AtlasRegion*> m_atlas;
    std::map<Pool, int> m_repaints;
};
