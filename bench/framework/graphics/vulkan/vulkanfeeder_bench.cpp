// The map frame (support/mapframe.h) recorded into the map pool, fed to the
// sprite batch by the feeder, drawn offscreen by the software Vulkan driver
// and waited for, against a hand-written loop that fills the batch's one
// vertex buffer with the same quads and draws them with the same texture
// and pipeline in one draw. Quads of 32 x 32 pixels, and of 8 x 8. Timed in
// real time: the driver draws on threads of its own while this one waits.

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/vulkan/vulkanrenderer.h>
#include <framework/graphics/vulkan/vulkanspritebatch.h>

#include <support/mapframe.h>
#include <support/softwarevulkan.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using MapFrame::kViewSize;

// The batch on the benchmark's device, or null (the run's error set).
std::unique_ptr<VulkanSpriteBatch> makeBatch(benchmark::State& state, SoftwareVulkan*& vulkan)
{
    vulkan = SoftwareVulkan::get();
    if (!vulkan) {
        state.SkipWithError("no software Vulkan device");
        return nullptr;
    }
    auto batch = std::make_unique<VulkanSpriteBatch>();
    if (!batch->init(vulkan->physicalDevice(), vulkan->device(), vulkan->renderPass(), vulkan->queue(), vulkan->commandPool(), 2048)) {
        state.SkipWithError("the sprite batch did not come up");
        return nullptr;
    }
    return batch;
}

void BM_VulkanFeederMapFrame(benchmark::State& state)
{
    SoftwareVulkan* vulkan = nullptr;
    const std::unique_ptr<VulkanSpriteBatch> batch = makeBatch(state, vulkan);
    if (!batch)
        return;
    const std::vector<MapFrame::Quad> quads = MapFrame::quads(static_cast<int>(state.range(0)));
    const auto texture = std::make_shared<Texture>(MapFrame::spriteSheet(), MipmapChain::None);
    g_drawPool.init();
    const Rect view(Point(0, 0), kViewSize);
    const auto drawMap = [&] {
        for (const MapFrame::Quad& quad : quads)
            g_drawPool.addTexturedRect(quad.dest, texture, quad.src);
    };
    VulkanRenderer renderer;
    VulkanRenderer::Pools pools{};
    pools[static_cast<size_t>(DrawPoolType::Map)] = g_drawPool.get(DrawPoolType::Map);

    for (auto _ : state) {
        // Every frame is a new one, as when creatures walk.
        g_drawPool.repaint(DrawPoolType::Map);
        g_drawPool.preDraw(DrawPoolType::Map, drawMap, nullptr, view, view, Color(0, 0, 0, 255));
        renderer.feed(batch->getLists(), batch->getAtlas(), pools, vulkan->extent());
        vulkan->renderAndWait([&](VkCommandBuffer commands) { batch->record(commands, 0, vulkan->extent()); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
    g_drawPool.terminate();
    batch->shutdown();
}

void BM_PlainVulkanMapFrame(benchmark::State& state)
{
    SoftwareVulkan* vulkan = nullptr;
    const std::unique_ptr<VulkanSpriteBatch> batch = makeBatch(state, vulkan);
    if (!batch)
        return;
    const std::vector<MapFrame::Quad> quads = MapFrame::quads(static_cast<int>(state.range(0)));
    const ImagePtr sheet = MapFrame::spriteSheet();
    const VulkanAtlasRegion region =
        batch->getAtlas().add(sheet->getPixelData(), sheet->getPixels().size(), MapFrame::kAtlasSide, MapFrame::kAtlasSide);
    if (!region.valid || !batch->getAtlas().flush()) {
        state.SkipWithError("the sheet did not reach the atlas");
        return;
    }
    const float texel = (region.uMax - region.uMin) / MapFrame::kAtlasSide;
    const auto layer = static_cast<float>(region.layer);

    for (auto _ : state) {
        SpriteFrameLists& lists = batch->getLists();
        lists.begin(vulkan->extent());
        SpriteVertex* out = lists.allocVertices(static_cast<uint32_t>(quads.size() * 6));
        for (const MapFrame::Quad& quad : quads) {
            const auto x1 = static_cast<float>(quad.dest.x1);
            const auto y1 = static_cast<float>(quad.dest.y1);
            const auto x2 = static_cast<float>(quad.dest.x2 + 1);
            const auto y2 = static_cast<float>(quad.dest.y2 + 1);
            const float u1 = region.uMin + static_cast<float>(quad.src.x1) * texel;
            const float v1 = region.vMin + static_cast<float>(quad.src.y1) * texel;
            const float u2 = region.uMin + static_cast<float>(quad.src.x2 + 1) * texel;
            const float v2 = region.vMin + static_cast<float>(quad.src.y2 + 1) * texel;
            *out++ = {x1, y1, u1, v1, layer, 255, 255, 255, 255};
            *out++ = {x2, y1, u2, v1, layer, 255, 255, 255, 255};
            *out++ = {x1, y2, u1, v2, layer, 255, 255, 255, 255};
            *out++ = {x1, y2, u1, v2, layer, 255, 255, 255, 255};
            *out++ = {x2, y1, u2, v1, layer, 255, 255, 255, 255};
            *out++ = {x2, y2, u2, v2, layer, 255, 255, 255, 255};
        }
        vulkan->renderAndWait([&](VkCommandBuffer commands) { batch->record(commands, 0, vulkan->extent()); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
    batch->shutdown();
}

}

BENCHMARK(BM_PlainVulkanMapFrame)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VulkanFeederMapFrame)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
