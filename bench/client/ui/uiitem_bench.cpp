// A full inventory and backpack, 100 item widgets, recorded into the
// interface pool through their parent, beside the same items drawn
// straight at the same points: the price of the square pass each widget
// draws its item in.

#include <client/things/item.h>
#include <client/ui/uiitem.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/datwriter.h>
#include <support/sprwriter.h>
#include <support/thingassets.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Records 100 items into the interface pool, once as UIItem widgets drawn through their parent and
// once by drawing the items themselves. Both benchmarks build the same InventoryScene, whose item
// list is taken from the widgets, so the same kind of items are drawn either way. Each iteration
// asks for a repaint before it records.
constexpr int kWidgets = 100;
constexpr int kItemTypes = 20;
constexpr int kColumns = 10;
constexpr int kSlotSize = 34;

// 20 item types of one sprite each, every widget showing one of them in a
// 32 x 32 slot with a padding of 1.
class InventoryScene
{
public:
    InventoryScene() : m_assets(sprites(), types())
    {
        // The dispatcher is shared by the whole process while a scene is built for each benchmark
        // run, so it is set up by the first scene only.
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        m_parent = UIWidget::create();
        m_parent->setRect(Rect(0, 0, kColumns * kSlotSize, (kWidgets / kColumns) * kSlotSize));
        for (int index = 0; index < kWidgets; ++index) {
            const auto widget = std::make_shared<UIItem>();
            m_parent->addChild(widget);
            widget->setRect(slotOf(index));
            widget->setPadding(1);
            widget->setItemId(100 + index % kItemTypes);
            m_items.push_back(widget->getItem());
        }
    }
    // The poll comes after destroy, so that events queued by then run while the scene's items and
    // assets still exist; members go after this body.
    ~InventoryScene()
    {
        m_parent->destroy();
        g_dispatcher.poll();
    }

    const UIWidgetPtr& parent() const { return m_parent; }
    const std::vector<ItemPtr>& items() const { return m_items; }
    // A slot is the 32 pixels of a sprite plus the padding of 1 on each side: index 37 is column
    // 7, row 3, at (238, 102).
    static Rect slotOf(int index) { return Rect((index % kColumns) * kSlotSize, (index / kColumns) * kSlotSize, kSlotSize, kSlotSize); }

private:
    static SprWriter sprites()
    {
        SprWriter sprites(false, false);
        for (int id = 0; id < kItemTypes; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 12), 90, 160));
        return sprites;
    }
    static DatWriter types()
    {
        DatWriter dat(DatLayout{.clientVersion = 1100});
        for (int type = 0; type < kItemTypes; ++type)
            dat.item(DatRecord().group(DatGroup{}));
        return dat;
    }

    BenchThingAssets m_assets;
    UIWidgetPtr m_parent;
    std::vector<ItemPtr> m_items;
};

void BM_UIItemWidgets(benchmark::State& state)
{
    const InventoryScene scene;
    const Rect visible = scene.parent()->getRect();
    for (auto _ : state) {
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [&] { scene.parent()->draw(visible, DrawPoolType::ForegroundUI); });
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_UIItemWidgets);

void BM_ItemsDrawnDirect(benchmark::State& state)
{
    const InventoryScene scene;
    for (auto _ : state) {
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        // Point(1, 1) stands in for the widgets' padding, so the item of slot 37 is drawn at (239,
        // 103), where its widget's inner square begins.
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [&] {
            int index = 0;
            for (const ItemPtr& item : scene.items())
                item->draw(InventoryScene::slotOf(index++).topLeft() + Point(1, 1));
        });
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_ItemsDrawnDirect);

} // namespace
