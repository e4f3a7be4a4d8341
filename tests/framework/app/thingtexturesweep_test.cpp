#include <framework/app/thingtexturesweep.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Thing types by category, each with its textures' presence and last use.
class FakeThingTypes : public ThingTextureSource
{
public:
    struct Type
    {
        bool textured = true;
        int64_t lastUse = 0;
    };

    size_t getTypeCount(int category) const override { return types[category].size(); }
    bool hasTexture(int category, size_t index) const override { return types[category][index].textured; }
    int64_t getLastTextureUse(int category, size_t index) const override { return types[category][index].lastUse; }
    void releaseTextures(int category, size_t index) override
    {
        types[category][index].textured = false;
        released.emplace_back(category, index);
    }

    std::array<std::vector<Type>, kCategoryCount> types;
    std::vector<std::pair<int, size_t>> released;
};

TEST(ThingTextureSweep, releasesTexturesUnusedForMoreThanAMinute)
{
    FakeThingTypes things;
    things.types[0] = {{true, 0}, {true, 40'000}, {false, 0}, {true, 39'999}};
    ThingTextureSweep sweep;
    sweep.run(things, 100'000);
    // 60 s exactly is not more than a minute; a type without textures is left alone.
    EXPECT_EQ(things.released, (std::vector<std::pair<int, size_t>>{{0, 0}, {0, 3}}));
}

TEST(ThingTextureSweep, looksAtFiveHundredTypesARunAndResumesWhereItStopped)
{
    FakeThingTypes things;
    things.types[0].resize(1200);
    things.types[1].resize(3);
    ThingTextureSweep sweep;

    const struct Step
    {
        int category;
        size_t index;
        size_t released;
    } steps[] = {
        {0, 500, 500},
        {0, 1000, 1000},
        // The end of the items: the next run goes on with the creatures.
        {1, 0, 1200},
        {2, 0, 1203},
        // Empty lists of effects and missiles, then the items again.
        {3, 0, 1203},
        {0, 0, 1203},
    };
    for (const Step& step : steps) {
        sweep.run(things, 1'000'000);
        SCOPED_TRACE(things.released.size());
        EXPECT_EQ(sweep.getCategory(), step.category);
        EXPECT_EQ(sweep.getIndex(), step.index);
        EXPECT_EQ(things.released.size(), step.released);
    }
}

TEST(ThingTextureSweep, withoutThingTypesItOnlyMovesThroughTheCategories)
{
    ThingTextureSource none;
    ThingTextureSweep sweep;
    for (int run = 1; run <= 4; ++run) {
        sweep.run(none, 1'000'000);
        EXPECT_EQ(sweep.getCategory(), run % 4);
    }
}

} // namespace
