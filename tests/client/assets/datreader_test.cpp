// Reading dat files: the version bands of the attribute codes, the payloads,
// the frame groups and their sprites, the limits, and corrupt files.

#include "assettest.h"

#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <framework/core/exception.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Zmb::GameAnimationRecords;
using Zmb::GameFrameGroups;
using Zmb::GameSignedDisplacement;
using Zmb::GameWideSpriteIds;

// Writes records by hand, reads them back through g_things and returns the resulting type. The
// helpers take the layout from the game version at the moment they are called, so a test must call
// useGameVersion before them; one that does not runs on version 1100 with no features, as the base
// class sets it.
class DatReaderTest : public AssetTest
{
protected:
    // A file of one item record.
    static ThingTypePtr readItem(const DatRecord& record)
    {
        // Item ids start at 100, so the file's one record becomes item 100.
        readDat(DatWriter(currentDatLayout()).item(record).bytes());
        return item(100);
    }
    static ThingTypePtr readCreature(const DatRecord& record)
    {
        // Creature ids start at 1, unlike those of items.
        readDat(DatWriter(currentDatLayout()).creature(record).bytes());
        return creature(1);
    }
    // Returns the message of a failed load, or an empty string when the load goes through. An
    // exception of another type is not caught and fails the test.
    static std::string readError(const std::string& bytes)
    {
        try {
            readDat(bytes);
        } catch (const stdext::exception& error) {
            return error.what();
        }
        return {};
    }
};

// One row of the band table: in version 1000 the file byte 35 stands for code 44, and two payload
// bytes follow it.
struct BandCase
{
    uint16_t version;
    uint8_t fileByte;
    // -1: the code has no bit.
    int bit;
    // The payload of the mapped code.
    int payloadBytes = 0;
};

// One file byte each, followed by its payload; what it maps to shows as the
// one bit set.
TEST_F(DatReaderTest, EachVersionBandMapsTheFileBytesToItsCodes)
{
    // The same byte can differ in meaning and in length between bands: 8 is code 8 with two
    // payload bytes in 860, but code 9 with none in 780. Two bytes may also share a code, as 16
    // and 21 do in 740. A row with the wrong length would shift everything read after it.
    const BandCase cases[] = {
        {1000, 16, -1},
        {1000, 254, 35},
        {1000, 35, 44, 2},
        {1000, 17, 17},
        {1000, 15, 16},
        {1000, 22, 22, 4},
        {1000, 38, 43},
        {1000, 39, -1},
        {860, 8, 8, 2},
        {860, 254, 9},
        {860, 21, 22, 4},
        {860, 38, -1},
        {780, 8, 9},
        {780, 9, 8, 2},
        {780, 7, 7},
        {780, 22, 22, 4},
        {755, 23, 48},
        {755, 24, 25, 4},
        {755, 21, 22, 4},
        {740, 0, 0, 2},
        {740, 1, 2},
        {740, 5, 7},
        {740, 6, 6},
        {740, 15, 17},
        {740, 16, 22, 4},
        {740, 17, 48},
        {740, 18, 31},
        {740, 19, 26, 2},
        {740, 20, 25},
        {740, 21, 22, 4},
        {740, 22, 29, 2},
        {740, 23, 21},
        {740, 24, 27},
        {740, 25, 18},
        {740, 26, 19},
        {740, 27, 20},
        {740, 28, 28},
    };
    for (const BandCase& row : cases) {
        // The byte is widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << row.version << " byte " << int{row.fileByte});
        useGameVersion(row.version);
        DatRecord record;
        record.attr(row.fileByte);
        for (int byte = 0; byte < row.payloadBytes; ++byte)
            record.u8(1);
        // Two patterns in place of the default one, so that a group read from the wrong offset
        // does not pass by luck.
        record.group(DatGroup{.patternX = 2});
        const ThingTypePtr type = readItem(record);
        // The shifted 1 must be 64 bits wide, since the codes go up to 48. A byte without a code
        // leaves no flag at all, yet the reading goes on past it.
        EXPECT_EQ(type->getFlags(), row.bit < 0 ? 0 : uint64_t{1} << row.bit);
        // The groups were read from where the payload ended.
        EXPECT_EQ(type->getNumPatternX(), 2);
        EXPECT_EQ(type->getSprites().size(), 2u);
    }
}

