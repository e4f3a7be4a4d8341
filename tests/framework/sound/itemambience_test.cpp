/*
 * Drives the ambience that items on nearby tiles give off, from a fake world and a generated sound
 * bank up to the sources that play. Tests change m_world, report the change through the sound
 * manager, and let pollAfterInterval apply it before they look at the result. Two levels are
 * checked: the counts and nearest emitters kept by the ambience state, and the looping source per
 * ambience held by the manager. A tile report is dropped while a rescan is requested or the
 * listener is unknown, so a test needs one finished scan before single tile changes have an effect
 * of their own.
 */
#include "soundmanagertest.h"

#include <support/soundbankwriter.h>

#include <framework/sound/soundchannel.h>
#include <framework/sound/soundsource.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

// Item type 500 emits ambience 1; the loops 101 to 104 are short cached
// tones; the local player stands at (100, 100, 7).
class ItemAmbienceTest : public SoundManagerTest
{
protected:
    static constexpr Position kPlayer{100, 100, 7};
    static constexpr uint32_t kItem = 500;

    ItemAmbienceTest()
    {
        // The player has to be in the world before the first scan, which takes the listener's
        // position from there.
        m_world.playerPosition = kPlayer;
        // The files are written before preloadLoops() asks for them. They are kept short, as the
        // sources loop anyway.
        for (const uint32_t loop : kLoops)
            writeSeconds(fmt::format("loop{}.ogg", loop), 0.2);
        m_sounds.init();
        preloadLoops();
    }

    static constexpr uint32_t kLoops[] = {101, 102, 103, 104};

    // Separate from the constructor because StopsForgetTheAmbienceAndStartsAskForARescan repeats
    // it for each of its rows.
    void preloadLoops()
    {
        for (const uint32_t loop : kLoops)
            m_sounds.preload(fmt::format("/sounds/loop{}", loop));
    }

    // Returns the writer and not the finished bytes, so that tests can chain their own ambiences
    // onto it. Sound ids equal the numbers in the file names: id 101 is loop101.ogg.
    static SoundBankWriter bankWithLoops()
    {
        SoundBankWriter bank;
        for (const uint32_t loop : kLoops)
            bank.sound(loop, fmt::format("/sounds/loop{}.ogg", loop));
        return bank;
    }

    void loadBank(const SoundBankWriter& bank)
    {
        // Both files must be in place before loadClientFiles() reads the folder. The ASSERT only
        // leaves this helper when it fails; the calling test goes on.
        writeSound("catalog/catalog-sound.json", soundCatalogJson({{"sounds", "bank.dat"}}));
        writeSound("catalog/bank.dat", bank.bytes());
        ASSERT_TRUE(m_sounds.loadClientFiles("/sounds/catalog/"));
    }
    // One ambience of item type 500.
    void loadAmbience(std::vector<std::pair<uint32_t, uint32_t>> loops, uint32_t maxSoundDistance = 0)
    {
        // Each pair is the number of items needed and the sound to loop from that number on. With
        // the distance left at 0, the tests here find items 8 tiles away counted and items 9 tiles
        // away not.
        loadBank(bankWithLoops().ambience(1, {kItem}, std::move(loops), maxSoundDistance));
    }

    // The tile holds the items from now on, and the map says so.
    void putItems(const Position& tile, std::vector<uint32_t> itemIds)
    {
        // The world is changed first, because the report carries only the position and the items
        // are read from the world later. Nothing is heard of the change before the next poll.
        m_world.tiles[tile] = std::move(itemIds);
        m_sounds.markTileChanged(tile);
    }
    // A count of 0 stores an empty list, which is how tests take the emitters off a tile again.
    void putEmitters(const Position& tile, size_t count) { putItems(tile, std::vector<uint32_t>(count, kItem)); }

