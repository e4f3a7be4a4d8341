// A full battle list, 30 creature widgets, each showing a creature of the
// map, recorded into the interface pool through their parent after the
// writes each widget makes to its creature before a frame; beside the same
// outfits drawn straight at the same points: the price of the frame each
// widget scales its creature's outfit through.

#include <client/things/creature.h>
#include <client/ui/thingwidgetsync.h>
#include <client/ui/uicreature.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/datwriter.h>
#include <support/sprwriter.h>
#include <support/thingassets.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kCreatures = 30;
constexpr int kOutfitTypes = 10;
constexpr int kEntryHeight = 34;
constexpr int kSquareSide = 32;

// 10 outfits of 2 x 2 sprites and four directions, each of one colour; the
// widgets are 32 x 32 squares one under the other, as the battle list's.
class BattleListScene
{
public:
    BattleListScene() : m_assets(sprites(), types())
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        m_parent = UIWidget::create();
        m_parent->setRect(Rect(0, 0, kSquareSide, kCreatures * kEntryHeight + kSquareSide));
        for (int index = 0; index < kCreatures; ++index) {
            const CreaturePtr creature = Creature::create();
            Outfit outfit;
            outfit.setCategory(ThingCategoryCreature);
            outfit.setLookType(static_cast<uint16_t>(1 + index % kOutfitTypes));
            creature->setOutfit(outfit);
            creature->setDirection(Zmb::South);
            m_creatures.push_back(creature);

            const auto widget = std::make_shared<UICreature>();
            m_parent->addChild(widget);
            widget->setRect(squareOf(index));
            widget->setCreature(creature);
        }
    }
    ~BattleListScene()
    {
        m_parent->destroy();
        g_dispatcher.poll();
    }

    const UIWidgetPtr& parent() const { return m_parent; }
    const std::vector<CreaturePtr>& creatures() const { return m_creatures; }
    static Rect squareOf(int index) { return Rect(0, index * kEntryHeight, kSquareSide, kSquareSide); }

private:
    static SprWriter sprites()
    {
        SprWriter sprites(false, false);
        for (int id = 0; id < kOutfitTypes; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 24), 70, 150));
        return sprites;
    }
    static DatWriter types()
    {
        DatWriter dat(DatLayout{.clientVersion = 1100});
        for (uint32_t type = 1; type <= kOutfitTypes; ++type)
            dat.creature(DatRecord().group(
                DatGroup{.width = 2, .height = 2, .exactSize = 64, .patternX = 4, .sprites = std::vector<uint32_t>(16, type)}));
        return dat;
    }

    BenchThingAssets m_assets;
    UIWidgetPtr m_parent;
    std::vector<CreaturePtr> m_creatures;
};

void recordInterface(const std::function<void()>& draw)
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
    g_drawPool.preDraw(DrawPoolType::ForegroundUI, draw);
}

void BM_UICreatureWidgets(benchmark::State& state)
{
    const BattleListScene scene;
    const Rect visible = scene.parent()->getRect();
    const auto draw = [&] { scene.parent()->draw(visible, DrawPoolType::ForegroundUI); };
    // The outfits' textures are built by the first frame.
    ThingWidgetSync::syncAll();
    recordInterface(draw);
    for (auto _ : state) {
        ThingWidgetSync::syncAll();
        recordInterface(draw);
    }
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_UICreatureWidgets);

void BM_CreaturesDrawnDirect(benchmark::State& state)
{
    const BattleListScene scene;
    const auto draw = [&] {
        int index = 0;
        for (const CreaturePtr& creature : scene.creatures())
            creature->drawOutfit(BattleListScene::squareOf(index++).topLeft() + Point(kSquareSide, kSquareSide), Color::white);
    };
    recordInterface(draw);
    for (auto _ : state)
        recordInterface(draw);
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_CreaturesDrawnDirect);

} // namespace