TEST_F(DatReaderTest, PayloadsFillTheirFields)
{
    // The codes below are the file bytes of this version. Most values carry something in their
    // high byte, so that a reader which kept all 16 bits would be found out.
    useGameVersion(860);
    const ThingTypePtr type = readItem(DatRecord()
                                           .attr(0)
                                           .u16(150)
                                           .attr(9)
                                           .u16(4000)
                                           .attr(21)
                                           .u16(0x1207)
                                           .u16(0x03D7)
                                           .attr(24)
                                           .u16(0xFFF8)
                                           .u16(16)
                                           .attr(25)
                                           .u16(0x0108)
                                           .attr(28)
                                           .u16(0x01C0)
                                           .attr(29)
                                           .u16(1112)
                                           .attr(32)
                                           .u16(0x0305)
                                           .attr(33)
                                           .u16(0x0112)
                                           .u16(2401)
                                           .u16(2400)
                                           .str("magic sword")
                                           .u16(6)
                                           .u16(80)
                                           .attr(251)
                                           .u16(0x0203)
                                           .group(DatGroup{}));
    EXPECT_EQ(type->getGroundSpeed(), 150);
    EXPECT_EQ(type->getMaxTextLength(), 4000);
    // The low byte of each value is kept.
    EXPECT_EQ(type->getLight(), (Light{.intensity = 7, .color = 0xD7}));
    // 0xFFF8 stays 65528 here because GameSignedDisplacement is off; the next displacement test
    // reads the same bits as -8.
    EXPECT_EQ(type->getDisplacement(), Point(65528, 16));
    // These fields too are cut to their low byte: 0x0108 gives 8, 0x01C0 gives 0xC0, and 1112,
    // which is 0x0458, gives 88.
    EXPECT_EQ(type->getElevation(), 8);
    EXPECT_EQ(type->getMinimapColor(), 0xC0);
    EXPECT_EQ(type->getLensHelp(), 1112 & 0xFF);
    EXPECT_EQ(type->getClothSlot(), 5);
    EXPECT_EQ(type->getDefaultAction(), 3);
    const MarketData& market = type->getMarketData();
    EXPECT_EQ(market.category, 0x12);
    // The trade id comes before the show id in the file. The two differ by one, so swapping them
    // would fail. Unlike the category, they keep all 16 bits.
    EXPECT_EQ(market.tradeAs, 2401);
    EXPECT_EQ(market.showAs, 2400);
    EXPECT_EQ(market.name, "magic sword");
    EXPECT_EQ(market.restrictVocation, 6);
    EXPECT_EQ(market.requiredLevel, 80);
    EXPECT_TRUE(type->isGround() && type->isWritableOnce() && type->hasLight() && type->hasDisplacement() && type->hasElevation() &&
        type->hasMiniMapColor() && type->hasLensHelp() && type->isCloth() && type->isMarketable() && type->hasFlag(ThingFlagDefaultAction));
}

// The reader skips the payload switch for codes that carry nothing; both
// writable codes carry the text length, and the code after it is read as one.
TEST_F(DatReaderTest, BothWritableCodesCarryTheTextLength)
{
    useGameVersion(860);
    for (const uint8_t code : {ThingAttrWritable, ThingAttrWritableOnce}) {
        SCOPED_TRACE(static_cast<int>(code));
        // If the length were left unread, its two bytes would be taken for attribute codes, and
        // the stackable code and the group would no longer be found in their places.
        const ThingTypePtr type = readItem(DatRecord().attr(code).u16(300).attr(ThingAttrStackable).group(DatGroup{}));
        EXPECT_EQ(type->getMaxTextLength(), 300);
        EXPECT_TRUE(type->isStackable());
    }
}

TEST_F(DatReaderTest, DisplacementsAreSignedWithTheirFeatureAndFixedBeforeVersion755)
{
    const DatRecord shifted = DatRecord().attr(24).u16(0xFFF8).u16(0xFFF0).group(DatGroup{});
    useGameVersion(860, {GameSignedDisplacement});
    // As signed 16-bit numbers 0xFFF8 is 65528 - 65536 = -8, and 0xFFF0 is -16.
    EXPECT_EQ(readItem(shifted)->getDisplacement(), Point(-8, -16));

    // Before 755 the code has no payload.
    useGameVersion(740);
    // Byte 20 is this band's displacement code, 25 in the table above. The group follows it
    // directly, so reading four payload bytes here would eat into the group.
    EXPECT_EQ(readItem(DatRecord().attr(20).group(DatGroup{}))->getDisplacement(), Point(8, 8));
}

