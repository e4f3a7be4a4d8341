// Filling a batch of textured quads, against pushing the same floats into
// plain vectors.

#include <framework/graphics/gl/coordsbuffer.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Both benchmarks write kQuads quads a pass as two triangles each, into containers made once and
// cleared at the start of every pass. Both count quads as items, so their rates can be compared
// directly.
constexpr int kQuads = 1000;

void BM_BaselineVectorQuads(benchmark::State& state)
{
    std::vector<float> vertices;
    std::vector<float> textureCoords;
    for (auto _ : state) {
        // clear() keeps a vector's capacity, so only the first pass pays for growth.
        vertices.clear();
        textureCoords.clear();
        for (int i = 0; i < kQuads; ++i) {
            const float x = static_cast<float>(i);
            for (std::vector<float>* target : {&vertices, &textureCoords}) {
                // Six x, y pairs, two triangles sharing a diagonal: for i = 5 they are (5,0)
                // (37,0) (5,32), then (5,32) (37,0) (37,32).
                for (const float value : {x, 0.f, x + 32, 0.f, x, 32.f, x, 32.f, x + 32, 0.f, x + 32, 32.f})
                    target->push_back(value);
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(textureCoords.data());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_CoordsBufferAddRect(benchmark::State& state)
{
    CoordsBuffer coords;
    for (auto _ : state) {
        coords.clear();
        for (int i = 0; i < kQuads; ++i)
            coords.addRect(Rect(i, 0, 32, 32), Rect(i, 0, 32, 32));
        benchmark::DoNotOptimize(coords.getVertexArray());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

BENCHMARK(BM_BaselineVectorQuads);
BENCHMARK(BM_CoordsBufferAddRect);

} // namespace
