// The map shader's cross-fade over time and the uniforms it is drawn with.

#include <client/map/view/mapshaderfade.h>

#include <framework/graphics/gl/paintershaderprogram.h>

#include <gtest/gtest.h>

#include <memory>

namespace mapshaderfadetest {
namespace {

TEST(MapShaderFade, TheOldShaderFadesOutThenTheNewOneFadesIn)
{
    const auto wave = std::make_shared<PainterShaderProgram>();
    const auto night = std::make_shared<PainterShaderProgram>();
    const Position camera(100, 100, 7);
    MapShaderFade fade;

    // Nothing to fade out from: at once, fully drawn.
    fade.request(wave, 0.0f, 2.0f, 1000, camera);
    EXPECT_EQ(fade.getCurrent(), wave);
    EXPECT_FALSE(fade.isSwitching());
    EXPECT_EQ(fade.beginDraw(1500), 1.0f);
    EXPECT_EQ(fade.getStartPosition(), camera);

    // The same shader again changes nothing, not even the start position.
    fade.request(wave, 5.0f, 5.0f, 2000, Position(1, 1, 7));
    EXPECT_EQ(fade.beginDraw(2000), 1.0f);
    EXPECT_EQ(fade.getStartPosition(), camera);

    // Fade-out 2 s, fade-in 1 s.
    fade.request(night, 1.0f, 2.0f, 10000, Position(101, 100, 7));
    EXPECT_TRUE(fade.isSwitching());
    EXPECT_EQ(fade.getCurrent(), wave);
    EXPECT_EQ(fade.getNext(), night);
    struct Step
    {
        int64_t now;
        float alpha;
        bool switching;
    };
    const Step steps[] = {{10000, 1.0f, true}, {11000, 0.5f, true}, {12000, 0.0f, true}, {12010, 0.0f, false}, {12510, 0.5f, false},
        {13010, 1.0f, false}, {20000, 1.0f, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.now);
        EXPECT_FLOAT_EQ(fade.beginDraw(step.now), step.alpha);
        EXPECT_EQ(fade.isSwitching(), step.switching);
    }
    EXPECT_EQ(fade.getCurrent(), night);
    EXPECT_EQ(fade.getNext(), nullptr);

    // Fade-out 0 switches at once; a null shader fades out to none.
    fade.request(wave, 0.0f, 0.0f, 30000, camera);
    EXPECT_EQ(fade.getCurrent(), wave);
    fade.request(nullptr, 0.0f, 1.0f, 40000, Position(5, 5, 7));
    EXPECT_EQ(fade.getStartPosition(), camera);
    EXPECT_FLOAT_EQ(fade.beginDraw(40500), 0.5f);
    // Over: drawn in full without a shader, not at 1 - 1.001.
    EXPECT_FLOAT_EQ(fade.beginDraw(41001), 1.0f);
    EXPECT_EQ(fade.getCurrent(), nullptr);
    EXPECT_FALSE(fade.isSwitching());
}

TEST(MapShaderUniforms, TheStandardViewGivesItsCentreCameraAndWalkOffset)
{
    // Visible 15 x 11 drawn from one tile in; the shader started 5 tiles west
    // and 2 north of the camera.
    const MapShaderUniforms uniforms = MapShaderUniforms::of(Rect(32, 32, 480, 352), Size(576, 448), 32, Position(100, 100, 7),
        Position(95, 98, 7), Size(18, 14), Point(8, 6), 1.0f);
    EXPECT_FLOAT_EQ(uniforms.mapCenterCoord.x, 271.0f / 576.0f);
    EXPECT_FLOAT_EQ(uniforms.mapCenterCoord.y, 1.0f - 207.0f / 448.0f);
    EXPECT_FLOAT_EQ(uniforms.mapGlobalCoord.x, 91.0f * 32.0f / 448.0f);
    EXPECT_FLOAT_EQ(uniforms.mapGlobalCoord.y, -93.0f * 32.0f / 448.0f);
    EXPECT_FLOAT_EQ(uniforms.mapZoom, 1.0f);
    EXPECT_FLOAT_EQ(uniforms.walkOffset.x, 32.0f * 13.0f / 576.0f);
    EXPECT_FLOAT_EQ(uniforms.walkOffset.y, -8.0f * 32.0f / 448.0f);

    // A floor between the camera and the start counts as a square each way.
    const MapShaderUniforms below = MapShaderUniforms::of(Rect(32, 32, 480, 352), Size(576, 448), 32, Position(100, 100, 8),
        Position(95, 98, 7), Size(18, 14), Point(8, 6), 0.5f);
    EXPECT_FLOAT_EQ(below.walkOffset.x, 32.0f * 14.0f / 576.0f);
    EXPECT_FLOAT_EQ(below.walkOffset.y, -9.0f * 32.0f / 448.0f);
    EXPECT_FLOAT_EQ(below.mapZoom, 0.5f);
}

}
}
