// Loading a dat file of 40,000 items and 2,000 creatures, beside a walk over
// the same bytes that reads every field into locals and builds no type,
// through the cursor the load reads with: the pair shows what the load costs
// beyond reading its values.

#include <client/assets/datcursor.h>
#include <client/assets/datvaluereader.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/resources/filestream.h>

#include <support/datwriter.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kVersion = 1100;

void useFormat()
{
    g_game.setClientVersion(kVersion);
    g_game.enableFeature(Zmb::GameWideSpriteIds);
    g_game.enableFeature(Zmb::GameAnimationRecords);
    g_game.enableFeature(Zmb::GameFrameGroups);
}

// Items with a few attributes each (ground speed, light, market data on every
// tenth), 1 to 4 patterns, every eighth animated with 3 phases; creatures
// with an idle group and a moving 2 x 2 group of 4 directions and 3 phases.
const std::string& syntheticDat()
{
    static const std::string bytes = [] {
        DatWriter writer(DatLayout{.clientVersion = kVersion, .wideSpriteIds = true, .animationRecords = true, .frameGroups = true});
        for (int id = 0; id < 40000; ++id) {
            DatRecord record;
            if (id % 3 == 0)
                record.attr(0).u16(150);
            if (id % 7 == 0)
                record.attr(22).u16(3).u16(215);
            if (id % 10 == 0)
                record.attr(34).u16(1).u16(0).u16(0).str("an item of the market").u16(0).u16(8);
            record.attr(5).attr(13);
            record.group(DatGroup{.patternX = static_cast<uint8_t>(1 + id % 4), .phases = static_cast<uint8_t>(id % 8 == 0 ? 3 : 1)});
            writer.item(std::move(record));
        }
        for (int id = 0; id < 2000; ++id) {
            DatGroup moving{.type = 1, .width = 2, .height = 2, .exactSize = 64, .layers = 2, .patternX = 4, .phases = 3};
            writer.creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4}).group(moving));
        }
        return writer.bytes();
    }();
    return bytes;
}

std::shared_ptr<FileStream> memoryStream(const std::string& bytes)
{
    auto stream = std::make_shared<FileStream>("bench.dat", nullptr, false);
    stream->cache();
    stream->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return stream;
}

void BM_LoadDat(benchmark::State& state)
{
    useFormat();
    g_things.init();
    const auto stream = memoryStream(syntheticDat());
    for (auto _ : state) {
        // The types of the previous round go first, outside the time: a
        // load normally starts from empty tables.
        state.PauseTiming();
        g_things.init();
        stream->seek(0);
        state.ResumeTiming();
        g_things.readDat(*stream);
    }
    state.SetItemsProcessed(state.iterations() * 42000);
    g_things.terminate();
    // Unset again, which clears the features: the benchmarks after this one
    // read dat files of their own format.
    g_game.setClientVersion(0);
}
BENCHMARK(BM_LoadDat)->Unit(benchmark::kMillisecond);

// Every field of a record in its width, kept in locals.
struct FieldSink
{
    uint64_t sum = 0;
    std::string text;
    std::vector<uint32_t> sprites;
};

void readAttributes(DatCursor& stream, FieldSink& sink)
{
    for (uint8_t byte = stream.getU8(); byte != 255; byte = stream.getU8()) {
        switch (byte) {
        case 0:
        case 8:
        case 9:
        case 26:
        case 29:
        case 30:
        case 33:
        case 35: sink.sum += stream.getU16(); break;
        case 22:
            sink.sum += stream.getU16();
            sink.sum += stream.getU16();
            break;
        case 25:
            sink.sum += stream.getU16();
            sink.sum += stream.getU16();
            break;
        case 34:
            sink.sum += stream.getU16();
            sink.sum += stream.getU16();
            sink.sum += stream.getU16();
            sink.text = stream.getString();
            sink.sum += stream.getU16();
            sink.sum += stream.getU16();
            break;
        default: break;
        }
    }
}

void readGroups(DatCursor& stream, FieldSink& sink, bool isCreature)
{
    const uint8_t groups = isCreature ? stream.getU8() : 1;
    for (uint8_t group = 0; group < groups; ++group) {
        if (isCreature)
            sink.sum += stream.getU8();
        // A layout whole in memory is read with one bounds check, as the
        // load reads it.
        const uint8_t* const layout = stream.peek(8);
        size_t used = 0;
        const auto next = [&] { return layout ? layout[used++] : stream.getU8(); };
        const uint8_t width = next();
        const uint8_t height = next();
        if (width > 1 || height > 1)
            sink.sum += next();
        const uint8_t layers = next();
        const uint8_t patternX = next();
        const uint8_t patternY = next();
        const uint8_t patternZ = next();
        const uint8_t phases = next();
        stream.skip(used);
        if (phases > 1) {
            sink.sum += stream.getU8();
            sink.sum += stream.getU32();
            sink.sum += stream.getU8();
            for (uint8_t phase = 0; phase < phases; ++phase) {
                sink.sum += stream.getU32();
                sink.sum += stream.getU32();
            }
        }
        const size_t count = size_t{layers} * patternZ * patternY * patternX * width * height * phases;
        sink.sprites.resize(count);
        stream.byReader([&](DatValueReader& reader) { reader.getU32s(sink.sprites.data(), count); });
    }
}

void BM_LoadDatReadBaseline(benchmark::State& state)
{
    const auto stream = memoryStream(syntheticDat());
    FieldSink sink;
    for (auto _ : state) {
        stream->seek(0);
        DatValueReader values(*stream);
        DatCursor reader(values);
        sink.sum += reader.getU32();
        uint32_t counts[4];
        for (uint32_t& count : counts)
            count = reader.getU16();
        for (uint32_t id = 100; id <= counts[0]; ++id) {
            readAttributes(reader, sink);
            readGroups(reader, sink, false);
        }
        for (uint32_t id = 1; id <= counts[1]; ++id) {
            readAttributes(reader, sink);
            readGroups(reader, sink, true);
        }
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(state.iterations() * 42000);
}
BENCHMARK(BM_LoadDatReadBaseline)->Unit(benchmark::kMillisecond);

} // namespace
