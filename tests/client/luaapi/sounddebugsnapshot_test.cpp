// g_sounds.getDebugSnapshot as scripts read it, once the client's names are
// registered, on OpenAL's null output.

#include <support/luafixture.h>
#include <support/oggwriter.h>
#include <support/soundbankwriter.h>
#include <support/vfsfixture.h>

#include <framework/core/clock.h>
#include <framework/core/threadpool.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/configmanager.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/soundworld.h>

#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// The player at (100, 100, 7) beside a tile of item type 500.
class SnapshotWorld : public SoundWorld
{
public:
    // Distances in the snapshot are measured from here: the item at x 103 gives 3.
    std::optional<Position> getLocalPlayerPosition() const override { return Position(100, 100, 7); }
    std::vector<uint32_t> getItemIdsAt(const Position& position) const override
    {
        // Exactly one tile has an item, so the snapshot must list one item row with a count of 1.
        return position == Position(103, 100, 7) ? std::vector<uint32_t>{500} : std::vector<uint32_t>();
    }
};

// Combines the Lua fixture with the virtual file system fixture: sounds and catalog are written as
// real files under work, then opened by the manager through paths such as /sounds/a. The order in
// SetUp matters, and TearDown undoes it in reverse.
class SoundDebugSnapshotLuaTest : public LuaFixture, public VfsFixture
{
protected:
    SoundDebugSnapshotLuaTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        g_configs.init();
        LuaFixture::SetUp();
        // g_sounds remembers its last update from the tests before.
        g_clock.setCurrentMicros(g_clock.micros() + 10'000'000);
        // Both files must exist before the test preloads them.
        writeReal("work/sounds/a.ogg", encodeOggTone({.frames = 4410}));
        writeReal("work/sounds/b.ogg", encodeOggTone({.frames = 4410}));
        g_sounds.init();
        g_sounds.setAudioEnabled(true);
        // The manager gets a plain pointer to a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        g_sounds.setWorld(&m_world);
    }

    void TearDown() override
    {
        // Jobs still running in the pool could touch the manager, so they have to end before it
        // loses its world and is terminated.
        g_threadPool.wait();
        g_sounds.setWorld(nullptr);
        g_sounds.terminate();
        g_configs.terminate();
        LuaFixture::TearDown();
    }

    SnapshotWorld m_world;
};

