// The appearances and static-data schemas, read from wire bytes made by hand.

#include <client/assets/appearances.pb.h>
#include <client/assets/staticdata.pb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

namespace wirepb = zembra::protobuf::appearances;
namespace staticwire = zembra::protobuf::staticdata;

// Our own encoder of the few wire forms the cases need.
std::string varint(uint64_t value)
{
    // Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes
    // AC 02. The loop tests at its end so that 0 still gives one byte.
    std::string bytes;
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        bytes.push_back(static_cast<char>(byte));
    } while (value != 0);
    return bytes;
}

// The low three bits of the tag are the wire type, 0 for a varint. The tag is a varint itself,
// since from field 16 on it no longer fits seven bits: field 70 gives 560, written B0 04.
std::string varintField(int number, uint64_t value)
{
    return varint(static_cast<uint64_t>(number) << 3) + varint(value);
}

// Wire type 2 is a byte count followed by that many bytes. Nested messages and packed numbers
// share this form, so the cases use it for both.
std::string messageField(int number, const std::string& body)
{
    return varint((static_cast<uint64_t>(number) << 3) | 2) + varint(body.size()) + body;
}

// object { id 100, frame_group { sprite_info { <info> } } }
std::string objectWithSpriteInfo(const std::string& info)
{
    // Built from the inside out, because each level's length counts the finished bytes of the
    // level within.
    return messageField(1, varintField(1, 100) + messageField(2, messageField(3, info)));
}

// Checks the schemas through their descriptors, so a renamed, renumbered or reordered field fails
// here even if hand-made bytes would still parse.
TEST(AssetSchemas, NamesNumbersAndDeclarationOrder)
{
    EXPECT_EQ(wirepb::Appearances::descriptor()->file()->package(), "zembra.protobuf.appearances");
    EXPECT_EQ(staticwire::Staticdata::descriptor()->file()->package(), "zembra.protobuf.staticdata");
    EXPECT_EQ(wirepb::Appearances::descriptor()->file()->message_type_count(), 29);
    EXPECT_EQ(wirepb::Appearances::descriptor()->file()->enum_type_count(), 6);
    EXPECT_EQ(staticwire::Staticdata::descriptor()->file()->message_type_count(), 8);

    const auto* info = wirepb::SpriteInfo::descriptor();
    // field() takes the place in the declaration, not the number: the sixth field declared has
    // number 7 and the seventh has number 6.
    EXPECT_EQ(info->field(5)->name(), "bounding_square");
    EXPECT_EQ(info->field(5)->number(), 7);
    EXPECT_EQ(info->field(6)->number(), 6);

    const auto* flags = wirepb::AppearanceFlags::descriptor();
    // 60 to 69 without 61, which proficiency uses, leaves nine numbers, as many as there are
    // ranges.
    ASSERT_EQ(flags->reserved_range_count(), 9);
    EXPECT_EQ(flags->reserved_range(0)->start, 60);
    EXPECT_EQ(flags->reserved_range(8)->start, 69);
    EXPECT_EQ(flags->FindFieldByName("proficiency")->number(), 61);
    EXPECT_EQ(flags->FindFieldByName("transparencylevel")->number(), 72);

    const auto* house = staticwire::House::descriptor();
    EXPECT_EQ(house->FindFieldByNumber(7)->name(), "SQMs");
    EXPECT_EQ(house->FindFieldByNumber(8)->name(), "isGuildHall");
    EXPECT_EQ(staticwire::Creature::descriptor()->FindFieldByNumber(1)->name(), "raceId");
}

