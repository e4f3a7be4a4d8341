// What the painter draws, read back from Mesa's software renderer.

#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/painter.h>

#include <support/glcontextfixture.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Channels = std::array<float, 4>;

// Gives the channels as fractions in the order red, green, blue, alpha, so that the blend formulas
// can use index 3 for alpha.
Channels channels(const Color& color)
{
    return {color.rF(), color.gF(), color.bF(), color.aF()};
}

Color toColor(const Channels& c)
{
    // Clamps first, as a blend sum can pass 1, then rounds to the nearest byte: 0.5 becomes 127.5
    // and so 128.
    const auto byte = [](float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); };
    return Color(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

class PainterRenderTest : public GlContextFixture
{
protected:
    Painter& painter() { return *g_painter; }

    // Sets the painter's colour and leaves it set, so a colour chosen before the call is lost.
    void fillRect(const Rect& rect, const Color& color)
    {
        CoordsBuffer coords;
        coords.addRect(rect);
        painter().setColor(color);
        painter().drawCoords(coords);
    }

    // A texture of RGBA pixels with nearest filtering, and the matrix that
    // turns its texel coordinates into GL's.
    GLuint makeTexture(int width, int height, const std::vector<Color>& pixels)
    {
        std::vector<uint8_t> bytes;
        for (const Color& pixel : pixels)
            bytes.insert(bytes.end(), {pixel.r(), pixel.g(), pixel.b(), pixel.a()});
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // Binds behind the painter's back, so the painter has to be given the name through
        // setTexture afterwards.
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        // No mipmaps are uploaded, and the default minifying filter needs them, so without this
        // line the texture would be incomplete. Nearest filtering also keeps the texel colours
        // exact for the pixel comparisons.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Divides by the size, so in a texture 2 wide texel edge 2 becomes 1.0. There is one
        // matrix for the fixture: a second makeTexture overwrites it, and it then fits the newest
        // texture only.
        m_textureMatrix = Matrix3(Matrix3::Cells{1.0f / width, 0, 0, 0, 1.0f / height, 0, 0, 0, 1});
        m_textures.push_back(texture);
        return texture;
    }

    void TearDown() override
    {
        // Deleting textures needs a current context, so it comes before the base class tears down.
        glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
        GlContextFixture::TearDown();
    }

    Matrix3 m_textureMatrix;
    std::vector<GLuint> m_textures;
};

TEST_F(PainterRenderTest, eachCompositionModeBlendsAsItsFunctionSays)
{
    // The channels differ from one another and both alphas are partial, so that a wrong blend
    // factor shows up in the result. For normal blending the red channel is 200 * 0.502 + 40 *
    // 0.498, about 120.
    const Color destination(40, 80, 160, 200);
    const Color source(200, 100, 50, 128);
    const Channels s = channels(source);
    const Channels d = channels(destination);

    struct Case
    {
        const char* name;
        CompositionMode mode;
        // The colour channels; alpha is not written unless alpha writing is on.
        std::function<float(size_t)> blend;
    };
    const Case cases[] = {
        {"normal", CompositionMode::Normal, [&](size_t i) { return s[i] * s[3] + d[i] * (1 - s[3]); }},
        {"multiply", CompositionMode::Multiply, [&](size_t i) { return s[i] * d[i] + d[i] * (1 - s[3]); }},
        {"add", CompositionMode::Add, [&](size_t i) { return s[i] * (1 - s[i]) + d[i] * (1 - s[i]); }},
        {"replace", CompositionMode::Replace, [&](size_t i) { return s[i]; }},
        {"destination blending", CompositionMode::DestinationBlending, [&](size_t i) { return s[i] * (1 - d[3]) + d[i] * d[3]; }},
        {"light", CompositionMode::Light, [&](size_t i) { return d[i] * s[i]; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Starts each mode from the same destination, or it would blend over the previous mode's
        // result.
        clearSurface(destination);
        painter().setCompositionMode(row.mode);
        fillRect(Rect(0, 0, 8, 8), source);
        // Alpha writing is off, so the destination's alpha is expected to stay. The tolerance of 2
        // below allows for rounding in the 8-bit surface.
        const Color expected = toColor({row.blend(0), row.blend(1), row.blend(2), d[3]});
        EXPECT_TRUE(pixelNear(3, 3, expected, 2));
        EXPECT_EQ(pixelAt(8, 8), destination);
    }
}

TEST_F(PainterRenderTest, withAlphaWritingTheNormalModeAddsTheAlphas)
{
    clearSurface(Color(0, 0, 0, 100));
    painter().setAlphaWriting(true);
    fillRect(Rect(0, 0, 4, 4), Color(255, 0, 0, 100));
    // Red is 255 * 100 / 255 = 100 over black, while the alphas are summed unscaled: 100 + 100 =
    // 200.
    EXPECT_TRUE(pixelNear(1, 1, Color(100, 0, 0, 200), 2));
}

TEST_F(PainterRenderTest, opacityScalesTheDrawnAlpha)
{
    clearSurface(Color::black);
    painter().setOpacity(0.5f);
    fillRect(Rect(0, 0, 4, 4), Color::white);
    // White at half opacity over black gives 127.5 per channel; alpha stays 255 because it is not
    // written.
    EXPECT_TRUE(pixelNear(1, 1, Color(128, 128, 128, 255), 2));
}

TEST_F(PainterRenderTest, aClippedDrawChangesOnlyTheClipRect)
{
    clearSurface(Color::transparent);
    const Rect clip(10, 20, 8, 6);
    painter().setClipRect(clip);
    fillRect(Rect(0, 0, 64, 64), Color(255, 0, 0));
    // The surface was cleared to transparent and alpha is not written, so opaque red lands as red
    // with alpha 0. The count must be 8 * 6 = 48.
    EXPECT_EQ(countPixels(Color(255, 0, 0, 0)), clip.width() * clip.height());
    for (const Point& inside : {clip.topLeft(), clip.bottomRight()})
        EXPECT_EQ(pixelAt(inside.x, inside.y), Color(255, 0, 0, 0));
    // Each point lies one pixel past one edge, left, top, right and bottom, of a clip that covers
    // columns 10 to 17 and rows 20 to 25.
    for (const Point& outside : {Point(9, 20), Point(10, 19), Point(18, 25), Point(17, 26)})
        EXPECT_EQ(pixelAt(outside.x, outside.y), Color::transparent);

    // An empty rect turns clipping off, so the next fill reaches the whole 64 by 64 surface.
    painter().setClipRect(Rect());
    fillRect(Rect(0, 0, 64, 64), Color(0, 255, 0));
    EXPECT_EQ(countPixels(Color(0, 255, 0, 0)), 64 * 64);
}

TEST_F(PainterRenderTest, theTransformMovesWhatIsDrawn)
{
    clearSurface(Color::black);
    // The offset sits in cells 6 and 7, so pixel (0, 0) moves to (10, 5) and the rect's last pixel
    // (3, 3) to (13, 8).
    painter().setTransformMatrix(Matrix3(Matrix3::Cells{1, 0, 0, 0, 1, 0, 10, 5, 1}));
    fillRect(Rect(0, 0, 4, 4), Color::white);
    EXPECT_EQ(pixelAt(10, 5), Color::white);
    EXPECT_EQ(pixelAt(13, 8), Color::white);
    EXPECT_EQ(pixelAt(0, 0), Color::black);
    EXPECT_EQ(countPixels(Color::white), 16);
}

TEST_F(PainterRenderTest, aTexturedRectShowsTheTexelsTintedByTheColour)
{
    const Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white = Color::white;
    clearSurface(Color::black);
    painter().setTexture(makeTexture(2, 2, {red, green, blue, white}), &m_textureMatrix);

    CoordsBuffer coords;
    // Two texels stretched over 32 pixels give 16 pixels each, so x = 20 falls in the second
    // column and x = 4 in the first.
    coords.addRect(Rect(0, 0, 32, 32), Rect(0, 0, 2, 2));
    painter().drawCoords(coords);
    EXPECT_EQ(pixelAt(4, 4), red);
    EXPECT_EQ(pixelAt(20, 4), green);
    EXPECT_EQ(pixelAt(4, 20), blue);
    EXPECT_EQ(pixelAt(20, 20), white);
    EXPECT_EQ(pixelAt(40, 40), Color::black);

    // The tint multiplies channel by channel: white turns yellow, and blue, having no red or
    // green, turns black.
    painter().setColor(Color(255, 255, 0));
    painter().drawCoords(coords);
    EXPECT_EQ(pixelAt(20, 20), Color(255, 255, 0));
    EXPECT_EQ(pixelAt(4, 20), Color::black);
}

TEST_F(PainterRenderTest, theAlphaMaskProgramFillsTheOpaqueTexelsWithTheColour)
{
    clearSurface(Color::black);
    painter().setTexture(makeTexture(2, 1, {Color(10, 20, 30, 255), Color::transparent}), &m_textureMatrix);
    painter().setShaderProgram(painter().getReplaceColorShader());
    painter().setColor(Color(0, 255, 0));

    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 16, 8), Rect(0, 0, 2, 1));
    painter().drawCoords(coords);
    // The texel's own 10, 20, 30 does not show; its alpha lets the painter colour through. Pixel
    // 12 maps to texel 1, which is transparent, and keeps the black background.
    EXPECT_EQ(pixelAt(2, 2), Color(0, 255, 0));
    EXPECT_EQ(pixelAt(12, 2), Color::black);
}

TEST_F(PainterRenderTest, aLineIsDrawnInThePainterColour)
{
    clearSurface(Color::black);
    painter().setColor(Color(0, 0, 255));
    // The height 10.5 is the centre of pixel row 10, so a line one pixel wide covers that row. The
    // 2 counts vertices, not floats.
    painter().drawLine({0, 10.5f, 64, 10.5f}, 2, 1);
    EXPECT_EQ(pixelAt(30, 10), Color(0, 0, 255));
    EXPECT_EQ(pixelAt(30, 12), Color::black);
}

} // namespace
