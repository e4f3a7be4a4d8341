// Drawing the attached effects of many objects into the map pool, beside the
// same thing-type frames drawn directly.

#include <client/assets/spritemanager.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/attachableobject.h>
#include <client/things/attachedeffect.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/sprwriter.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOwners = 2000;
constexpr int kEffectsPerOwner = 2;
constexpr int kEffectTypes = 4;
// One frame at 60 frames a second, as the map is drawn.
constexpr int64_t kFrameMicros = 16'667;

// Four effect types of three phases over solid sprites, and 2,000 objects
// with two effects each, over the draw pools.
class EffectScene
{
public:
    EffectScene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        SprWriter sprites(false, false);
        for (int id = 0; id < kEffectTypes * 3; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 20), 90, 180));
        std::ofstream(m_dir / "effects.spr", std::ios::binary) << sprites.bytes();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_game.setClientVersion(1100);
        g_sprites.loadSpr("/effects");

        DatWriter dat(DatLayout{.clientVersion = 1100});
        for (int type = 0; type < kEffectTypes; ++type)
            dat.effect(DatRecord().group(DatGroup{.phases = 3}));
        g_things.init();
        g_things.readDat(*memoryStream(dat.bytes()));
        g_drawPool.init();

        for (int index = 0; index < kOwners; ++index) {
            auto owner = std::make_shared<AttachableObject>();
            for (int effect = 0; effect < kEffectsPerOwner; ++effect)
                owner->attachEffect(AttachedEffect::create(static_cast<uint16_t>(1 + (index + effect) % kEffectTypes), ThingCategoryEffect));
            m_owners.push_back(std::move(owner));
        }
    }
    ~EffectScene()
    {
        // The attach calls the effects posted run now, while no script can
        // see them: left queued, they would reach a later benchmark's Lua.
        g_dispatcher.poll();
        m_owners.clear();
        g_drawPool.terminate();
        g_things.terminate();
        g_sprites.unload();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    const std::vector<std::shared_ptr<AttachableObject>>& owners() const { return m_owners; }
    static Point destOf(int index) { return {index % 40 * 32, index / 40 * 32}; }
    static void nextFrame() { g_clock.setCurrentMicros(g_clock.micros() + kFrameMicros); }

private:
    std::filesystem::path m_dir;
    std::vector<std::shared_ptr<AttachableObject>> m_owners;
};

void BM_AttachedEffectsDraw(benchmark::State& state)
{
    const EffectScene scene;
    for (auto _ : state) {
        EffectScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            int index = 0;
            for (const auto& owner : scene.owners()) {
                const Point dest = EffectScene::destOf(index++);
                owner->drawAttachedEffect(dest, dest, nullptr, false);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * kOwners * kEffectsPerOwner);
}
BENCHMARK(BM_AttachedEffectsDraw)->Unit(benchmark::kMillisecond);

// The same types and frames, each drawn straight from its thing type at the
// phase the effect clock gives.
void BM_AttachedEffectsDrawBaseline(benchmark::State& state)
{
    const EffectScene scene;
    std::vector<ThingType*> types;
    for (int index = 0; index < kOwners; ++index) {
        for (int effect = 0; effect < kEffectsPerOwner; ++effect)
            types.push_back(g_things.getThingTypePtr(static_cast<uint16_t>(1 + (index + effect) % kEffectTypes), ThingCategoryEffect));
    }
    const int64_t start = g_clock.millis();
    for (auto _ : state) {
        EffectScene::nextFrame();
        const int phase = static_cast<int>((g_clock.millis() - start) / 75 % 3);
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            for (size_t n = 0; n < types.size(); ++n)
                types[n]->draw(EffectScene::destOf(static_cast<int>(n) / kEffectsPerOwner), 0, 0, 0, 0, phase, Color::white);
        });
    }
    state.SetItemsProcessed(state.iterations() * kOwners * kEffectsPerOwner);
}
BENCHMARK(BM_AttachedEffectsDrawBaseline)->Unit(benchmark::kMillisecond);

} // namespace
