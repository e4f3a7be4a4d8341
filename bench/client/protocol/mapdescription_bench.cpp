// A full map description, 18 x 14 tiles on each of the eight surface floors
// with five items a tile, through the protocol's parser, beside a bare read
// of the same bytes that makes and adds the same items with plain
// Item::create and Map::addThing calls: what the readers add per item (the
// feature tests, the type lookups, the skip counts) is the difference.

#include <client/assets/thingattr.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/mapdescriptionmessages.h>
#include <client/protocol/protocolgame.h>
#include <client/things/item.h>
#include <framework/core/position.h>
#include <framework/events/eventdispatcher.h>
#include <framework/net/inputmessage.h>
#include <support/datwriter.h>
#include <support/gamesession.h>
#include <support/memorystream.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace mapdescriptionbench {
namespace {

constexpr uint16_t kVersion = 860;
constexpr int kWidth = 18;
constexpr int kHeight = 14;
constexpr int kSurface = 7;
constexpr int kItemsPerTile = 5;
// Item ids run from here, 100 to 104 with five items a tile, so World has to register one dat
// record for each.
constexpr uint16_t kFirstItem = 100;
// Any value from here up ends a tile's items, so item ids must stay below it.
constexpr uint16_t kEndMarker = 0xFF00;
const Position kCentre{1000, 1000, kSurface};

// Low byte first: 1000 (0x03E8) goes out as E8 03.
void put16(std::string& bytes, uint16_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// The fields after the opcode.
std::string fullDescription()
{
    std::string bytes;
    put16(bytes, static_cast<uint16_t>(kCentre.x));
    put16(bytes, static_cast<uint16_t>(kCentre.y));
    bytes += static_cast<char>(kCentre.z);
    for (int tile = 0; tile < kWidth * kHeight * (kSurface + 1); ++tile) {
        for (int item = 0; item < kItemsPerTile; ++item)
            put16(bytes, static_cast<uint16_t>(kFirstItem + item));
        // The low byte is zero, so no tiles are skipped and each one is spelled out.
        put16(bytes, kEndMarker);
    }
    return bytes;
}

InputMessage messageOf(const std::string& bytes)
{
    InputMessage message;
    message.setBuffer(bytes);
    message.setReadPos(message.getHeaderPos());
    return message;
}

// Holds the global item types and map for one benchmark run; the session base is built first and
// torn down last, around both.
class World : public BenchGameSession
{
public:
    World() : BenchGameSession(kVersion)
    {
        g_things.init();
        DatWriter dat(DatLayout{.clientVersion = kVersion});
        // The first record is the ground, which heads each tile's stack; the loop below adds the
        // other four as plain items.
        dat.item(DatRecord().attr(ThingAttrGround).u16(150).group(DatGroup{}));
        for (int item = 1; item < kItemsPerTile; ++item)
            dat.item(DatRecord().group(DatGroup{}));
        dat.creature(DatRecord().group(DatGroup{})).effect(DatRecord().group(DatGroup{})).missile(DatRecord().group(DatGroup{}));
        g_things.readDat(*memoryStream(dat.bytes()));
        g_map.init();
    }
    ~World()
    {
        // The map lets go of its items while their types are still loaded; the poll comes last, to
        // run what is still queued.
        g_map.clean();
        g_things.terminate();
        g_dispatcher.poll();
    }
};

void BM_ParseMapDescription(benchmark::State& state)
{
    const World world;
    const std::string bytes = fullDescription();
    const auto protocol = ProtocolGame::create();
    for (auto _ : state) {
        // The message is rebuilt in each pass because parsing uses it up; the bare read does the
        // same, so this cost falls out of the difference.
        InputMessage message = messageOf(bytes);
        MapDescriptionMessages::parseMapDescription(*protocol, message);
        // The notices it posts.
        g_dispatcher.poll();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight * (kSurface + 1) * kItemsPerTile);
}
BENCHMARK(BM_ParseMapDescription)->Unit(benchmark::kMillisecond);

void BM_BareMapDescription(benchmark::State& state)
{
    const World world;
    const std::string bytes = fullDescription();
    for (auto _ : state) {
        InputMessage message = messageOf(bytes);
        const uint16_t x = message.getU16();
        const uint16_t y = message.getU16();
        const uint8_t z = message.getU8();
        g_map.setCentralPosition({x, y, z});
        for (int floor = kSurface; floor >= 0; --floor) {
            const int offset = kSurface - floor;
            for (int nx = 0; nx < kWidth; ++nx) {
                for (int ny = 0; ny < kHeight; ++ny) {
                    // Each floor above the surface shifts one tile east and south: floor 7 spans x
                    // 992 to 1009, floor 0 spans 999 to 1016.
                    const Position position(x - 8 + nx + offset, y - 6 + ny + offset, static_cast<uint8_t>(floor));
                    // Each pass fills the same positions, so without this the items of earlier
                    // passes would pile up.
                    g_map.cleanTile(position);
                    int stackPos = 0;
                    // The marker is read here too, which leaves the message at the next tile's
                    // first item.
                    for (uint16_t id = message.getU16(); id < kEndMarker; id = message.getU16())
                        g_map.addThing(Item::create(id), position, stackPos++);
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight * (kSurface + 1) * kItemsPerTile);
}
BENCHMARK(BM_BareMapDescription)->Unit(benchmark::kMillisecond);

}
}
