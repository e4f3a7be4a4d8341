// Drawing 500 creatures into the map pool (two addons, colour bands, half of
// them mounted, a paperdoll and an attached effect each) beside the same
// thing-type draws from a prepared list; and their information blocks
// beside the same rects added directly.

#include <client/assets/spritemanager.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/attachedeffect.h>
#include <client/things/creature.h>
#include <client/things/luabindings.h>
#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/compositionmode.h>
#include <framework/lua/luainterface.h>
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

constexpr int64_t kDrawFrameMicros = 16'667;
constexpr uint16_t kBenchOutfit = 1;
constexpr uint16_t kBenchMount = 2;
constexpr uint16_t kBenchPaperdoll = 3;

// Creature 1: two layers, three addon rows, two z patterns (mounted);
// creature 2 a mount and 3 a paperdoll look; effect 1 of three phases.
class CreatureDrawScene
{
public:
    CreatureDrawScene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        SprWriter sprites(false, false);
        for (int id = 0; id < 120; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 2), 90, 180));
        std::ofstream(m_dir / "creatures.spr", std::ios::binary) << sprites.bytes();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_lua.init();
        registerAttachableObjectBindings();
        registerThingBindings();
        registerCreatureBindings();
        registerPaperdollBindings();
        registerAttachedEffectBindings();
        g_game.setClientVersion(1100);
        g_sprites.loadSpr("/creatures");
        g_things.init();
        g_things.readDat(*memoryStream(DatWriter(DatLayout{.clientVersion = 1100})
                                           .item(DatRecord().group(DatGroup{}))
                                           .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4, .patternY = 3, .patternZ = 2}))
                                           .creature(DatRecord().group(DatGroup{.patternX = 4}))
                                           .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4}))
                                           .effect(DatRecord().group(DatGroup{.phases = 3}))
                                           .bytes()));
        g_drawPool.init();
        g_paperdolls.registerPaperdoll(1, kBenchPaperdoll);

        for (int index = 0; index < 500; ++index) {
            const CreaturePtr creature = Creature::create();
            Outfit look;
            look.setLookType(kBenchOutfit);
            look.setAddons(3);
            look.setHead(static_cast<uint8_t>(index % 133));
            look.setBody(20);
            if (index % 2 == 0)
                look.setMount(kBenchMount);
            creature->setOutfit(look, false);
            creature->setName("Creature " + std::to_string(index));
            creature->setHealthPercent(static_cast<uint8_t>(1 + index % 100));
            creature->setSkull(1);
            creature->setShield(1);
            creature->attachPaperdoll(g_paperdolls.getById(1)->clone());
            creature->attachEffect(AttachedEffect::create(1, ThingCategoryEffect));
            m_creatures.push_back(creature);
        }
    }
    ~CreatureDrawScene()
    {
        m_creatures.clear();
        g_paperdolls.clear();
        g_drawPool.terminate();
        g_things.terminate();
        g_sprites.unload();
        g_game.setClientVersion(0);
        g_lua.terminate();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    const std::vector<CreaturePtr>& creatures() const { return m_creatures; }
    static Point destOf(size_t index) { return {static_cast<int>(index % 25) * 32, static_cast<int>(index / 25) * 32}; }
    static void nextFrame() { g_clock.setCurrentMicros(g_clock.micros() + kDrawFrameMicros); }

private:
    std::filesystem::path m_dir;
    std::vector<CreaturePtr> m_creatures;
};

void BM_CreatureDraw(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            for (size_t index = 0; index < count; ++index)
                scene.creatures()[index]->draw(CreatureDrawScene::destOf(index));
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureDraw)->Arg(500)->Unit(benchmark::kMillisecond);

// The same thing-type draws at the same points: the mount, two outfit rows
// with their four bands, the paperdoll with its bands, and the effect.
void BM_CreatureDrawBaseline(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    ThingType* outfit = g_things.getThingTypePtr(kBenchOutfit, ThingCategoryCreature);
    ThingType* mount = g_things.getThingTypePtr(kBenchMount, ThingCategoryCreature);
    ThingType* paperdoll = g_things.getThingTypePtr(kBenchPaperdoll, ThingCategoryCreature);
    ThingType* effect = g_things.getThingTypePtr(1, ThingCategoryEffect);
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            DrawPool* pool = g_drawPool.getCurrentPool();
            for (size_t index = 0; index < count; ++index) {
                const Point dest = CreatureDrawScene::destOf(index);
                const Outfit& look = scene.creatures()[index]->getOutfit();
                const int z = look.getMount() > 0 ? 1 : 0;
                effect->draw(dest, 0, 0, 0, 0, 0, Color::white);
                if (z == 1)
                    mount->draw(dest, 0, 2, 0, 0, 0, Color::white);
                for (int row = 0; row < 3; ++row) {
                    outfit->draw(dest, 0, 2, row, z, 0, Color::white);
                    pool->setCompositionMode(CompositionMode::Multiply);
                    outfit->draw(dest, 4, 2, row, z, 0, look.getHeadColor());
                    outfit->draw(dest, 1, 2, row, z, 0, look.getBodyColor());
                    outfit->draw(dest, 2, 2, row, z, 0, look.getLegsColor());
                    outfit->draw(dest, 3, 2, row, z, 0, look.getFeetColor());
                    pool->setCompositionMode(CompositionMode::Normal);
                }
                paperdoll->draw(dest, 0, 2, 0, 0, 0, Color::white);
                paperdoll->draw(dest, 0, 2, 0, 0, 0, Color::white);
                pool->setCompositionMode(CompositionMode::Multiply);
                for (int band = 1; band <= 4; ++band)
                    paperdoll->draw(dest, band, 2, 0, 0, 0, Color::white);
                pool->setCompositionMode(CompositionMode::Normal);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureDrawBaseline)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CreatureInformation(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    const Creature::InformationGeometry geometry{.rect = Rect(0, 0, 800, 600)};
    const int flags = Creature::InformationHealthBar | Creature::InformationName | Creature::InformationManaBar;
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        for (const CreaturePtr& creature : scene.creatures())
            creature->updateInformationBars();
        g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&] {
            for (size_t index = 0; index < count; ++index)
                scene.creatures()[index]->drawInformation(geometry, CreatureDrawScene::destOf(index), flags);
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureInformation)->Arg(500)->Unit(benchmark::kMillisecond);

// The same bar rects and cached name texts added directly.
void BM_CreatureInformationBaseline(benchmark::State& state)
{
    const CreatureDrawScene scene;
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<CachedText> names;
    for (const CreaturePtr& creature : scene.creatures())
        names.push_back(creature->getNameCache());
    for (auto _ : state) {
        CreatureDrawScene::nextFrame();
        g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&] {
            DrawPool* pool = g_drawPool.getCurrentPool();
            for (size_t index = 0; index < count; ++index) {
                const Creature& creature = *scene.creatures()[index];
                const Point dest = CreatureDrawScene::destOf(index);
                const Rect bar(dest.x + 16 - 15, dest.y - 2, 31, 4);
                g_drawPool.addFilledRect(bar, Color::black);
                g_drawPool.addFilledRect(Rect(bar.left() + 1, bar.top() + 1, static_cast<int>(creature.getShownHealth() * 0.29f), 2),
                    creature.getInformationColor());
                pool->setDrawOrder(DrawOrder::Second);
                const Size size = names[index].getTextSize();
                names[index].draw(Rect(Point(dest.x + 16 - size.width / 2, dest.y - 14), size), creature.getInformationColor());
                pool->setDrawOrder(DrawOrder::First);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_CreatureInformationBaseline)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
