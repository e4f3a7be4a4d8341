// A minimap widget's frame of 256 x 256 pixels at a scale of 1 over 25
// blocks, every one marked for a new picture, recorded into the interface
// pool; beside it, a plain loop that fills the same pictures from the
// blocks' colour bytes and draws them at the same squares.

#include <client/map/minimap/minimap.h>
#include <client/ui/uiminimap.h>
#include <framework/core/color.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace uiminimapbench {
namespace {

// Times the making of 25 block pictures and the recording of their draws, once through a UIMinimap
// and once by hand. MinimapScene colours the blocks in the global minimap and keeps them beside
// the squares they cover on the widget, at equal indexes. Each iteration marks the blocks, asks
// the interface pool for a repaint and records into it with preDraw; the pool's draw is not
// called, so replaying is not part of the time. The scene starts and terminates the draw pools
// itself, so two scenes must not overlap.
constexpr Position kCamera{1000, 1000, 7};
constexpr int kSide = 256;

// The grid's first tile is (873, 873), 41 tiles into the block of 832: five
// blocks a row reach the widget, from 41 pixels before its corner.
constexpr int kFirstBlock = 832;
// With blocks of 64 tiles, four would end at pixel 4 * 64 - 41 = 215, short of 256; the fifth
// reaches 279 and is cut by the widget's edge.
constexpr int kBlocksPerSide = 5;
constexpr int kFirstPixel = -41;

class MinimapScene
{
public:
    MinimapScene()
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        g_drawPool.init();
        for (int row = 0; row < kBlocksPerSide; ++row) {
            for (int column = 0; column < kBlocksPerSide; ++column) {
                const Position at(kFirstBlock + column * MinimapBlock::kSize, kFirstBlock + row * MinimapBlock::kSize, kCamera.z);
                MinimapBlockPtr block = g_minimap.getBlock(at);
                for (int y = 0; y < MinimapBlock::kSize; ++y) {
                    // The largest sum is 63 + 63 + 4 + 4 = 134, so the colours run from 1 to 135
                    // and stay clear of 0 and of 255, which the direct loop's palette treats
                    // apart.
                    for (int x = 0; x < MinimapBlock::kSize; ++x)
                        block->tileAt(x, y).color = static_cast<uint8_t>(1 + (x + y + row + column) % 215);
                }
                // Blocks and squares are appended together, row by row, because the direct loop
                // pairs them by index.
                m_blocks.push_back(std::move(block));
                m_squares.emplace_back(kFirstPixel + column * MinimapBlock::kSize, kFirstPixel + row * MinimapBlock::kSize,
                    MinimapBlock::kSize, MinimapBlock::kSize);
            }
        }
        m_widget = UIMinimap::create();
        m_widget->setRect(Rect(0, 0, kSide, kSide));
        m_widget->setCameraPosition(kCamera);
    }
    ~MinimapScene()
    {
        // The widget and the scene's own block pointers are let go before the minimap is cleaned,
        // and the pools, started first, end last.
        m_widget->destroy();
        m_widget.reset();
        m_blocks.clear();
        g_dispatcher.poll();
        g_minimap.clean();
        g_drawPool.terminate();
    }

    // Const, since only the blocks behind the pointers change. The direct loop makes every picture
    // whatever this flag says, and calls it so that both benchmarks pay for the marking.
    void markEveryBlock() const
    {
        for (const MinimapBlockPtr& block : m_blocks)
            block->setMustUpdate(true);
    }

    const UIMinimapPtr& widget() const { return m_widget; }
    const std::vector<MinimapBlockPtr>& blocks() const { return m_blocks; }
    const std::vector<Rect>& squares() const { return m_squares; }

private:
    UIMinimapPtr m_widget;
    std::vector<MinimapBlockPtr> m_blocks;
    std::vector<Rect> m_squares;
};

void BM_UIMinimapFrame(benchmark::State& state)
{
    const MinimapScene scene;
    UIMinimap& widget = *scene.widget();
    for (auto _ : state) {
        scene.markEveryBlock();
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [&widget] { widget.drawSelf(DrawPoolType::ForegroundUI); });
    }
    // An item is one block, 25 an iteration, so both benchmarks report blocks per second.
    state.SetItemsProcessed(state.iterations() * kBlocksPerSide * kBlocksPerSide);
}
BENCHMARK(BM_UIMinimapFrame)->Unit(benchmark::kMicrosecond);

void BM_MinimapImagesDirect(benchmark::State& state)
{
    const MinimapScene scene;
    // Turns a colour byte into its four channel bytes ahead of the timing, with 255 set to black
    // instead of going through from8bit.
    std::array<std::array<uint8_t, 4>, 256> palette{};
    for (int value = 0; value < 256; ++value) {
        const Color color = value == 255 ? Color::black : Color::from8bit(value);
        palette[static_cast<size_t>(value)] = {color.r(), color.g(), color.b(), color.a()};
    }
    const Rect source(0, 0, MinimapBlock::kSize, MinimapBlock::kSize);
    for (auto _ : state) {
        scene.markEveryBlock();
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [&] {
            for (size_t index = 0; index < scene.blocks().size(); ++index) {
                const MinimapBlock& block = *scene.blocks()[index];
                // Allocated anew for each block, as the image takes the buffer over by move.
                std::vector<uint8_t> pixels(MinimapBlock::kTileCount * 4);
                for (int y = 0; y < MinimapBlock::kSize; ++y) {
                    // Four bytes a pixel, row by row: tile (3, 2) lands at (2 * 64 + 3) * 4 = 524.
                    for (int x = 0; x < MinimapBlock::kSize; ++x)
                        std::memcpy(
                            &pixels[(static_cast<size_t>(y) * MinimapBlock::kSize + x) * 4], palette[block.tileAt(x, y).color].data(), 4);
                }
                const auto image = std::make_shared<Image>(Size(MinimapBlock::kSize, MinimapBlock::kSize), std::move(pixels));
                // Source and square are the same size, so one tile covers one pixel. The texture
                // is new in every frame, which keeps its creation in the timed work.
                g_drawPool.addTexturedRect(scene.squares()[index], std::make_shared<Texture>(image, MipmapChain::None), source);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerSide * kBlocksPerSide);
}
BENCHMARK(BM_MinimapImagesDirect)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace uiminimapbench