TEST(AssetSchemas, EmptyFilesAndAbsentFieldsReadTheirDefaults)
{
    wirepb::Appearances appearances;
    ASSERT_TRUE(appearances.ParseFromString(""));
    EXPECT_EQ(appearances.object_size() + appearances.outfit_size() + appearances.effect_size() + appearances.missile_size(), 0);
    staticwire::Staticdata data;
    ASSERT_TRUE(data.ParseFromString(""));
    EXPECT_EQ(data.monsters_size() + data.achievements_size() + data.houses_size() + data.bosses_size() + data.quests_size(), 0);

    const wirepb::AppearanceFlags flags;
    EXPECT_FALSE(flags.has_market());
    EXPECT_FALSE(flags.has_hook());
    // The enum defaults that are not 0.
    EXPECT_EQ(flags.market().category(), wirepb::ITEM_CATEGORY_ARMORS);
    // Reading a default does not set the field, so has_category() is what tells an absent category
    // from one sent as armors.
    EXPECT_FALSE(flags.market().has_category());
    EXPECT_EQ(flags.hook().south(), wirepb::HOOK_TYPE_SOUTH);
    // An absent east reads as south, so the value means nothing until has_east() is checked.
    EXPECT_EQ(flags.hook().east(), wirepb::HOOK_TYPE_SOUTH);
    EXPECT_EQ(wirepb::SpriteAnimation().loop_type(), wirepb::ANIMATION_LOOP_TYPE_PINGPONG);

    // A creature without an outfit reads look type 0 through the defaults.
    staticwire::Creature creature;
    ASSERT_TRUE(creature.ParseFromString(varintField(1, 7)));
    EXPECT_EQ(creature.outfit().looktype(), 0);
    EXPECT_EQ(creature.outfit().colors().head(), 0);
}

TEST(AssetSchemas, ClosedEnumsTenByteVarintsAndBothRepeatedEncodings)
{
    // loop_type 5 is no value of its enum: the field stays absent and the
    // number survives among the unknown fields.
    wirepb::SpriteAnimation animation;
    ASSERT_TRUE(animation.ParseFromString(varintField(4, 5)));
    EXPECT_FALSE(animation.has_loop_type());
    EXPECT_EQ(animation.loop_type(), wirepb::ANIMATION_LOOP_TYPE_PINGPONG);
    EXPECT_FALSE(animation.GetReflection()->GetUnknownFields(animation).empty());

    // PLAYER_PROFESSION_ANY is -1: ten bytes on the wire.
    const std::string any = varintField(5, static_cast<uint64_t>(int64_t{-1}));
    // One tag byte, 5 << 3 = 40, and ten bytes for 64 set bits at seven a byte.
    ASSERT_EQ(any.size(), 11u);
    wirepb::AppearanceFlagMarket market;
    ASSERT_TRUE(market.ParseFromString(any));
    ASSERT_EQ(market.restrict_to_profession_size(), 1);
    EXPECT_EQ(market.restrict_to_profession(0), wirepb::PLAYER_PROFESSION_ANY);

    staticwire::Outfit outfit;
    // The cast through int64_t extends the sign to 64 bits, which is how protobuf writes a
    // negative int32.
    ASSERT_TRUE(outfit.ParseFromString(varintField(1, static_cast<uint64_t>(int64_t{-3}))));
    EXPECT_EQ(outfit.looktype(), -3);

    // Sprite ids packed in one field, and one field an id.
    const std::string packed = messageField(5, varint(3) + varint(300) + varint(70000));
    const std::string unpacked = varintField(5, 3) + varintField(5, 300) + varintField(5, 70000);
    // A protobuf parser must take both encodings of a repeated number, whichever one the schema
    // declares. The ids need one, two and three bytes, so a wrong split would show.
    for (const std::string& info : {packed, unpacked}) {
        wirepb::Appearances parsed;
        ASSERT_TRUE(parsed.ParseFromString(objectWithSpriteInfo(info)));
        const auto& ids = parsed.object(0).frame_group(0).sprite_info().sprite_id();
        EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t>{3, 300, 70000}));
    }

    // hook_south and hook_east are plain booleans beside the hook message.
    wirepb::AppearanceFlags flags;
    // Field 70 is hook_south itself; field 21 is the hook message, whose field 2 is east.
    ASSERT_TRUE(flags.ParseFromString(varintField(70, 1) + messageField(21, varintField(2, 2))));
    EXPECT_TRUE(flags.hook_south());
    EXPECT_FALSE(flags.hook_east());
    EXPECT_EQ(flags.hook().east(), wirepb::HOOK_TYPE_EAST);
    EXPECT_FALSE(flags.hook().has_south());

    // A message cut inside a field is no message.
    EXPECT_FALSE(wirepb::Appearances().ParseFromString(objectWithSpriteInfo(packed).substr(0, 6)));
}

} // namespace