TEST_F(DatReaderTest, TheSampleFileReadsInEveryBand)
{
    for (const uint16_t version : {740, 755, 780, 860, 1000, 1100}) {
        SCOPED_TRACE(version);
        useGameVersion(version);
        // The layout is taken inside the loop, after the version is set, so that writer and reader
        // agree on the band.
        readDat(sampleDat(currentDatLayout()));
        EXPECT_EQ(item(100)->getGroundSpeed(), 150);
        EXPECT_TRUE(item(100)->hasLight());
        EXPECT_EQ(item(100)->getLight().intensity, 7);
        EXPECT_TRUE(item(101)->isStackable());
        EXPECT_EQ(item(101)->getSprites().size(), 8u);
        EXPECT_EQ(g_things.getThingType(1, ThingCategoryMissile)->getNumPatternY(), 3);
        EXPECT_EQ(g_things.getThingType(1, ThingCategoryEffect)->getAnimationPhases(), 2);
        // Without animation records there is no animator.
        EXPECT_EQ(g_things.getThingType(1, ThingCategoryEffect)->getIdleAnimator(), nullptr);
    }
}

TEST_F(DatReaderTest, ItemIdsBelow100StayNull)
{
    readDat(sampleDat(currentDatLayout()));
    // The list is indexed by id, so two items, 100 and 101, need 102 places. The first hundred
    // hold a null type object and not a null pointer, which is why isNull() can be called on them.
    ASSERT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 102u);
    for (uint16_t id = 0; id < 100; ++id)
        ASSERT_TRUE(item(id)->isNull()) << id;
    EXPECT_FALSE(item(100)->isNull());
    EXPECT_EQ(item(100)->getId(), 100);
    EXPECT_EQ(item(100)->getCategory(), ThingCategoryItem);

    // A highest item id of 99 means no item records at all.
    readDat(DatWriter(currentDatLayout()).missile(DatRecord().group(DatGroup{})).bytes());
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 100u);
    EXPECT_FALSE(g_things.getThingType(1, ThingCategoryMissile)->isNull());
}

TEST_F(DatReaderTest, AHeldTypeOutlivesItsLoad)
{
    readDat(sampleDat(currentDatLayout()));
    // From here on the test shares ownership of the type. The second load, terminate() and init()
    // may drop the manager's own pointers, but not this one.
    const ThingTypePtr held = item(100);
    const std::weak_ptr<ThingType> watched = held;
    readDat(sampleDat(currentDatLayout()));
    g_things.terminate();
    g_things.init();

    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(held->getGroundSpeed(), 150);
    // The sprite ids are read after the manager was torn down, so a type must not leave them in
    // storage that goes with its load.
    EXPECT_EQ(held->getSprites().size(), 1u);
}

TEST_F(DatReaderTest, ASignatureGivesTheContentRevision)
{
    readDat(DatWriter(currentDatLayout(), 0x4F21A1B2).bytes());
    EXPECT_TRUE(g_things.isDatLoaded());
    EXPECT_EQ(g_things.getDatSignature(), 0x4F21A1B2u);
    // The revision is the low 16 bits of the signature: 0x4F21A1B2 gives 0xA1B2.
    EXPECT_EQ(g_things.getContentRevision(), 0xA1B2);
}

TEST_F(DatReaderTest, OnlyGroupsAboveOneCellCarryTheExactSize)
{
    // The exact-size byte, if it were read for a 1 x 1 group, would take the
    // layer count's place.
    const ThingTypePtr small = readItem(DatRecord().group(DatGroup{.exactSize = 99, .layers = 2}));
    // The group asked for 99, yet the size reads 0: a one-cell group has no such byte in the file.
    EXPECT_EQ(small->getRealSize(), 0);
    EXPECT_EQ(small->getLayers(), 2);
    const ThingTypePtr wide = readItem(DatRecord().group(DatGroup{.width = 2, .exactSize = 48}));
    EXPECT_EQ(wide->getRealSize(), 48);
    EXPECT_EQ(wide->getSize(), Size(2, 1));
}

