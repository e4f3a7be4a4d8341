// A thousand creatures each walking one step on a 64 x 64 map, polled once
// a millisecond until every step ended, beside as many self-rescheduling
// empty events with the same periods over the same polls.

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/creature.h>
#include <client/things/luabindings.h>
#include <client/things/thingsworld.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/memorystream.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kWalkMapSide = 64;
constexpr int kWalkMapOrigin = 1000;

class WalkBenchTile : public AttachableObject
{
public:
    std::vector<CreaturePtr> walkingCreatures;
};

// The map as the walking creatures see it: every square a tile, made on
// the first request, with the walking lists the map keeps.
class WalkBenchWorld : public ThingsWorld
{
public:
    WalkBenchWorld() : m_tiles(kWalkMapSide * kWalkMapSide) {}

    AttachableObjectPtr getTile(const Position& position) const override
    {
        const int index = indexOf(position);
        return index < 0 ? nullptr : m_tiles[index];
    }
    AttachableObjectPtr getOrCreateTile(const Position& position) override
    {
        const int index = indexOf(position);
        if (index < 0)
            return nullptr;
        if (!m_tiles[index])
            m_tiles[index] = std::make_shared<WalkBenchTile>();
        return m_tiles[index];
    }
    uint16_t getGroundSpeed(const Position& position) const override
    {
        (void)position;
        return 150;
    }
    void addWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature) override
    {
        static_cast<WalkBenchTile&>(*tile).walkingCreatures.push_back(creature);
    }
    void removeWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature) override
    {
        std::erase(static_cast<WalkBenchTile&>(*tile).walkingCreatures, creature);
    }

private:
    static int indexOf(const Position& position)
    {
        const int x = position.x - kWalkMapOrigin;
        const int y = position.y - kWalkMapOrigin;
        if (x < 0 || y < 0 || x >= kWalkMapSide || y >= kWalkMapSide)
            return -1;
        return y * kWalkMapSide + x;
    }

    std::vector<AttachableObjectPtr> m_tiles;
};

// Lua with the creature classes, one creature type, the dispatcher, a
// file system (creatures ask for their typing icon) and the world.
class WalkBenchScene
{
public:
    WalkBenchScene()
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        // What earlier benchmarks of the run left queued runs before this
        // scene's Lua exists, which knows only the creature classes.
        g_dispatcher.poll();
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_lua.init();
        registerAttachableObjectBindings();
        registerThingBindings();
        registerCreatureBindings();
        g_game.setClientVersion(1100);
        g_things.init();
        g_things.readDat(*memoryStream(DatWriter(DatLayout{.clientVersion = 1100})
                                           .item(DatRecord().group(DatGroup{}))
                                           .creature(DatRecord().group(DatGroup{.phases = 3}))
                                           .bytes()));
        setThingsWorld(&m_world);
        g_clock.setCurrentMicros(1'000'000);
    }
    ~WalkBenchScene()
    {
        setThingsWorld(nullptr);
        g_things.terminate();
        g_game.setClientVersion(0);
        g_lua.terminate();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    static void advance() { g_clock.setCurrentMicros(g_clock.micros() + 1000); }

private:
    std::filesystem::path m_dir;
    WalkBenchWorld m_world;
};

// Polls enough for the slowest step of the creatures, and the beat after.
int pollsFor(const std::vector<CreaturePtr>& creatures)
{
    int longest = 0;
    for (const CreaturePtr& creature : creatures)
        longest = std::max<int>(longest, creature->getStepDuration(true, Zmb::North));
    return longest + 16 + 60;
}

std::vector<CreaturePtr> makeWalkers(int count)
{
    std::vector<CreaturePtr> creatures;
    Outfit look;
    look.setLookType(1);
    for (int index = 0; index < count; ++index) {
        const CreaturePtr creature = Creature::create();
        creature->setOutfit(look, false);
        creature->setPosition(Position(kWalkMapOrigin + 1 + index % 62, kWalkMapOrigin + 1 + index / 62 % 62, 7));
        creature->setSpeed(static_cast<uint16_t>(200 + index % 100));
        creatures.push_back(creature);
    }
    return creatures;
}

void BM_CreatureWalkSteps(benchmark::State& state)
{
    const WalkBenchScene scene;
    const int count = static_cast<int>(state.range(0));
    const std::vector<CreaturePtr> creatures = makeWalkers(count);
    const int polls = pollsFor(creatures);
    for (auto _ : state) {
        for (int index = 0; index < count; ++index) {
            const Position to = creatures[index]->getPosition();
            creatures[index]->walk(to.translatedToDirection(static_cast<Zmb::Direction>(index % 4)), to);
        }
        for (int poll = 0; poll < polls; ++poll) {
            WalkBenchScene::advance();
            g_dispatcher.poll();
        }
    }
    const bool walking = std::any_of(creatures.begin(), creatures.end(), [](const CreaturePtr& c) { return c->isWalking(); });
    if (walking)
        state.SkipWithError("a step did not end within its time");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreatureWalkSteps)->Arg(1000)->Unit(benchmark::kMillisecond);

// The dispatcher's share alone: an empty event per creature, rescheduling
// itself with the creature's pixel interval until its step time is over,
// and one more event a beat later, over the same polls.
void BM_DispatcherEventsBaseline(benchmark::State& state)
{
    const WalkBenchScene scene;
    const int count = static_cast<int>(state.range(0));
    const std::vector<CreaturePtr> creatures = makeWalkers(count);
    std::vector<int> steps(count);
    std::vector<int> intervals(count);
    for (int index = 0; index < count; ++index) {
        steps[index] = creatures[index]->getStepDuration(true, Zmb::North);
        intervals[index] = creatures[index]->getWalkPixelDuration();
    }
    const int polls = pollsFor(creatures);
    std::function<void(int, int64_t)> reschedule = [&](int index, int64_t end) {
        if (g_clock.millis() >= end) {
            g_dispatcher.scheduleEvent([] {}, 50);
            return;
        }
        g_dispatcher.scheduleEventEx(
            "ScheduledEvent", [&reschedule, index, end] { reschedule(index, end); }, intervals[index]);
    };
    for (auto _ : state) {
        const int64_t start = g_clock.millis();
        for (int index = 0; index < count; ++index)
            reschedule(index, start + steps[index]);
        for (int poll = 0; poll < polls; ++poll) {
            WalkBenchScene::advance();
            g_dispatcher.poll();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DispatcherEventsBaseline)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
