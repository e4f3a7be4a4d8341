// Building one thing type from an appearance of the asset catalog.

#include "phaseanimator.h"
#include "spritesheet.h"
#include "thingtype.h"

#include <client/assets/appearances.pb.h>
#include <client/version/gameversion.h>
#include <framework/core/exception.h>
#include <framework/resources/gameconfig.h>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <limits>

namespace {

namespace schema = zembra::protobuf::appearances;

// Keeps the low eight bits, so 0x1FF gives 0xFF and 256 gives 0. Values that pass here wrap
// silently, whereas the pattern and layer counts of a frame group throw when they exceed a byte.
uint8_t appearanceLowByte(uint32_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

// The layout of one frame group, for the rebuild that gives all groups one.
struct GroupLayout
{
    // Copied from the type's byte fields, so each layout count is at most 255, but it may be 0
    // when the message says so.
    uint32_t layers;
    uint32_t patternX;
    uint32_t patternY;
    uint32_t patternZ;
    uint32_t phases;
    // Where the group's ids start in the list that joins all groups.
    size_t firstId;
};
using GroupLayouts = boost::container::small_vector<GroupLayout, 4>;

// A (0, 0) phase takes the first phase's range that is not (0, 0), or
// (1, 1) when all are: a phase of no duration would never be shown.
std::vector<PhaseAnimator::Duration> phaseDurations(const schema::SpriteAnimation& animation)
{
    std::vector<PhaseAnimator::Duration> durations;
    durations.reserve(static_cast<size_t>(animation.sprite_phase_size()));
    PhaseAnimator::Duration fallback{1, 1};
    for (const schema::SpritePhase& phase : animation.sprite_phase()) {
        // One non-zero bound is enough: (0, 50) counts as a real range and is kept.
        if (phase.duration_min() != 0 || phase.duration_max() != 0) {
            fallback = {PhaseAnimator::clampDuration(phase.duration_min()), PhaseAnimator::clampDuration(phase.duration_max())};
            break;
        }
    }
    // A second pass, because the range to borrow may come after the phase that needs it: (0, 0),
    // (100, 200), (0, 0) becomes (100, 200) three times.
    for (const schema::SpritePhase& phase : animation.sprite_phase()) {
        if (phase.duration_min() == 0 && phase.duration_max() == 0)
            durations.push_back(fallback);
        else
            durations.push_back({PhaseAnimator::clampDuration(phase.duration_min()), PhaseAnimator::clampDuration(phase.duration_max())});
    }
    return durations;
}

// Turns the message's animation into an animator that the caller owns. The caller asks for one
// only when there are at least two phases. A loop count of 200 becomes 127, and a start phase of
// 255 becomes -1, the random start.
std::unique_ptr<PhaseAnimator> makeAnimator(const schema::SpriteAnimation& animation)
{
    // Loop counts past what the animator keeps are endless rounds of the most
    // it keeps, not a wrapped byte that turns 128 into ping-pong.
    const auto loopCount = static_cast<int>(std::min<uint32_t>(animation.loop_count(), std::numeric_limits<int8_t>::max()));
    // The start phase keeps its low byte, read signed: a negative one is a
    // random start.
    const int startPhase = static_cast<int8_t>(appearanceLowByte(animation.default_start_phase()));
    // The last argument is the message's flag turned round: a synchronized animation passes false.
    return std::make_unique<PhaseAnimator>(phaseDurations(animation), loopCount, startPhase, !animation.synchronized());
}

// Gives every group the largest layout of them all: a smaller group repeats
// its last pattern or layer. Ids past a group's own list read as 0.
std::vector<uint32_t> spreadOverLargestLayout(const std::vector<uint32_t>& ids, const GroupLayouts& groups, const GroupLayout& largest,
    uint64_t phaseTotal)
{
    // Multiplied in 64 bits, since four counts and a phase total of up to 255 each overflow 32.
    // The limit is tested again because spreading adds ids: groups of 200 x-patterns and of 100
    // layers, one phase each, hold 300 ids but spread to 200 * 100 * 2 = 40000.
    const uint64_t total = uint64_t{largest.layers} * largest.patternZ * largest.patternY * largest.patternX * phaseTotal;
    if (total > ThingType::kMaxSprites)
        throw stdext::exception("a thing type has more than 4096 sprites");
    std::vector<uint32_t> sprites;
    sprites.reserve(static_cast<size_t>(total));
    for (const GroupLayout& group : groups) {
        // How many ids the group itself brought; 0 when one of its counts is 0.
        const size_t groupIds = static_cast<size_t>(uint64_t{group.layers} * group.patternZ * group.patternY * group.patternX * group.phases);
        for (uint32_t phase = 0; phase < group.phases; ++phase) {
            for (uint32_t z = 0; z < largest.patternZ; ++z) {
                for (uint32_t y = 0; y < largest.patternY; ++y) {
                    for (uint32_t x = 0; x < largest.patternX; ++x) {
                        for (uint32_t layer = 0; layer < largest.layers; ++layer) {
                            // The index in the group's own order, where the layer runs fastest,
                            // then x, y, z and the phase. For a group of 2 x-patterns and 1 of
                            // everything else, spread over 4, phase 1 with x = 3 is held at x = 1
                            // and gives 1 * 2 + 1 = 3.
                            const uint64_t own = ((((uint64_t{phase} * group.patternZ + std::min(z, group.patternZ - 1)) * group.patternY
                                                     + std::min(y, group.patternY - 1))
                                                        * group.patternX
                                                    + std::min(x, group.patternX - 1))
                                                     * group.layers
                                                 + std::min(layer, group.layers - 1));
                            // With a count of 0 the unsigned "count - 1" above wraps to the
                            // largest value and holds nothing back, so such a group must be turned
                            // away here before its index is used.
                            const bool inGroup = group.layers && group.patternX && group.patternY && group.patternZ && own < groupIds;
                            sprites.push_back(inGroup ? ids[group.firstId + static_cast<size_t>(own)] : 0);
                        }
                    }
                }
            }
        }
    }
    return sprites;
}

}

// Fills the type in steps that depend on each other: names, then flags, then each frame group,
// whose ids are gathered in one list. Drawing uses a single layout for all phases, so groups that
// differ are spread over the largest one before the ids are handed to the type.
void ThingType::unserializeAppearance(uint16_t clientId, ThingCategory category, const schema::Appearance& appearance,
    const std::vector<std::shared_ptr<SpriteSheet>>& sheets)
{
    m_null = false;
    // Set before the groups are read, because the errors for corrupt groups report the id and
    // category.
    m_id = clientId;
    m_category = category;
    // The type owns its sprite ids: it has details in any case.
    Details& details = editDetails();
    // The name must be in place before the flags are read: the market entry takes it over when
    // sprite file assets are off.
    details.name = appearance.name();
    details.description = appearance.description();
    unserializeAppearanceFlags(appearance.flags());

    // Each group adds its phases to this total, so it has to start from 0.
    m_animationPhases = 0;
    std::vector<uint32_t> ids;
    GroupLayouts groups;
    for (const schema::FrameGroup& group : appearance.frame_group()) {
        const size_t firstId = ids.size();
        readAppearanceFrameGroup(group, sheets, ids);
        // The members hold the layout of the group just read and the next group overwrites them,
        // so it is saved now. The phase count follows the same at-least-one rule as the group's
        // reading, which keeps the sum of the groups equal to m_animationPhases.
        groups.push_back({m_layers, m_numPatternX, m_numPatternY, m_numPatternZ,
            static_cast<uint32_t>(std::max(1, group.sprite_info().animation().sprite_phase_size())), firstId});
    }

    // Starting from 1 keeps the largest layout from being empty, and makes a group with a count of
    // 0 differ from it.
    GroupLayout largest{1, 1, 1, 1, 0, 0};
    for (const GroupLayout& group : groups) {
        largest.layers = std::max(largest.layers, group.layers);
        largest.patternX = std::max(largest.patternX, group.patternX);
        largest.patternY = std::max(largest.patternY, group.patternY);
        largest.patternZ = std::max(largest.patternZ, group.patternZ);
    }
    // Phase counts are left out on purpose: groups with equal layouts have equally many ids per
    // phase, so their phases can simply follow one another.
    const bool layoutsDiffer = std::ranges::any_of(groups, [&](const GroupLayout& group) {
        return group.layers != largest.layers || group.patternX != largest.patternX || group.patternY != largest.patternY
            || group.patternZ != largest.patternZ;
    });
    std::vector<uint32_t>& own = details.ownSprites;
    if (groups.size() >= 2 && layoutsDiffer) {
        own = spreadOverLargestLayout(ids, groups, largest, m_animationPhases);
        // The members still describe the last group read and must now match the spread list. The
        // casts lose nothing, as each maximum came from a byte.
        m_layers = static_cast<uint8_t>(largest.layers);
        m_numPatternX = static_cast<uint8_t>(largest.patternX);
        m_numPatternY = static_cast<uint8_t>(largest.patternY);
        m_numPatternZ = static_cast<uint8_t>(largest.patternZ);
    } else {
        // One group, or groups of one layout: the members already describe every id in the list.
        own = std::move(ids);
    }
    // The type refers to ids inside the details' own list, so that list must be in its final state
    // first; changing it later could move the ids away.
    setSprites(own);
    // Comes after the phase total and ids are settled, since textures are kept per phase and built
    // from those ids.
    resetTextureSlots();
}

// Reads one group into the type's layout fields and appends its ids. Layout and opaque mark are
// overwritten by each call, while the phase total and `ids` grow, so the caller must save the
// layout between calls.
void ThingType::readAppearanceFrameGroup(const schema::FrameGroup& group, const std::vector<std::shared_ptr<SpriteSheet>>& sheets,
    std::vector<uint32_t>& ids)
{
    const schema::SpriteInfo& info = group.sprite_info();
    // The counts are kept in a byte each, as the dat file has them.
    for (const uint32_t count : {info.pattern_width(), info.pattern_height(), info.pattern_depth(), info.layers()}) {
        // Without this test a count of 256 would be stored as 0 and the group would seem to have
        // no frames.
        if (count > std::numeric_limits<uint8_t>::max())
            throw stdext::exception("corrupt frame group (id: {}, category: {}): a pattern or layer count of {}", m_id,
                static_cast<int>(m_category), count);
    }
    m_numPatternX = static_cast<uint8_t>(info.pattern_width());
    m_numPatternY = static_cast<uint8_t>(info.pattern_height());
    m_numPatternZ = static_cast<uint8_t>(info.pattern_depth());
    m_layers = static_cast<uint8_t>(info.layers());
    // The catalog states this outright, so the type does not stay undecided (-1). With several
    // groups, the last one read decides.
    m_opaque.store(info.is_opaque() ? 1 : 0, std::memory_order_relaxed);

    const schema::SpriteAnimation& animation = info.animation();
    const int phases = std::max(1, animation.sprite_phase_size());
    // A group without animation still counts as one phase. This throws once the sum over the
    // type's groups passes 255.
    addAnimationPhases(phases);

    // The first id alone picks the sheet that sizes the group. With no ids, a first id of 0 or no
    // matching sheet, m_size keeps the value it had.
    if (info.sprite_id_size() > 0 && info.sprite_id(0) != 0) {
        const auto sheet = std::ranges::find_if(sheets, [id = info.sprite_id(0)](const std::shared_ptr<SpriteSheet>& candidate) {
            // The range is tested before the cast, so an id too large for an int never reaches the
            // sheet as a negative number.
            return id <= static_cast<uint32_t>(std::numeric_limits<int>::max()) && candidate->holds(static_cast<int>(id));
        });
        if (sheet != sheets.end()) {
            // At least one cell: a sheet sprite smaller than the drawn sprite
            // size still covers one.
            const Size sprite = (*sheet)->getSpriteSize();
            const int spriteSize = g_gameConfig.getSpriteSize();
            // In whole cells: with a sprite size of 32, a 64x32 sheet sprite gives 2x1, and a
            // 16x16 one divides to 0 and is raised to 1x1.
            m_size = {std::max(1, sprite.width / spriteSize), std::max(1, sprite.height / spriteSize)};
        }
    }

    // A single phase has nothing to advance to, so such a type gets no animator from this group.
    if (animation.sprite_phase_size() >= 2) {
        std::unique_ptr<PhaseAnimator> animator = makeAnimator(animation);
        switch (group.fixed_frame_group()) {
        case schema::FIXED_FRAME_GROUP_OUTFIT_MOVING: editAnimators().moving.set(std::move(animator)); break;
        case schema::FIXED_FRAME_GROUP_OUTFIT_IDLE:
        // Objects have no moving group here, so their animation shares the idle slot with that of
        // a standing outfit.
        case schema::FIXED_FRAME_GROUP_OBJECT_INITIAL: editAnimators().idle.set(std::move(animator)); break;
        }
    }

    // One id per layer, pattern and phase: 1 layer, 2 z, 3 y, 4 x and 8 phases need 192.
    const uint64_t count = uint64_t{m_layers} * m_numPatternZ * m_numPatternY * m_numPatternX * static_cast<uint64_t>(phases);
    // `ids` already holds the earlier groups, so the limit covers the whole type and not just this
    // group.
    if (ids.size() + count > kMaxSprites)
        throw stdext::exception("a thing type has more than 4096 sprites");
    // Must precede the copy, which would otherwise run past the end of the message's list. Surplus
    // ids are accepted and left out.
    if (static_cast<uint64_t>(info.sprite_id_size()) < count)
        throw stdext::exception("corrupt frame group (id: {}, category: {}): {} sprite ids for {} frames", m_id, static_cast<int>(m_category),
            info.sprite_id_size(), count);
    ids.insert(ids.end(), info.sprite_id().begin(), info.sprite_id().begin() + static_cast<std::ptrdiff_t>(count));
}

// Only adds to the type: bits are set and never cleared, and a field missing from the message
// keeps its value. Numbers are narrowed to the width of their field.
void ThingType::unserializeAppearanceFlags(const schema::AppearanceFlags& flags)
{
    // A ThingFlag is a bit position, so the 1 is widened to 64 bits before the shift to reach
    // positions past 31.
    const auto setIf = [this](bool present, ThingFlag flag) {
        if (present)
            m_flags |= uint64_t{1} << flag;
    };

    if (flags.has_bank()) {
        m_groundSpeed = static_cast<uint16_t>(flags.bank().waypoints());
        setIf(true, ThingFlagGround);
    }
    setIf(flags.clip(), ThingFlagGroundBorder);
    // For bottom and top the presence of the field decides, not its value, unlike the plain flags
    // around them.
    setIf(flags.has_bottom(), ThingFlagOnBottom);
    setIf(flags.has_top(), ThingFlagOnTop);
    setIf(flags.container(), ThingFlagContainer);
    setIf(flags.cumulative(), ThingFlagStackable);
    setIf(flags.multiuse(), ThingFlagMultiUse);
    setIf(flags.forceuse(), ThingFlagForceUse);
    setIf(flags.usable(), ThingFlagUsable);
    if (flags.has_write()) {
        setIf(true, ThingFlagWritable);
        m_maxTextLength = static_cast<uint16_t>(flags.write().max_text_length());
    }
    // Shares m_maxTextLength with the writable case above; when both are present, the write-once
    // length wins because it is read last.
    if (flags.has_write_once()) {
        setIf(true, ThingFlagWritableOnce);
        m_maxTextLength = static_cast<uint16_t>(flags.write_once().max_text_length_once());
    }
    setIf(flags.liquidpool(), ThingFlagSplash);
    setIf(flags.unpass(), ThingFlagNotWalkable);
    setIf(flags.unmove(), ThingFlagNotMoveable);
    setIf(flags.unsight(), ThingFlagBlockProjectile);
    setIf(flags.avoid(), ThingFlagNotPathable);
    setIf(flags.take(), ThingFlagPickupable);
    setIf(flags.liquidcontainer(), ThingFlagFluidContainer);
    setIf(flags.hang(), ThingFlagHangable);
    if (flags.has_hook()) {
        const schema::AppearanceFlagHook& hook = flags.hook();
        // The value picks the bit, not the field it came in: a `south` field that holds the east
        // type sets the east bit. Absent fields are skipped so that an enum's default is not taken
        // for a direction.
        for (const auto& [present, direction] : {std::pair(hook.has_south(), hook.south()), std::pair(hook.has_east(), hook.east())}) {
            if (!present)
                continue;
            setIf(direction == schema::HOOK_TYPE_SOUTH, ThingFlagHookSouth);
            setIf(direction == schema::HOOK_TYPE_EAST, ThingFlagHookEast);
        }
    }
    if (flags.has_light()) {
        setIf(true, ThingFlagLight);
        m_light.intensity = appearanceLowByte(flags.light().brightness());
        m_light.color = appearanceLowByte(flags.light().color());
    }
    setIf(flags.rotate(), ThingFlagRotateable);
    setIf(flags.dont_hide(), ThingFlagDontHide);
    setIf(flags.translucent(), ThingFlagTranslucent);
    if (flags.has_shift()) {
        // Cast to signed, so an offset may be negative. It is stored unscaled; getDisplacement
        // applies the sprite scale.
        m_displacement = {static_cast<int32_t>(flags.shift().x()), static_cast<int32_t>(flags.shift().y())};
        setIf(true, ThingFlagDisplacement);
    }
    if (flags.has_height()) {
        m_elevation = appearanceLowByte(flags.height().elevation());
        setIf(true, ThingFlagElevation);
    }
    setIf(flags.lying_object(), ThingFlagLyingCorpse);
    setIf(flags.animate_always(), ThingFlagAnimateAlways);
    if (flags.has_automap()) {
        m_minimapColor = appearanceLowByte(flags.automap().color());
        setIf(true, ThingFlagMinimapColor);
    }
    if (flags.has_lenshelp()) {
        m_lensHelp = appearanceLowByte(flags.lenshelp().id());
        setIf(true, ThingFlagLensHelp);
    }
    setIf(flags.fullbank(), ThingFlagFullGround);
    setIf(flags.ignore_look(), ThingFlagIgnoreLook);
    if (flags.has_clothes()) {
        m_clothSlot = appearanceLowByte(flags.clothes().slot());
        setIf(true, ThingFlagCloth);
    }
    if (flags.has_market()) {
        const schema::AppearanceFlagMarket& market = flags.market();
        setIf(true, ThingFlagMarketable);
        // Market data lives out of line, so the details are asked for only when a market entry is
        // present.
        Details& details = editDetails();
        MarketData& marketData = details.marketData;
        marketData.category = appearanceLowByte(static_cast<uint32_t>(market.category()));
        marketData.tradeAs = static_cast<uint16_t>(market.trade_as_object_id());
        marketData.showAs = static_cast<uint16_t>(market.show_as_object_id());
        marketData.requiredLevel = static_cast<uint16_t>(market.minimum_level());
        for (const int profession : market.restrict_to_profession()) {
            // Profession n sets bit n - 1, so 1 gives 0x1 and 3 gives 0x4. Zero and negative
            // values name no bit and would make the shift invalid.
            if (profession > 0)
                marketData.restrictVocation |= static_cast<uint16_t>(1u << (profession - 1));
        }
        // Without sprite file assets the market name is always the type's own. With them the
        // message's name is used, but only to fill an empty one, so a name set earlier stays.
        if (!g_gameVersion.getFeature(Zmb::GameSpriteFileAssets))
            marketData.name = details.name;
        else if (marketData.name.empty() && !market.name().empty())
            marketData.name = market.name();
    }
    setIf(flags.wrap(), ThingFlagWrapable);
    setIf(flags.unwrap(), ThingFlagUnwrapable);
    setIf(flags.topeffect(), ThingFlagTopEffect);
    // Has no property bit: a type without the field keeps its earlier action, 0 at first.
    if (flags.has_default_action())
        m_defaultAction = appearanceLowByte(static_cast<uint32_t>(flags.default_action().action()));
    for (const schema::AppearanceFlagNPC& npc : flags.npcsaledata()) {
        // Entries are appended in message order, so laying a second message over the type adds to
        // the list instead of replacing it.
        editDetails().npcSaleData.push_back({npc.name(), npc.location(), npc.sale_price(), npc.buy_price(), npc.currency_object_type_id(),
            npc.currency_quest_flag_display_name()});
    }
    setIf(flags.npcsaledata_size() > 0, ThingFlagNpcSaleData);
    // Tested first so that a type without the field makes no details for it; its getter then reads
    // 0 from the shared empty ones.
    if (flags.has_cyclopediaitem())
        editDetails().cyclopediaType = static_cast<int32_t>(flags.cyclopediaitem().cyclopedia_type());
    setIf(flags.ammo(), ThingFlagAmmo);
    setIf(flags.show_off_socket(), ThingFlagPodium);
    if (flags.has_upgradeclassification())
        editDetails().classification = static_cast<uint16_t>(flags.upgradeclassification().upgrade_classification());
    setIf(flags.wearout(), ThingFlagWearOut);
    setIf(flags.clockexpire(), ThingFlagClockExpire);
    setIf(flags.expire(), ThingFlagExpire);
    setIf(flags.expirestop(), ThingFlagExpireStop);
    if (flags.has_skillwheel_gem()) {
        Details& details = editDetails();
        details.skillWheelGemQualityId = static_cast<int32_t>(flags.skillwheel_gem().gem_quality_id());
        details.skillWheelGemVocationId = static_cast<int32_t>(flags.skillwheel_gem().vocation_id());
        setIf(true, ThingFlagSkillWheelGem);
    }
    setIf(flags.dual_wielding(), ThingFlagDualWield);
    // No bit marks this one, so an id of 0 cannot be told from an absent field.
    if (flags.has_proficiency())
        editDetails().proficiencyId = static_cast<int32_t>(flags.proficiency().proficiency_id());
}