TEST_F(DatReaderTest, SpriteIdsAreWideWithTheirFeature)
{
    useGameVersion(1100, {GameWideSpriteIds});
    // 70000 does not fit 16 bits, and 0x12345678 has four different bytes, so a lost half or a
    // wrong byte order would both show.
    const ThingTypePtr type = readItem(DatRecord().group(DatGroup{.patternX = 2, .sprites = {70000, 0x12345678}}));
    EXPECT_EQ(spritesOf(*type), (std::vector<uint32_t>{70000, 0x12345678}));
}

TEST_F(DatReaderTest, ACreatureWithoutFrameGroupsHasOneGroupAndNoGroupBytes)
{
    const ThingTypePtr type = readCreature(DatRecord().group(DatGroup{.layers = 2, .phases = 3}));
    EXPECT_EQ(type->getLayers(), 2);
    EXPECT_EQ(type->getAnimationPhases(), 3);
    // 2 layers times 3 phases, one cell each.
    EXPECT_EQ(type->getSprites().size(), 6u);
}

TEST_F(DatReaderTest, FrameGroupsGiveTheirAnimatorsAndSmallerGroupsAreSpreadOverTheLargest)
{
    // Both features are needed: one lets a creature have several groups, the other gives a group
    // its animation record.
    useGameVersion(1100, {GameFrameGroups, GameAnimationRecords});
    DatGroup idle{.sprites = {7}};
    DatGroup moving{.type = 1, .width = 2, .height = 2, .phases = 3};
    moving.animation = DatAnimation{.sync = 0, .loopCount = 0, .startPhase = 1, .durations = {{100, 100}, {200, 200}, {300, 300}}};
    for (uint32_t id = 11; id <= 22; ++id)
        moving.sprites.push_back(id);
    const ThingTypePtr type = readCreature(DatRecord().group(idle).group(moving));

    EXPECT_EQ(type->getSize(), Size(2, 2));
    // The total counts both groups, 1 + 3, while getAnimationPhases() below gives the 3 of the
    // moving group.
    EXPECT_EQ(type->getTotalAnimationPhases(), 4);
    ASSERT_NE(type->getMovingAnimator(), nullptr);
    EXPECT_EQ(type->getAnimationPhases(), 3);
    EXPECT_EQ(type->getMovingAnimator()->getStartPhase(), 1);
    // A one-phase group has no animator.
    EXPECT_EQ(type->getIdleAnimator(), nullptr);
    // The idle frame becomes a 2 x 2 frame whose first cell holds its sprite.
    std::vector<uint32_t> expected = {7, 0, 0, 0};
    for (uint32_t id = 11; id <= 22; ++id)
        expected.push_back(id);
    // Four phases of 2 x 2 cells make 16 entries, though the file held 1 + 12 = 13. Without the
    // zeros the moving frames would start three places too early.
    EXPECT_EQ(spritesOf(*type), expected);
}

// A load keeps the animation records; each animator is made when first
// asked for, which may be on several drawing threads at once, and after the
// load that read it was replaced.
TEST_F(DatReaderTest, AnAnimatorIsMadeOnceByTheFirstThreadThatAsks)
{
    useGameVersion(1100, {GameFrameGroups, GameAnimationRecords});
    DatGroup idle{.phases = 2};
    // Values chosen beyond their limits: both ends of the first duration exceed 65535. In the
    // moving group below, the loop count is above 127 and the start phase lies past the last of
    // three phases.
    idle.animation = DatAnimation{.sync = 1, .loopCount = -1, .startPhase = 0, .durations = {{70000, 80000}, {5, 9}}};
    DatGroup moving{.type = 1, .phases = 3};
    moving.animation = DatAnimation{.sync = 0, .loopCount = 300, .startPhase = 9, .durations = {{100, 100}, {200, 200}, {300, 300}}};
    const ThingTypePtr type = readCreature(DatRecord().group(idle).group(moving));
    // The load that read the type is replaced and the manager restarted before anyone asks for an
    // animator, so the type must make it from records of its own.
    readDat(sampleDat(currentDatLayout()));
    g_things.terminate();
    g_things.init();
    EXPECT_EQ(type->getAnimationPhases(), 3);

    constexpr int kThreads = 6;
    std::vector<const PhaseAnimator*> idles(kThreads);
    std::vector<const PhaseAnimator*> movings(kThreads);
    // A starting gate: each thread counts itself in and then yields until the count is 0, so the
    // first requests come as close together as they can. Without it the first thread could be done
    // before the last one starts, and no race would be tried.
    std::atomic<int> waiting = kThreads;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Each thread writes to its own element of a vector sized beforehand, so the results
            // need no lock; they are read after the joins.
            idles[static_cast<size_t>(t)] = type->getIdleAnimator();
            movings[static_cast<size_t>(t)] = type->getMovingAnimator();
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_NE(idles[0], nullptr);
    ASSERT_NE(movings[0], nullptr);
    // Equal pointers mean one animator was made and shared. Had two threads each made their own,
    // some addresses would differ.
    EXPECT_EQ(idles, std::vector<const PhaseAnimator*>(kThreads, idles[0]));
    EXPECT_EQ(movings, std::vector<const PhaseAnimator*>(kThreads, movings[0]));
    // Made with the values read, clamped as on a type made whole.
    EXPECT_FALSE(idles[0]->isAsync());
    EXPECT_EQ(idles[0]->getLoopCount(), -1);
    EXPECT_EQ(idles[0]->getDurations(), (std::vector<PhaseAnimator::Duration>{{65535, 65535}, {5, 9}}));
    EXPECT_TRUE(movings[0]->isAsync());
    EXPECT_EQ(movings[0]->getLoopCount(), 127);
    // Start phase 9 is brought down to 2, the last index of three phases.
    EXPECT_EQ(movings[0]->getStartPhase(), 2);
    EXPECT_EQ(movings[0]->getDurations(), (std::vector<PhaseAnimator::Duration>{{100, 100}, {200, 200}, {300, 300}}));
    EXPECT_EQ(type->getAnimationPhases(), 3);
}