// Brings the manager into a known state with two effect sources, one ambience and one recorded
// event, then lets Lua check the snapshot. The second script counts the functions in g_sounds
// against a list of 22 names, so both a lost and an added binding fail the test.
TEST_F(SoundDebugSnapshotLuaTest, ScriptsReadTheSnapshotAsATable)
{
    writeReal("work/catalog/catalog-sound.json", soundCatalogJson({{"sounds", "bank.dat"}}));
    // The bank names b.ogg as sound 1 and ties an ambience to item type 500, the type
    // SnapshotWorld reports. This is how b.ogg becomes the file name of the item row.
    writeReal("work/catalog/bank.dat", SoundBankWriter().sound(1, "/sounds/b.ogg").ambience(1, {500}, {{1, 1}}).bytes());
    ASSERT_TRUE(g_sounds.loadClientFiles("/catalog/"));
    g_sounds.preload("/sounds/a");
    g_sounds.preload("/sounds/b");
    // Time stands still unless the test moves it, so the clock goes on by one second before poll,
    // which then has an interval to work with.
    g_clock.setCurrentMicros(g_clock.micros() + 1'000'000);
    g_sounds.poll();
    // Two sounds on channel 3 give it the two active sources the script expects. With the looping
    // ambience on channel 2 that makes three sources in all.
    g_sounds.playOnChannel(3, "/sounds/a", 0.8f);
    g_sounds.playOnChannel(3, "/sounds/b", 0.8f);
    // This adds an entry to the event history without starting a source: the script finds one
    // event, with effect 17 at x 101, and still three sources. The two playOnChannel calls leave
    // no event.
    g_sounds.recordPlayback(2, 17, 170, Position(101, 100, 7), 3, 0.5f, 1.0f, false);

    // check compares both ways. A missing key has type nil and fails the first loop, and an extra
    // key makes the counts differ, so a new field in the snapshot must be added to these lists
    // too.
    run(R"(
        local s = g_sounds.getDebugSnapshot()
        local function check(record, kinds)
            for key, kind in pairs(kinds) do
                assert(type(record[key]) == kind, key .. ' is a ' .. type(record[key]))
            end
            local count = 0
            for _ in pairs(record) do count = count + 1 end
            local expected = 0
            for _ in pairs(kinds) do expected = expected + 1 end
            assert(count == expected, count .. ' keys, not ' .. expected)
        end
        check(s, {audioEnabled = 'boolean', debugMode = 'boolean', masterVolume = 'number', masterActivity = 'number',
            totalSources = 'number', channels = 'table', sources = 'table', items = 'table', events = 'table'})
        assert(#s.channels == 12 and s.channels[3].name == 'Effect' and s.channels[1].name == 'Music')
        for _, channel in ipairs(s.channels) do
            check(channel, {id = 'number', name = 'string', gain = 'number', enabled = 'boolean', activeSources = 'number',
                activity = 'number'})
        end
        assert(s.channels[3].activity == 1 and s.channels[3].activeSources == 2 and s.masterActivity == 1)
        assert(#s.sources == 3 and s.totalSources == 3)
        assert(s.sources[3].kind == 'item-ambient' and s.sources[3].looping and s.sources[3].channelId == 2)
        check(s.sources[1], {name = 'string', channelName = 'string', kind = 'string', channelId = 'number', gain = 'number',
            position = 'table', relative = 'boolean', looping = 'boolean', streaming = 'boolean', combined = 'boolean'})
        assert(s.sources[1].name == '/sounds/a.ogg' and s.sources[1].kind == 'protocol-main')
        assert(s.sources[1].position.x == 0 and s.sources[1].position.y == 0)
        assert(#s.events == 1)
        check(s.events[1], {soundEffectId = 'number', audioFileId = 'number', soundSource = 'number', channelId = 'number',
            gain = 'number', distance = 'number', timestamp = 'number', ageMs = 'number', secondary = 'boolean',
            position = 'table', fileName = 'string'})
        assert(s.events[1].soundEffectId == 17 and s.events[1].position.x == 101 and s.events[1].position.z == 7)
        assert(#s.items == 1)
        check(s.items[1], {itemId = 'number', effectId = 'number', audioFileId = 'number', itemCount = 'number',
            distance = 'number', position = 'table', fileName = 'string'})
        assert(s.items[1].itemId == 500 and s.items[1].itemCount == 1 and s.items[1].distance == 3)
        assert(s.items[1].fileName == '/sounds/b.ogg' and s.items[1].position.x == 103)
        assert(s.audioEnabled and s.masterVolume == 100 and not s.debugMode)
    )");

    // The framework's names are all still there, beside the client's one.
    run(R"(
        local names = {'preload', 'play', 'getChannel', 'stopAll', 'enableAudio', 'disableAudio', 'setAudioEnabled',
            'isAudioEnabled', 'getAudioDevices', 'getAudioDevice', 'setAudioDevice', 'setPosition', 'createSoundEffect',
            'isEaxEnabled', 'loadClientFiles', 'getAudioFileNameById', 'getRandomSoundIds', 'getSoundEffectType',
            'refreshProtocolSoundSettings', 'toggleDebugMode', 'isDebugMode', 'getDebugSnapshot'}
        local count = 0
        for _, value in pairs(g_sounds) do if type(value) == 'function' then count = count + 1 end end
        assert(count == #names, count .. ' functions')
        for _, name in ipairs(names) do assert(type(g_sounds[name]) == 'function', name) end
    )");
}

}
