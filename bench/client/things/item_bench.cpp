// Drawing items into the map pool, beside the same frames drawn straight
// from their thing types.

#include <support/thingassets.h>

#include <client/assets/thingtype.h>
#include <client/things/item.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/datwriter.h>
#include <support/sprwriter.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Records 20,000 items into the map pool, once through Item::draw and once through
// ThingType::draw. Both benchmarks build the same ItemScene and use the same points. The second
// reads each item's type and patterns into a list before its timed loop, so the difference between
// the two is what the item adds to the plain draw.
constexpr int kItems = 20000;
constexpr int kItemTypes = 50;

// 50 item types of 2 x 2 patterns over 32 sprites, and 20,000 items of them
// at positions of their own, over the draw pools.
class ItemScene
{
public:
    ItemScene() : m_assets(sprites(), types())
    {
        for (int index = 0; index < kItems; ++index) {
            ItemPtr item = Item::create(100 + index % kItemTypes);
            item->setPosition(Position(1000 + index % 97, 1000 + index / 97, 7));
            m_items.push_back(std::move(item));
        }
    }

    const std::vector<ItemPtr>& items() const { return m_items; }
    // A grid of 40 by 30 squares that starts again after 1,200 items, so the items lie over each
    // other: index 1250 falls on column 10, row 1, at (320, 32).
    static Point destOf(int index) { return {index % 40 * 32, index / 40 % 30 * 32}; }

private:
    static SprWriter sprites()
    {
        SprWriter sprites(false, false);
        for (int id = 0; id < 32; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 8), 120, 60));
        return sprites;
    }
    static DatWriter types()
    {
        DatWriter dat(DatLayout{.clientVersion = 1100});
        for (int type = 0; type < kItemTypes; ++type) {
            DatGroup group{.patternX = 2, .patternY = 2};
            // Sprite ids start at 1 and wrap after 32, so they stay within the sprites written
            // above: type 10 gets 31, 32, 1 and 2, and types next to each other overlap by one
            // sprite.
            for (size_t n = 0; n < group.spriteCount(); ++n)
                group.sprites.push_back(static_cast<uint32_t>(1 + (type * 3 + n) % 32));
            dat.item(DatRecord().group(group));
        }
        return dat;
    }

    // Declared before the items, so the assets are loaded before the first item is made and
    // released after the last one is gone.
    BenchThingAssets m_assets;
    std::vector<ItemPtr> m_items;
};

void BM_ItemDraw(benchmark::State& state)
{
    const ItemScene scene;
    for (auto _ : state) {
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            int index = 0;
            for (const ItemPtr& item : scene.items())
                item->draw(ItemScene::destOf(index++));
        });
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemDraw)->Unit(benchmark::kMillisecond);

// The same types and patterns, each frame drawn straight from its type.
void BM_ItemDrawBaseline(benchmark::State& state)
{
    const ItemScene scene;
    struct Frame
    {
        ThingType* type;
        int x;
        int y;
        int z;
    };
    std::vector<Frame> frames;
    for (const ItemPtr& item : scene.items())
        frames.push_back({item->getThingType(), item->getPatternX(), item->getPatternY(), item->getPatternZ()});
    for (auto _ : state) {
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            for (size_t n = 0; n < frames.size(); ++n)
                frames[n].type->draw(ItemScene::destOf(static_cast<int>(n)), 0, frames[n].x, frames[n].y, frames[n].z, 0, Color::white);
        });
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemDrawBaseline)->Unit(benchmark::kMillisecond);

} // namespace