TEST_F(DatReaderTest, GroupsOfDifferentSizesWhoseTotalFitsAreNotRebuilt)
{
    useGameVersion(1100, {GameFrameGroups});
    const ThingTypePtr type = readCreature(DatRecord()
                                               .group(DatGroup{.width = 2, .patternX = 2})
                                               .group(DatGroup{.type = 1, .height = 2, .patternX = 2})
                                               .group(DatGroup{.type = 2, .width = 2, .height = 2}));
    EXPECT_EQ(type->getSize(), Size(2, 2));
    // The groups hold 2 x 1 x 2, 1 x 2 x 2 and 2 x 2 sprites, 4 + 4 + 4 = 12, which is also what
    // three phases of 2 x 2 cells take. The list therefore stays in file order, 1 to 12, with no
    // zeros put in.
    EXPECT_EQ(type->getSprites().size(), 12u);
    for (uint32_t index = 0; index < 12; ++index)
        EXPECT_EQ(type->getSprites()[index], index + 1);
}

TEST_F(DatReaderTest, ATypeMayHold4096SpritesButNoMore)
{
    const ThingTypePtr type = readItem(DatRecord().group(DatGroup{.width = 64, .height = 64}));
    EXPECT_EQ(type->getSprites().size(), 4096u);
    // 64 x 64 is exactly 4096 and passes; 17 x 241 is 4097, one too many. The case after this one
    // writes no sprite ids at all, so the size has to be refused before the ids are read, or the
    // error would be that of a cut file.
    EXPECT_EQ(readError(DatWriter(currentDatLayout()).item(DatRecord().group(DatGroup{.width = 17, .height = 241})).bytes()),
        "a thing type has more than 4096 sprites");
    // Counted wide: 255 of everything is refused before anything is sized.
    EXPECT_EQ(readError(DatWriter(currentDatLayout())
                            .item(DatRecord().group(DatGroup{.width = 255,
                                .height = 255,
                                .layers = 255,
                                .patternX = 255,
                                .patternY = 255,
                                .patternZ = 255,
                                .phases = 255,
                                .spritesWritten = 0}))
                            .bytes()),
        "a thing type has more than 4096 sprites");
}

TEST_F(DatReaderTest, RebuiltSpritesKeepTheLimit)
{
    useGameVersion(1100, {GameFrameGroups});
    // 4000 one-cell frames spread over 64 x 64 cells each.
    const std::string bytes = DatWriter(currentDatLayout())
                                  .creature(DatRecord()
                                                .group(DatGroup{.layers = 250, .patternX = 16})
                                                .group(DatGroup{.type = 1, .width = 64, .height = 64, .layers = 0}))
                                  .bytes();
    // The file itself brings 250 x 16 = 4000 sprites, and none from the second group with its 0
    // layers, so the count passes while reading. Spreading would need 4000 x 4096 = 16,384,000
    // entries, so the limit has to be checked again before the rebuild.
    EXPECT_EQ(readError(bytes), "a thing type has more than 4096 sprites");
}

