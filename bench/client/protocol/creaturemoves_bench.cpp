// A stream of 10 000 creature moves (0x6D by creature id) of 100 known
// creatures, each stepping to its neighbour tile east and back, through the
// protocol's parser, beside a bare read of the same bytes that moves the
// same creatures with plain map calls: what the parser adds per move (the
// reference reader, the checks) is the difference. Both walk the creatures
// alike: the map's appear hook starts each step.

#include <client/assets/thingattr.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/protocol/creaturemessages.h>
#include <client/protocol/protocolgame.h>
#include <client/things/item.h>
#include <client/things/monster.h>
#include <framework/core/position.h>
#include <framework/events/eventdispatcher.h>
#include <framework/net/inputmessage.h>
#include <framework/resources/resourcemanager.h>
#include <support/datwriter.h>
#include <support/gamesession.h>
#include <support/memorystream.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace creaturemovesbench {
namespace {

constexpr uint16_t kVersion = 860;
constexpr int kColumns = 10;
constexpr int kCreatures = kColumns * kColumns;
constexpr int kMoves = 10000;
// What one server buffer holds of them.
constexpr int kMovesPerBuffer = 1000;
constexpr uint8_t kCreatureMove = 0x6D;
constexpr uint16_t kByCreatureId = 0xFFFF;
constexpr uint16_t kGround = 100;
constexpr uint32_t kFirstId = 0x40000001;
constexpr uint8_t kFloor = 7;

// Two columns apart, so that the tile east of each is free.
Position home(int creature)
{
    return {1000 + 2 * (creature % kColumns), 1000 + creature / kColumns, kFloor};
}

void put16(std::string& bytes, uint16_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

void put32(std::string& bytes, uint32_t value)
{
    put16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    put16(bytes, static_cast<uint16_t>(value >> 16));
}

// Each creature moves once a round, east in the even rounds and back in the
// odd ones: the stream ends where it started.
std::vector<std::string> moveBuffers()
{
    std::vector<std::string> buffers(kMoves / kMovesPerBuffer);
    for (int move = 0; move < kMoves; ++move) {
        const int creature = move % kCreatures;
        const bool east = (move / kCreatures) % 2 == 0;
        Position to = home(creature);
        if (east)
            ++to.x;
        std::string& bytes = buffers[move / kMovesPerBuffer];
        bytes += static_cast<char>(kCreatureMove);
        put16(bytes, kByCreatureId);
        put32(bytes, kFirstId + creature);
        put16(bytes, static_cast<uint16_t>(to.x));
        put16(bytes, static_cast<uint16_t>(to.y));
        bytes += static_cast<char>(to.z);
    }
    return buffers;
}

InputMessage messageOf(const std::string& bytes)
{
    InputMessage message;
    message.setBuffer(bytes);
    message.setReadPos(message.getHeaderPos());
    return message;
}

// The creatures ask a file system for their typing icon.
class CreatureFiles
{
public:
    CreatureFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
    }
    ~CreatureFiles()
    {
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
};

class World : public CreatureFiles, public BenchGameSession
{
public:
    World() : BenchGameSession(kVersion)
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        g_things.init();
        DatWriter dat(DatLayout{.clientVersion = kVersion});
        dat.item(DatRecord().attr(ThingAttrGround).u16(150).group(DatGroup{}));
        dat.creature(DatRecord().group(DatGroup{})).effect(DatRecord().group(DatGroup{})).missile(DatRecord().group(DatGroup{}));
        g_things.readDat(*memoryStream(dat.bytes()));
        g_map.init();
        g_map.setCentralPosition({1010, 1005, kFloor});
        for (int creature = 0; creature < kCreatures; ++creature) {
            const Position position = home(creature);
            g_map.addThing(Item::create(kGround), position, -1);
            g_map.addThing(Item::create(kGround), {position.x + 1, position.y, kFloor}, -1);
            const MonsterPtr monster = Monster::create();
            monster->setId(kFirstId + creature);
            Outfit outfit;
            outfit.setCategory(ThingCategoryCreature);
            outfit.setLookType(1);
            monster->setOutfit(outfit);
            monster->setSpeed(220);
            g_map.addCreature(monster);
            g_map.addThing(monster, position, -1);
        }
    }
    ~World()
    {
        for (const auto& [id, creature] : g_map.getKnownCreatures())
            std::static_pointer_cast<Creature>(creature)->stopWalk();
        g_map.clean();
        g_things.terminate();
        g_dispatcher.poll();
    }
};

void BM_ParseCreatureMoves(benchmark::State& state)
{
    const World world;
    const std::vector<std::string> buffers = moveBuffers();
    const auto protocol = ProtocolGame::create();
    for (auto _ : state) {
        for (const std::string& bytes : buffers) {
            InputMessage message = messageOf(bytes);
            while (!message.eof()) {
                message.getU8();
                CreatureMessages::parseCreatureMove(*protocol, message);
            }
            // As the program polls between buffers: the steps' updates that
            // fell due, and the disappearances the moves called off.
            g_dispatcher.poll();
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_ParseCreatureMoves)->Unit(benchmark::kMillisecond);

void BM_BareCreatureMoves(benchmark::State& state)
{
    const World world;
    const std::vector<std::string> buffers = moveBuffers();
    for (auto _ : state) {
        for (const std::string& bytes : buffers) {
            InputMessage message = messageOf(bytes);
            while (!message.eof()) {
                message.getU8();
                message.getU16();
                const uint32_t id = message.getU32();
                const uint16_t x = message.getU16();
                const uint16_t y = message.getU16();
                const uint8_t z = message.getU8();
                const ThingPtr creature = g_map.getCreatureById(id);
                g_map.removeThing(creature);
                std::static_pointer_cast<Creature>(creature)->setAllowAppearWalk(true);
                g_map.addThing(creature, {x, y, z}, -1);
            }
            g_dispatcher.poll();
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_BareCreatureMoves)->Unit(benchmark::kMillisecond);

}
}