    // Ambience id -> looping sound id, of the loops that play.
    std::map<uint32_t, uint32_t> playingLoops() const
    {
        std::map<uint32_t, uint32_t> playing;
        for (const auto& [id, entry] : m_sounds.getItemAmbientSources()) {
            // An entry may exist without a source that plays, so both are checked before it is
            // listed.
            if (entry.source && entry.source->isPlaying())
                playing[id] = entry.loopingSoundId;
        }
        return playing;
    }
    // Null when the manager holds no entry for the ambience. Tests keep the returned pointer
    // across a change to see that the old source was stopped, even after the manager has dropped
    // it.
    SoundSourcePtr loopSource(uint32_t ambienceId) const
    {
        const auto& sources = m_sounds.getItemAmbientSources();
        const auto entry = sources.find(ambienceId);
        return entry != sources.end() ? entry->second.source : nullptr;
    }
    // Null when no counted item emits the ambience. The pointer leads into the state's own map, so
    // it is fetched again after each change and not kept.
    const ActiveItemAmbience* active(uint32_t ambienceId) const
    {
        const auto& ambiences = m_sounds.getItemAmbience().getActiveItemAmbiences();
        const auto entry = ambiences.find(ambienceId);
        return entry != ambiences.end() ? &entry->second : nullptr;
    }
    void rescanNow()
    {
        // A scan reads the tiles afresh, so tests that use this may replace m_world.tiles directly
        // without reporting the tiles.
        m_sounds.requestAmbienceRescan();
        pollAfterInterval();
    }
};

TEST_F(ItemAmbienceTest, AnItemBeyondItsAmbiencesReachIsRecordedButSilent)
{
    loadAmbience({{1, 101}}, 3);
    // Four tiles from the player, one beyond the reach of 3.
    putEmitters({104, 100, 7}, 1);
    pollAfterInterval();

    const auto& tiles = m_sounds.getItemAmbience().getTileAmbience();
    ASSERT_EQ(tiles.size(), 1u);
    const TileAmbience& record = tiles.begin()->second;
    EXPECT_TRUE(record.hasAmbientItems);
    EXPECT_TRUE(record.counts.empty());
    // 3 is the reach of the item's only ambience, not the distance of its tile, which is 4.
    // Smallest and largest are equal because there is just one.
    EXPECT_EQ(record.minDistance, 3u);
    EXPECT_EQ(record.maxDistance, 3u);
    EXPECT_EQ(active(1), nullptr);
    EXPECT_TRUE(playingLoops().empty());

    // Three tiles away it reaches.
    putEmitters({103, 100, 7}, 1);
    pollAfterInterval();
    EXPECT_EQ(playingLoops(), (std::map<uint32_t, uint32_t>{{1, 101}}));
}

TEST_F(ItemAmbienceTest, TheLoopFollowsTheNumberOfEmittingItems)
{
    loadAmbience({{1, 101}, {3, 102}, {3, 103}});
    struct Case
    {
        size_t onFirstTile;
        size_t onSecondTile;
        uint32_t loop;
    };
    // The counts add up over both tiles. One and two items stay on loop 101, while three and five
    // pass the threshold of 3, which two loops share, and there the later one, 103, is chosen. The
    // row without items must not come first, as it looks at the source of the row before it.
    const Case cases[] = {{1, 0, 101}, {1, 1, 101}, {2, 1, 103}, {3, 2, 103}, {0, 0, 0}};
    SoundSourcePtr previous;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.onFirstTile + row.onSecondTile);
        putEmitters({102, 100, 7}, row.onFirstTile);
        putEmitters({97, 98, 7}, row.onSecondTile);
        pollAfterInterval();
        const ActiveItemAmbience* entry = active(1);
        // An ambience without items has no entry at all, which stands for a count of 0 here.
        EXPECT_EQ(entry ? entry->count : 0, row.onFirstTile + row.onSecondTile);
        if (row.loop == 0) {
            EXPECT_TRUE(playingLoops().empty());
            EXPECT_FALSE(previous->isPlaying());
            continue;
        }
        EXPECT_EQ(playingLoops(), (std::map<uint32_t, uint32_t>{{1, row.loop}}));
        // The same loop keeps its source; another one replaces it.
        const SoundSourcePtr source = loopSource(1);
        // Names tell the loops apart: from one item to two the loop stays 101, so the very same
        // source object must still be there and not a restarted copy.
        if (previous && previous->getName() == source->getName()) {
            EXPECT_EQ(source, previous);
        } else if (previous) {
            EXPECT_FALSE(previous->isPlaying());
        }
        EXPECT_EQ(source->getName(), fmt::format("/sounds/loop{}.ogg", row.loop));
        previous = source;
    }
}

