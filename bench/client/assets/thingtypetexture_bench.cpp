// Drawing frames of built thing types into a draw pool, beside the same
// textured rects added directly; and building a type's phase texture,
// beside the same sprites blitted into one image.

#include <client/assets/spritemanager.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/sprwriter.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kTypes = 100;
constexpr int kFrames = 10000;

// 100 items of 2 x 2 cells with 4 x 2 patterns over 64 drawn sprites, with
// the sprite file in a file system of its own and the draw pools up.
class ThingScene
{
public:
    ThingScene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        SprWriter sprites(false, false);
        for (int id = 0; id < 64; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 4), 90, 180, 255, id % 5 * 30, 100));
        std::ofstream(m_dir / "scene.spr", std::ios::binary) << sprites.bytes();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_game.setClientVersion(1100);
        g_sprites.loadSpr("/scene");

        DatWriter dat(DatLayout{.clientVersion = 1100});
        for (int type = 0; type < kTypes; ++type) {
            DatGroup group{.width = 2, .height = 2, .patternX = 4, .patternY = 2};
            for (size_t n = 0; n < group.spriteCount(); ++n)
                group.sprites.push_back(static_cast<uint32_t>(1 + (type * 7 + n) % 64));
            dat.item(DatRecord().group(group));
        }
        g_things.init();
        g_things.readDat(*memoryStream(dat.bytes()));
        g_drawPool.init();
    }
    ~ThingScene()
    {
        g_drawPool.terminate();
        g_things.terminate();
        g_sprites.unload();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }
    static ThingType* type(int index) { return g_things.getThingTypePtr(static_cast<uint16_t>(100 + index), ThingCategoryItem); }

private:
    std::filesystem::path m_dir;
};

void BM_ThingTypeDraw(benchmark::State& state)
{
    const ThingScene scene;
    // The types are looked up and their textures built before, as the
    // baseline's rects are: the frames are those of built types.
    std::vector<ThingType*> types;
    for (int frame = 0; frame < kFrames; ++frame)
        types.push_back(ThingScene::type(frame % kTypes));
    for (int index = 0; index < kTypes; ++index)
        ThingScene::type(index)->getTexture(0);
    for (auto _ : state) {
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            for (int frame = 0; frame < kFrames; ++frame)
                types[static_cast<size_t>(frame)]->draw({frame % 800, frame % 600}, 0, frame % 4, frame / 4 % 2, 0, 0, Color::white);
        });
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ThingTypeDraw)->Unit(benchmark::kMillisecond);

void BM_ThingTypeDrawBaseline(benchmark::State& state)
{
    const ThingScene scene;
    struct Draw
    {
        Rect dest;
        TexturePtr texture;
        Rect src;
    };
    std::vector<Draw> draws;
    for (int frame = 0; frame < kFrames; ++frame) {
        ThingType* const type = ThingScene::type(frame % kTypes);
        const PhaseTexturePtr texture = type->getTexture(0);
        const FrameRect& rect = texture->frames[static_cast<size_t>((frame / 4 % 2) * 4 + frame % 4)];
        draws.push_back({Rect(Point(frame % 800 - 32 + rect.visibleOffset.x, frame % 600 - 32 + rect.visibleOffset.y), rect.visibleRect.size()),
            texture->texture, rect.visibleRect});
    }
    for (auto _ : state) {
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            for (const Draw& draw : draws)
                g_drawPool.addTexturedRect(draw.dest, draw.texture, draw.src, Color::white);
        });
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ThingTypeDrawBaseline)->Unit(benchmark::kMillisecond);

void BM_ThingTypeTextureBuild(benchmark::State& state)
{
    const ThingScene scene;
    int index = 0;
    for (auto _ : state) {
        ThingType* const type = ThingScene::type(index++ % kTypes);
        benchmark::DoNotOptimize(type->loadTexture(0));
        // Without a GL context no upload lets the built image go: it goes
        // with the texture here, as the baseline's image does, rather than
        // a hundred images of 128 KiB staying until their type's next turn
        // and every build writing into memory the caches lost.
        type->releaseTextures();
    }
}
BENCHMARK(BM_ThingTypeTextureBuild)->Unit(benchmark::kMicrosecond);

void BM_ThingTypeBlitBaseline(benchmark::State& state)
{
    const ThingScene scene;
    int index = 0;
    for (auto _ : state) {
        ThingType* const type = ThingScene::type(index++ % kTypes);
        // The type's 4 x 2 cells of 2 x 2 sprites on its 8 x 4 grid.
        Image image(Size(8 * 32, 4 * 32));
        const std::span<const uint32_t> sprites = type->getSprites();
        for (size_t n = 0; n < sprites.size(); ++n) {
            bool busy = false;
            if (const ImagePtr sprite = g_sprites.getSpriteImage(sprites[n], busy)) {
                const int cell = static_cast<int>(n / 4);
                const int cellX = cell % 4 * 64;
                const int cellY = cell / 4 * 64;
                image.blit(Point(cellX + (1 - static_cast<int>(n % 2)) * 32, cellY + (1 - static_cast<int>(n / 2 % 2)) * 32), *sprite);
            }
        }
        benchmark::DoNotOptimize(image.getPixelData());
    }
}
BENCHMARK(BM_ThingTypeBlitBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