TEST_F(DatReaderTest, PhaseTotalsAbove255AreCorrupt)
{
    useGameVersion(1100, {GameFrameGroups});
    const std::string bytes = DatWriter(currentDatLayout())
                                  .creature(DatRecord().group(DatGroup{.phases = 200}).group(DatGroup{.type = 1, .phases = 100}))
                                  .bytes();
    // 200 + 100 = 300, which would come out as 44 if the sum were kept in one byte. Neither group
    // is too long by itself; it is the total that counts.
    EXPECT_EQ(readError(bytes), "a thing type has more than 255 animation phases (id: 1, category: 1)");

    const ThingTypePtr type = readCreature(DatRecord().group(DatGroup{.phases = 200}).group(DatGroup{.type = 1, .phases = 55}));
    EXPECT_EQ(type->getTotalAnimationPhases(), 255);
}

TEST_F(DatReaderTest, MoreThan254CodesWithoutTheEndAreCorrupt)
{
    DatRecord full;
    for (int code = 0; code < 254; ++code)
        full.attr(13);
    // 254 codes are still accepted, and repeating a code does no harm, as it sets the same flag
    // again.
    EXPECT_TRUE(readItem(full.group(DatGroup{}))->isNotMoveable());

    DatRecord overlong;
    for (int code = 0; code < 255; ++code)
        overlong.attr(13);
    // The 255th code is already the error, whatever follows it. The message gives the count and
    // the last code read.
    EXPECT_EQ(readError(DatWriter(currentDatLayout()).item(overlong.unterminated()).bytes()),
        "corrupt data (id: 100, category: 0, count: 255, lastAttr: 13)");
}

TEST_F(DatReaderTest, ACutFileFailsAtEveryLengthAndKeepsWhatWasLoaded)
{
    useGameVersion(1100, {GameFrameGroups, GameAnimationRecords});
    // The loaded file differs from the sample in signature, ground speed and number of items, so
    // anything taken over from a failed load would show.
    readDat(DatWriter(currentDatLayout(), 77).item(DatRecord().attr(0).u16(321).group(DatGroup{})).bytes());
    const ThingTypePtr before = item(100);
    const std::string whole = sampleDat(currentDatLayout());
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THAT(readError(whole.substr(0, length)), testing::HasSubstr("read failed"));
        // Compares pointers: the very same type must still be there, not an equal one read again.
        // A load may therefore replace the old types only once the whole file has been read.
        ASSERT_EQ(item(100), before);
        ASSERT_EQ(g_things.getDatSignature(), 77u);
        // One item gives 101 places; the sample's two would give 102.
        ASSERT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 101u);
    }
    // The complete file still loads after all the failed attempts, so they leave nothing behind
    // that blocks the next one.
    readDat(whole);
    EXPECT_EQ(item(100)->getGroundSpeed(), 150);
}

// A load makes room for the records the file can hold, not for the ids its
// header claims: records of the smallest size fill the room exactly, and the
// claimed record after them fails as a cut file does.
TEST_F(DatReaderTest, AHeaderClaimingMoreRecordsThanTheFileHoldsFailsAsACutFile)
{
    useGameVersion(740);
    DatWriter writer(currentDatLayout());
    // With 0 layers a group has no sprite ids, which makes the record as small as it can be.
    for (int record = 0; record < 5; ++record)
        writer.item(DatRecord().group(DatGroup{.layers = 0}));
    std::string bytes = writer.bytes();
    // Twelve bytes of header, then five records of seven bytes. The patches below rely on this
    // layout, with the highest item id in bytes 4 and 5, low byte first.
    ASSERT_EQ(bytes.size(), 12u + 5 * 7);
    // Highest item id 2099: 2000 records claimed.
    bytes[4] = static_cast<char>(2099 & 0xFF);
    bytes[5] = static_cast<char>(2099 >> 8);
    EXPECT_THAT(readError(bytes), testing::HasSubstr("read failed"));

    // 104 is the true highest id, for items 100 to 104. The same record bytes now load, so the
    // failure above came from the header's claim alone.
    bytes[4] = static_cast<char>(104);
    bytes[5] = 0;
    readDat(bytes);
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 105u);
    EXPECT_FALSE(item(104)->isNull());
}

} // namespace