TEST_F(ItemAmbienceTest, LoopsThatNeedMoreItemsPlayNothing)
{
    loadAmbience({{2, 101}, {4, 102}});
    putEmitters({101, 100, 7}, 1);
    pollAfterInterval();
    // The ambience is tracked although no loop starts yet. Reaching the threshold later depends on
    // this count.
    EXPECT_EQ(active(1)->count, 1u);
    EXPECT_TRUE(playingLoops().empty());

    putEmitters({101, 100, 7}, 2);
    pollAfterInterval();
    const SoundSourcePtr playing = loopSource(1);
    ASSERT_TRUE(playing);
    EXPECT_TRUE(playing->isPlaying());

    putEmitters({101, 100, 7}, 1);
    pollAfterInterval();
    EXPECT_FALSE(playing->isPlaying());
    // The entry is removed, not just left behind with a stopped source.
    EXPECT_TRUE(m_sounds.getItemAmbientSources().empty());
}

TEST_F(ItemAmbienceTest, TheNearestEmitterGivesGainAndSide)
{
    loadAmbience({{1, 101}});
    m_sounds.getChannel(SoundManager::kAmbientChannel)->setGain(0.5f);
    struct Case
    {
        const char* name;
        Position tile;
        Point position;
        float gain;
    };
    // The gains are those before the channel's own 0.5, so 8 tiles away gives 0.1 * 0.5 = 0.05.
    // The figures fit 1 - distance / 8 with 0.1 as the least: 0.5 at 4 tiles, 0.25 at 6. The
    // position shows only a side, and only the rows 8 tiles to the left or right have one.
    const Case cases[] = {
        {"4 tiles to the right", {104, 100, 7}, {0, 0}, 0.5f},
        {"8 tiles to the right", {108, 100, 7}, {1, 0}, 0.1f},
        {"8 tiles to the left", {92, 100, 7}, {-1, 0}, 0.1f},
        {"6 tiles below", {100, 106, 7}, {0, 0}, 0.25f},
        {"under the player", kPlayer, {0, 0}, 1.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Replaces the whole world, so the emitter of the row before cannot remain the nearest.
        m_world.tiles = {{row.tile, {kItem}}};
        rescanNow();
        const SoundSourcePtr source = loopSource(1);
        ASSERT_TRUE(source);
        EXPECT_FLOAT_EQ(source->getGain(), row.gain * 0.5f);
        EXPECT_EQ(source->getPosition(), row.position);
        EXPECT_EQ(source->getChannel(), SoundManager::kAmbientChannel);
        EXPECT_TRUE(source->isLooping());
        // A relative source is placed around the listener, so {-1, 0} means left wherever the
        // player stands.
        EXPECT_TRUE(source->isRelative());
    }

    // A disabled Ambient channel stops the loops at the next change, and an
    // enabled one brings them back at the change after that.
    m_sounds.getChannel(SoundManager::kAmbientChannel)->setEnabled(false);
    // Enabling or disabling the channel is not enough by itself in this test; the tile change is
    // what makes the loops be looked at again.
    putEmitters({101, 100, 7}, 1);
    pollAfterInterval();
    EXPECT_TRUE(playingLoops().empty());
    m_sounds.getChannel(SoundManager::kAmbientChannel)->setEnabled(true);
    putEmitters({101, 100, 7}, 2);
    pollAfterInterval();
    EXPECT_EQ(playingLoops().size(), 1u);
    // A muted channel starts its loops muted.
    m_sounds.getChannel(SoundManager::kAmbientChannel)->setGain(0);
    rescanNow();
    EXPECT_EQ(loopSource(1)->getGain(), 0.0f);
}

TEST_F(ItemAmbienceTest, AnEquallyNearEmitterDoesNotReplaceTheNearest)
{
    loadAmbience({{1, 101}});
    putEmitters({104, 100, 7}, 1);
    pollAfterInterval();
    EXPECT_EQ(active(1)->nearestPosition, Position(104, 100, 7));

    // Also 4 tiles away. A tie keeps the emitter found first, so the loop does not change sides
    // for nothing, yet the new item is counted.
    putEmitters({100, 104, 7}, 1);
    pollAfterInterval();
    EXPECT_EQ(active(1)->nearestPosition, Position(104, 100, 7));
    EXPECT_EQ(active(1)->count, 2u);

    // The nearest tile loses its items: the other one is searched out.
    putEmitters({104, 100, 7}, 0);
    pollAfterInterval();
    EXPECT_EQ(active(1)->nearestPosition, Position(100, 104, 7));
    EXPECT_DOUBLE_EQ(active(1)->nearestDistance, 4.0);

    // Two tiles across and one down is nearer than 4, so this one does take over.
    putEmitters({102, 101, 7}, 1);
    pollAfterInterval();
    EXPECT_EQ(active(1)->nearestPosition, Position(102, 101, 7));
}

TEST_F(ItemAmbienceTest, SingleStepsAreIncrementalAndJumpsRescan)
{
    loadAmbience({{1, 101}});
    struct Case
    {
        const char* name;
        Position from;
        Position to;
        // Whether the move only asks for a rescan instead of being worked out at once.
        bool rescan;
        // Counted after the move when it is incremental.
        uint32_t count;
    };
    // The item stands at x 108, exactly 8 tiles from the start. A step to x 101 leaves 7 and keeps
    // it, a step to x 99 makes 9 and loses it. The last row is a single step in length, but it
    // starts at x 101 while the listener is known at x 100, so the kept state cannot be carried
    // over.
    const Case cases[] = {
        {"a diagonal step towards the item", kPlayer, {101, 101, 7}, false, 1},
        {"a diagonal step away from it", kPlayer, {99, 101, 7}, false, 0},
        {"a step towards it", kPlayer, {101, 100, 7}, false, 1},
        {"standing still", kPlayer, kPlayer, false, 1},
        {"two tiles", kPlayer, {102, 100, 7}, true, 0},
        {"another floor", kPlayer, {100, 100, 6}, true, 0},
        {"a teleport", kPlayer, {300, 40, 7}, true, 0},
        {"from somewhere else than the listener", {101, 100, 7}, {102, 100, 7}, true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row starts from a finished scan at the same place. That also uses up the rescan
        // which the row before may have left requested.
        m_world.playerPosition = kPlayer;
        m_world.tiles = {{{108, 100, 7}, {kItem}}};
        rescanNow();
        ASSERT_EQ(playingLoops().size(), 1u);

        // The world is moved before the report, in the same order as in the random walk.
        m_world.playerPosition = row.to;
        m_sounds.onLocalPlayerMoved(row.to, row.from);
        EXPECT_EQ(m_sounds.isAmbienceRescanRequested(), row.rescan);
        // The counts of these rows are not looked at, since no poll has carried out the rescan
        // yet.
        if (row.rescan)
            continue;
        EXPECT_EQ(m_sounds.getItemAmbience().getListenerPosition(), row.to);
        const ActiveItemAmbience* entry = active(1);
        EXPECT_EQ(entry ? entry->count : 0, row.count);
        // With one item and a threshold of 1, the number of loops equals the count, 0 or 1.
        EXPECT_EQ(playingLoops().size(), row.count);
    }

    // Moving to nowhere forgets the ambience.
    m_world.playerPosition = kPlayer;
    rescanNow();
    // A default Position is no place on the map. Unlike a jump, it must not request a rescan, as
    // there is nowhere to scan around.
    m_sounds.onLocalPlayerMoved(Position(), kPlayer);
    EXPECT_FALSE(m_sounds.getItemAmbience().isListenerKnown());
    EXPECT_FALSE(m_sounds.isAmbienceRescanRequested());
    EXPECT_TRUE(m_sounds.getItemAmbientSources().empty());
}

TEST_F(ItemAmbienceTest, TileReportsWaitForTheListener)
{
    loadAmbience({{1, 101}});
    // The bank load asked for a rescan: reports before it are dropped.
    putEmitters({101, 100, 7}, 1);
    // Nothing is lost by dropping the report: the coming scan reads the tile from the world, as
    // the total of 3 further down shows.
    EXPECT_EQ(m_sounds.getPendingAmbienceTileCount(), 0u);
    pollAfterInterval();
    putEmitters({102, 100, 7}, 1);
    putEmitters({102, 100, 7}, 2);
    putEmitters({100, 100, 7}, 0);
    // Three reports on two tiles: the repeated one is kept once, and the tile without items is
    // queued as well.
    EXPECT_EQ(m_sounds.getPendingAmbienceTileCount(), 2u);
    pollAfterInterval();
    EXPECT_EQ(m_sounds.getPendingAmbienceTileCount(), 0u);
    // One item on the first tile and two on the second.
    EXPECT_EQ(active(1)->count, 3u);

    // Without a local player at a rescan the loops stop and the listener
    // stays unknown; the player's next move asks for a rescan.
    m_world.playerPosition.reset();
    rescanNow();
    EXPECT_FALSE(m_sounds.getItemAmbience().isListenerKnown());
    EXPECT_TRUE(playingLoops().empty());
    // The listener is unknown, so this report is dropped too, but the item stays in the world and
    // is the fourth one counted after the rescan.
    putEmitters({103, 100, 7}, 1);
    EXPECT_EQ(m_sounds.getPendingAmbienceTileCount(), 0u);
    m_world.playerPosition = kPlayer;
    // Only one tile long, yet it cannot be handled as a step, because there is no kept state to
    // start from.
    m_sounds.onLocalPlayerMoved(kPlayer, {99, 100, 7});
    EXPECT_TRUE(m_sounds.isAmbienceRescanRequested());
    pollAfterInterval();
    EXPECT_EQ(active(1)->count, 4u);
    EXPECT_EQ(playingLoops().size(), 1u);
}

TEST_F(ItemAmbienceTest, ABankLoadStopsTheLoopsAndRebuildsThem)
{
    loadAmbience({{1, 101}});
    putEmitters({101, 100, 7}, 1);
    rescanNow();
    const SoundSourcePtr before = loopSource(1);
    ASSERT_TRUE(before);

    // The same item type now belongs to two ambiences, and each of them plays a loop of its own.
    // The world is left as it is, so the new loops can only come from a new scan.
    loadBank(bankWithLoops().ambience(1, {kItem}, {{1, 102}}).ambience(2, {kItem}, {{1, 103}}));
    // Checked before the poll: the load itself stops the old loop and does not leave it to the
    // rescan.
    EXPECT_FALSE(before->isPlaying());
    EXPECT_TRUE(m_sounds.getItemAmbientSources().empty());
    EXPECT_FALSE(m_sounds.getItemAmbience().isListenerKnown());
    EXPECT_TRUE(m_sounds.isAmbienceRescanRequested());
    pollAfterInterval();
    EXPECT_EQ(playingLoops(), (std::map<uint32_t, uint32_t>{{1, 102}, {2, 103}}));
}

TEST_F(ItemAmbienceTest, StopsForgetTheAmbienceAndStartsAskForARescan)
{
    loadAmbience({{1, 101}});
    m_world.tiles = {{{101, 100, 7}, {kItem}}};
    struct Case
    {
        const char* name;
        std::function<void(SoundManager&)> run;
        // True where the sounds are running again after the action, so that the loops come back
        // without the player having to move.
        bool rescanAfter;
    };
    // The actions build on each other only through what the loop below resets. Turning off and
    // turning on again are separate rows, so that the request for a rescan is tied to the start
    // and not to the stop.
    const Case cases[] = {
        {"stopAll", [](SoundManager& sounds) { sounds.stopAll(); }, false},
        {"a game's end", [](SoundManager& sounds) { sounds.stopGameSounds(); }, false},
        {"audio off", [](SoundManager& sounds) { sounds.disableAudio(); }, false},
        {"audio off and on", [](SoundManager& sounds) {
             sounds.disableAudio();
             sounds.enableAudio();
         }, true},
        {"a full device switch", [](SoundManager& sounds) { sounds.setAudioDevice("No Output"); }, true},
        {"terminate", [](SoundManager& sounds) { sounds.terminate(); }, false},
        {"terminate and init", [](SoundManager& sounds) {
             sounds.terminate();
             sounds.init();
         }, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Undoes what the row before may have left: another device or audio switched off. The
        // rescan then brings the loop back, so that there is something to stop.
        m_sounds.setAudioDevice("auto");
        m_sounds.enableAudio();
        preloadLoops();
        rescanNow();
        const SoundSourcePtr playing = loopSource(1);
        ASSERT_TRUE(playing && playing->isPlaying());

        row.run(m_sounds);
        EXPECT_FALSE(playing->isPlaying());
        EXPECT_TRUE(m_sounds.getItemAmbientSources().empty());
        EXPECT_FALSE(m_sounds.getItemAmbience().isListenerKnown());
        EXPECT_TRUE(m_sounds.getItemAmbience().getTileAmbience().empty());
        EXPECT_EQ(m_sounds.isAmbienceRescanRequested(), row.rescanAfter);
        // Compared as a string_view, because == between two char pointers would compare addresses.
        // The manager is started again only now, after its terminated state has been checked, so
        // that the next row can use it.
        if (row.name == std::string_view("terminate"))
            m_sounds.init();
        // terminate also forgets the catalogue's ambiences.
        if (!m_sounds.getCatalog().getItemAmbiences().empty())
            continue;
        // Without the ambiences in the catalogue, the scan at the start of the next row would find
        // nothing to play.
        loadAmbience({{1, 101}});
    }
}

// The catalogue's distance could ask for any square; the radius stops at 32
// tiles, and the square at the map's edges.
TEST_F(ItemAmbienceTest, TheAudibleSquareIsBounded)
{
    loadAmbience({{1, 101}}, 1000);
    EXPECT_EQ(m_sounds.getItemAmbience().audibleRadius(), ItemAmbienceState::kMaxAudibleRadius);
    // One item is 30 tiles away and inside the radius of 32, the other is 40 away and outside, so
    // one is counted.
    m_world.tiles = {{{130, 100, 7}, {kItem}}, {{100, 140, 7}, {kItem}}};
    rescanNow();
    EXPECT_EQ(active(1)->count, 1u);
    // 32 tiles to either side and the player's own make 65 in a row.
    EXPECT_LE(m_world.tileReads, 65u * 65u);

    m_world.playerPosition = Position(3, 2, 7);
    // From x 3 the square would begin at 3 - 32 = -29. Wrapped round in 16 bits that is 65507, and
    // the item at x 65534 would then be counted, which the expected count of 1 rules out.
    m_world.tiles = {{{0, 0, 7}, {kItem}}, {{65534, 0, 7}, {kItem}}};
    m_world.tileReads = 0;
    rescanNow();
    EXPECT_EQ(active(1)->count, 1u);
    // Cut off at the map's edge, the square runs from x 0 to 35 and from y 0 to 34, which is 36 by
    // 35 tiles.
    EXPECT_LE(m_world.tileReads, 36u * 35u);
}

// The state kept from steps, jumps and tile changes is the state a fresh
// scan finds, and the loops that play are those it asks for.
TEST_F(ItemAmbienceTest, ARandomWalkKeepsTheStateOfAFreshScan)
{
    SoundBankWriter bank = bankWithLoops();
    // The ambiences overlap on purpose: type 502 feeds both 2 and 3, ambience 2 adds up two item
    // types, 1 and 4 share the sound 101, and the reaches differ. Type 900 belongs to none of them
    // and must change nothing.
    bank.ambience(1, {500}, {{1, 101}, {3, 102}}, 3)
        .ambience(2, {501, 502}, {{2, 103}}, 0)
        .ambience(3, {502}, {{1, 104}}, 12)
        .ambience(4, {503}, {{5, 101}}, 5);
    loadBank(bank);
    const uint32_t itemIds[] = {500, 501, 502, 503, 900};

    // A fixed seed makes a failing round repeatable with the same standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 random(8713);
    // A number from 0 to n - 1. n must be at least 1.
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int tile = 0; tile < 150; ++tile) {
        // Both coordinates run from 80 to 120 around the player at 100, on floors 6 and 7.
        // Positions may repeat, which puts several items on one tile.
        const Position position(80 + below(41), 80 + below(41), static_cast<uint8_t>(6 + below(2)));
        m_world.tiles[position].push_back(itemIds[below(5)]);
    }
    rescanNow();

    const SoundCatalog& catalog = m_sounds.getCatalog();
    for (int round = 0; round < 1000; ++round) {
        const Position player = *m_world.playerPosition;
        // Out of ten, six are steps, one is a jump and three are tile changes. A step may also
        // come out as standing still.
        const int action = below(10);
        if (action < 6) {
            const Position next(player.x + below(3) - 1, player.y + below(3) - 1, player.z);
            m_world.playerPosition = next;
            m_sounds.onLocalPlayerMoved(next, player);
        } else if (action < 7) {
            const Position next(80 + below(41), 80 + below(41), static_cast<uint8_t>(6 + below(2)));
            m_world.playerPosition = next;
            m_sounds.onLocalPlayerMoved(next, player);
        } else {
            // Up to 14 tiles from the player on the same floor, so changes fall both inside and
            // outside the reach of the ambiences.
            const Position tile(player.x + below(29) - 14, player.y + below(29) - 14, player.z);
            // Creates an empty list for a tile that had none, in which case the branch below can
            // only insert.
            std::vector<uint32_t>& items = m_world.tiles[tile];
            if (!items.empty() && below(2) == 0)
                items.erase(items.begin() + below(static_cast<int>(items.size())));
            else
                items.insert(items.begin() + below(static_cast<int>(items.size()) + 1), itemIds[below(5)]);
            m_sounds.markTileChanged(tile);
        }
        pollAfterInterval();

        SCOPED_TRACE(round);
        const ItemAmbienceState& kept = m_sounds.getItemAmbience();
        ASSERT_EQ(kept.getListenerPosition(), *m_world.playerPosition);
        // Built anew each round from the same catalogue and world, so it carries no history that
        // could hide a mistake in the kept state.
        ItemAmbienceState fresh(catalog);
        fresh.rescan(*m_world.playerPosition, m_world);

        ASSERT_EQ(kept.getTileAmbience().size(), fresh.getTileAmbience().size());
        // With equal sizes, finding each fresh tile in the kept map proves that both hold the same
        // tiles.
        for (const auto& [tile, record] : fresh.getTileAmbience()) {
            const auto found = kept.getTileAmbience().find(tile);
            ASSERT_NE(found, kept.getTileAmbience().end()) << tile.toString();
            EXPECT_EQ(found->second.counts, record.counts) << tile.toString();
            EXPECT_EQ(found->second.minDistance, record.minDistance);
            EXPECT_EQ(found->second.maxDistance, record.maxDistance);
        }
        ASSERT_EQ(kept.getEmitters(), fresh.getEmitters());
        ASSERT_EQ(kept.getActiveItemAmbiences().size(), fresh.getActiveItemAmbiences().size());
        std::map<uint32_t, uint32_t> wanted;
        for (const auto& [id, entry] : fresh.getActiveItemAmbiences()) {
            const ActiveItemAmbience& keptEntry = kept.getActiveItemAmbiences().at(id);
            EXPECT_EQ(keptEntry.count, entry.count) << id;
            // The nearest position is not compared, because among equally near emitters the kept
            // state stays with the one it had, and a scan may come upon another first.
            EXPECT_EQ(keptEntry.nearestDistance, entry.nearestDistance) << id;
            // 0 means that no loop is satisfied by this count, as for ambience 4 with fewer than
            // five items, and then none may play.
            if (const uint32_t loop = catalog.getItemAmbiences().at(id).loopFor(entry.count))
                wanted[id] = loop;
        }
        ASSERT_EQ(playingLoops(), wanted);
    }
}

}
