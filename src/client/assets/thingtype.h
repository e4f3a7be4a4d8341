#pragma once

#include "const.h"
#include "declarations.h"
#include "light.h"
#include "marketdata.h"
#include "npcdata.h"
#include "phaseanimator.h"
#include "phasetexture.h"
#include "thingattr.h"

#include <framework/core/point.h>
#include <framework/core/size.h>
#include <framework/core/spinlock.h>
#include <framework/lua/luaobject.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Color;
class DatCursor;
class DatValueReader;
class DrawPool;
class FileStream;
class LightView;
class LoadArena;
class SpriteSheet;
class ThingTypeBlock;
struct DatFormat;

namespace zembra::protobuf::appearances {
class Appearance;
class AppearanceFlags;
class FrameGroup;
}

// The definition of one visible kind of game thing: an item, a creature look,
// an effect or a missile. It holds the sprite layout (size in cells, layers,
// x/y/z patterns, animation phases with their animators, the sprite ids in
// frame order), a 64-bit word of property bits (ThingFlag) with the values
// some of them carry, and the market and NPC data of items.
//
// A dat load makes tens of thousands of types at once, so a type is kept
// small: what few types have (market and NPC data, names, a custom image,
// the catalog's numbers) is held out of line, made when first set, and a
// load places it, the animators and the sprite ids in its arena.
//
// Types are made by the loaders (the dat reader, the appearances loader) and
// by scripts (ThingType.create), owned by g_things and shared with every
// thing drawn from them. The types of a load (dat file or catalog) belong
// to its ThingTypeBlock, whose ownership their shared pointers share: such a
// type has no link of its own to its owners (LuaObject's shared_from_this is
// empty, its use count 0), and keeps itself alive through share(). Loaders
// fill a type on the logic thread before it is published; afterwards only
// the markup overrides change a few fields in place, while no frame is
// recorded.
//
// Textures: a type builds one texture per animation phase on first use, on
// the drawing thread or on a thread-pool task (one build at a time, admitted
// by an atomic flag). Each phase's slot hands a complete PhaseTexture over
// under the type's lock, so a reader sees no texture or one with all its
// frames; the textures are dropped on the main thread, which owns them.
class ThingType : public LuaObject
{
public:
    // The most sprite ids one type may hold.
    static constexpr size_t kMaxSprites = 4096;

    ThingType();
    ~ThingType() override;

    // The property bit of an attribute code; 0 for a code without one.
    static uint64_t attrToFlag(uint8_t attr);

    // Reads the dat record of a type of that id and category; throws
    // stdext::exception on corrupt or truncated data. A load passes its
    // block's arena, which then holds the sprite ids, the animation records
    // and the details (the type must belong to that block, which keeps the
    // arena alive); without one the type owns them.
    void unserialize(uint16_t clientId, ThingCategory category, FileStream& stream, const DatFormat& format, LoadArena* arena = nullptr);
    // The same from a reader of the stream, which a load keeps for all its
    // records.
    void unserialize(
        uint16_t clientId, ThingCategory category, DatValueReader& reader, const DatFormat& format, LoadArena* arena = nullptr);
    // Reads the records of the category's ids [firstId, endId) into new
    // types of the block, appending each to the table; throws as unserialize.
    // A load reads tens of thousands of records in one go.
    static void readDatRecords(ThingTypeBlock& block, ThingCategory category, size_t firstId, size_t endId, DatValueReader& reader,
        const DatFormat& format, ThingTypeTable& table);
    // Builds the type from an appearance of the catalog; `sheets` size the
    // frames of sheet sprites. Throws stdext::exception on corrupt frame
    // groups.
    void unserializeAppearance(uint16_t clientId, ThingCategory category, const zembra::protobuf::appearances::Appearance& appearance,
        const std::vector<std::shared_ptr<SpriteSheet>>& sheets);
    // Lays the appearance flags present in the message over the type.
    void unserializeAppearanceFlags(const zembra::protobuf::appearances::AppearanceFlags& flags);

    bool isNull() const { return m_null; }
    uint16_t getId() const { return m_id; }
    ThingCategory getCategory() const { return m_category; }

    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width; }
    int getHeight() const { return m_size.height; }
    // In drawn pixels: the stored displacement times the sprite scale.
    Point getDisplacement() const;
    int getDisplacementX() const { return getDisplacement().x; }
    int getDisplacementY() const { return getDisplacement().y; }
    int getRealSize() const { return m_realSize; }
    int getLayers() const { return m_layers; }
    int getNumPatternX() const { return m_numPatternX; }
    int getNumPatternY() const { return m_numPatternY; }
    int getNumPatternZ() const { return m_numPatternZ; }
    // The moving animator's phase count when there is one, else the phases
    // of all frame groups.
    int getAnimationPhases() const;
    // The phases of all frame groups, which the textures follow.
    int getTotalAnimationPhases() const { return m_animationPhases; }
    // Made on first use from the record read with the type; any thread may
    // ask.
    PhaseAnimator* getIdleAnimator() const { return m_animators ? m_animators->idle.get() : nullptr; }
    PhaseAnimator* getMovingAnimator() const { return m_animators ? m_animators->moving.get() : nullptr; }

    uint16_t getGroundSpeed() const { return m_groundSpeed; }
    int getMaxTextLength() const { return m_maxTextLength; }
    const Light& getLight() const { return m_light; }
    int getMinimapColor() const { return m_minimapColor; }
    int getLensHelp() const { return m_lensHelp; }
    int getElevation() const { return m_elevation; }
    int getClothSlot() const { return m_clothSlot; }
    uint16_t getClassification() const { return details().classification; }
    void setClassification(uint16_t classification) { editDetails().classification = classification; }
    uint8_t getDefaultAction() const { return m_defaultAction; }
    const MarketData& getMarketData() const { return details().marketData; }
    const std::vector<NPCData>& getNpcSaleData() const { return details().npcSaleData; }
    uint32_t getMeanPrice() const;
    std::span<const uint32_t> getSprites() const { return {m_spriteIds, m_spriteCount}; }
    const std::string& getName() const { return details().name; }
    const std::string& getDescription() const { return details().description; }
    uint32_t getSkillWheelGemQualityId() const { return static_cast<uint32_t>(details().skillWheelGemQualityId); }
    uint32_t getSkillWheelGemVocationId() const { return static_cast<uint32_t>(details().skillWheelGemVocationId); }
    uint32_t getCyclopediaType() const { return static_cast<uint32_t>(details().cyclopediaType); }
    uint32_t getProficiencyId() const { return static_cast<uint32_t>(details().proficiencyId); }
    float getOpacity() const { return m_opacity; }
    const std::string& getCustomImage() const { return details().customImage; }
    // -1 undecided, 0 with transparent pixels, 1 fully opaque.
    int getOpaque() const { return m_opaque.load(std::memory_order_relaxed); }
    bool isOpaque() const { return getOpaque() == 1; }

    uint64_t getFlags() const { return m_flags; }
    bool hasFlag(ThingFlag flag) const { return (m_flags >> flag) & 1; }
    bool hasAttribute(uint8_t attr) const { return (m_flags & attrToFlag(attr)) != 0; }

    bool isGround() const { return hasFlag(ThingFlagGround); }
    bool isGroundBorder() const { return hasFlag(ThingFlagGroundBorder); }
    bool isOnBottom() const { return hasFlag(ThingFlagOnBottom); }
    bool isOnTop() const { return hasFlag(ThingFlagOnTop); }
    bool isContainer() const { return hasFlag(ThingFlagContainer); }
    bool isStackable() const { return hasFlag(ThingFlagStackable); }
    bool isForceUse() const { return hasFlag(ThingFlagForceUse); }
    bool isMultiUse() const { return hasFlag(ThingFlagMultiUse); }
    bool isWritable() const { return hasFlag(ThingFlagWritable); }
    bool isChargeable() const { return hasFlag(ThingFlagChargeable); }
    bool isWritableOnce() const { return hasFlag(ThingFlagWritableOnce); }
    bool isFluidContainer() const { return hasFlag(ThingFlagFluidContainer); }
    bool isSplash() const { return hasFlag(ThingFlagSplash); }
    bool isNotWalkable() const { return hasFlag(ThingFlagNotWalkable); }
    bool isNotMoveable() const { return hasFlag(ThingFlagNotMoveable); }
    bool blockProjectile() const { return hasFlag(ThingFlagBlockProjectile); }
    bool isNotPathable() const { return hasFlag(ThingFlagNotPathable); }
    bool isPickupable() const { return hasFlag(ThingFlagPickupable); }
    bool isHangable() const { return hasFlag(ThingFlagHangable); }
    bool isHookSouth() const { return hasFlag(ThingFlagHookSouth); }
    bool isHookEast() const { return hasFlag(ThingFlagHookEast); }
    bool isRotateable() const { return hasFlag(ThingFlagRotateable); }
    bool hasLight() const { return hasFlag(ThingFlagLight); }
    bool isDontHide() const { return hasFlag(ThingFlagDontHide); }
    bool isTranslucent() const { return hasFlag(ThingFlagTranslucent); }
    bool hasDisplacement() const { return hasFlag(ThingFlagDisplacement); }
    bool hasElevation() const { return hasFlag(ThingFlagElevation); }
    bool isLyingCorpse() const { return hasFlag(ThingFlagLyingCorpse); }
    bool isAnimateAlways() const { return hasFlag(ThingFlagAnimateAlways); }
    bool hasMiniMapColor() const { return hasFlag(ThingFlagMinimapColor); }
    bool hasLensHelp() const { return hasFlag(ThingFlagLensHelp); }
    bool isFullGround() const { return hasFlag(ThingFlagFullGround); }
    bool isIgnoreLook() const { return hasFlag(ThingFlagIgnoreLook); }
    bool isCloth() const { return hasFlag(ThingFlagCloth); }
    bool isMarketable() const { return hasFlag(ThingFlagMarketable); }
    bool isUsable() const { return hasFlag(ThingFlagUsable); }
    bool isWrapable() const { return hasFlag(ThingFlagWrapable); }
    bool isUnwrapable() const { return hasFlag(ThingFlagUnwrapable); }
    bool hasWearOut() const { return hasFlag(ThingFlagWearOut); }
    bool hasClockExpire() const { return hasFlag(ThingFlagClockExpire); }
    bool hasExpire() const { return hasFlag(ThingFlagExpire); }
    bool hasExpireStop() const { return hasFlag(ThingFlagExpireStop); }
    bool isPodium() const { return hasFlag(ThingFlagPodium); }
    bool isTopEffect() const { return hasFlag(ThingFlagTopEffect); }
    bool isAmmo() const { return hasFlag(ThingFlagAmmo); }
    bool hasFloorChange() const { return hasFlag(ThingFlagFloorChange); }
    bool isDualWield() const { return hasFlag(ThingFlagDualWield); }
    bool hasSkillWheelGem() const { return hasFlag(ThingFlagSkillWheelGem); }
    bool isQuiver() const;

    // True clears the not-pathable bit, false sets it.
    void setPathable(bool pathable);
    void setFlag(ThingFlag flag, bool on);
    void setOpacity(float opacity) { m_opacity = opacity; }
    void setCustomImage(std::string image) { editDetails().customImage = std::move(image); }

    // The phase's texture with its frames: built now, or by a queued task
    // that the caller does not wait for; the shared empty one while there is
    // none. Marks the type used now.
    PhaseTexturePtr getTexture(int animationPhase);
    // Builds the phase's texture unless it has one; false when a sprite was
    // not there to build it with (busy, or missing from its sheet).
    bool loadTexture(int animationPhase);
    // A queued task is building the textures: whether the type is opaque is
    // not known yet.
    bool isLoadingTextures() const { return m_loading.load(std::memory_order_acquire); }
    // Records the frame into the calling thread's current draw pool so that
    // its bottom-right cell lands on dest; adds its light to the light view
    // (when given) even when the sprite is not drawn.
    void draw(const Point& dest, int layer, int xPattern, int yPattern, int zPattern, int animationPhase, const Color& color,
        bool drawSprite = true, LightView* lightView = nullptr);
    // The frame's extent from its first visible column or row to the cell's
    // far edge; 0 without a texture.
    int getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase);
    // The height of phase 0's first frame less its vertical visible offset,
    // as one byte; computed on first use (0 for the null type) and kept.
    // Recording tasks may ask at once: the cache is atomic.
    int getVisibleHeight();

    // For the texture clean-up: whether phase 0 has its texture, when one
    // was last asked for, and dropping them all (main thread).
    bool hasTexture() const;
    int64_t getLastUse() const { return m_lastUse.load(std::memory_order_relaxed); }
    void releaseTextures();

    // A shared pointer to the type, for work that must keep it alive: one
    // sharing its block's ownership, or its own owners'.
    ThingTypePtr share();

private:
    friend class ThingTypeBlock;

    // A type of the block's load, of that id and category; a load makes
    // tens of thousands at once.
    ThingType(ThingTypeBlock& block, uint16_t clientId, ThingCategory category)
        : m_category(category), m_null(false), m_id(clientId), m_block(&block)
    {}

    // The data few types have. A load places it in its arena (`inArena`);
    // otherwise it is on the heap.
    struct Details
    {
        MarketData marketData;
        std::vector<NPCData> npcSaleData;
        std::string name;
        std::string description;
        std::string customImage;
        // The sprite ids of a type made without a load's arena.
        std::vector<uint32_t> ownSprites;
        int32_t cyclopediaType = 0;
        int32_t proficiencyId = 0;
        int32_t skillWheelGemQualityId = 0;
        int32_t skillWheelGemVocationId = 0;
        uint16_t classification = 0;
        bool inArena = false;
    };
    // One group's animator: given whole, or made from its record when first
    // asked for. A load has thousands of animated types that are never drawn.
    class LazyAnimator
    {
    public:
        LazyAnimator() = default;
        LazyAnimator(const LazyAnimator&) = delete;
        LazyAnimator& operator=(const LazyAnimator&) = delete;
        ~LazyAnimator() { delete m_animator.load(std::memory_order_relaxed); }

        PhaseAnimator* get() const
        {
            if (PhaseAnimator* animator = m_animator.load(std::memory_order_acquire))
                return animator;
            return m_record.phaseCount > 0 ? make() : nullptr;
        }
        // The phase count without making the animator; 0 without one.
        int getPhaseCount() const;
        // For the filling thread, before the type is shared.
        void set(std::unique_ptr<PhaseAnimator> animator);
        // By value: a record comes back from its read in registers.
        void set(PhaseAnimator::Record record);

    private:
        PhaseAnimator* make() const;

        mutable std::atomic<PhaseAnimator*> m_animator{nullptr};
        PhaseAnimator::Record m_record;
    };
    // The animators of an animated type; most types have none.
    struct Animators
    {
        LazyAnimator idle;
        LazyAnimator moving;
        bool inArena = false;
    };

    // The type's details, or the shared empty ones while it has none.
    const Details& details() const;
    // The type's details, made on first use: in the arena when given (the
    // load's thread), else on the heap. Only the thread that fills or
    // overrides the type calls it.
    Details& editDetails(LoadArena* arena = nullptr);
    // The type's animators, made on first use like editDetails.
    Animators& editAnimators(LoadArena* arena = nullptr);

    // unserialize for a new type of that id and category, without textures
    // or phases, placing its parts in the arena when given.
    void readDatRecord(DatCursor& in, const DatFormat& format, LoadArena* arena);
    // The attribute list of a dat record: each code's bit, then its payload.
    void readAttributes(DatCursor& in, const DatFormat& format, LoadArena* arena);
    void readAttributePayload(uint8_t attr, DatCursor& in, const DatFormat& format, LoadArena* arena);
    // What few records have is read apart from the records' loop, through
    // the reader, so that the loop keeps its values in registers.
    void readMarketData(DatValueReader& reader, LoadArena* arena);
    [[noreturn]] void throwCorruptAttributes(int count, uint8_t attr) const;
    // The frame groups of a dat record with their sprite ids.
    void readFrameGroups(DatCursor& in, const DatFormat& format, LoadArena* arena);
    // One group's layout and animation record, up to its sprite ids; gives
    // the number of ids that follow.
    uint64_t readGroupLayout(uint8_t groupType, DatCursor& in, const DatFormat& format, LoadArena* arena);
    // A group's animation record.
    void readAnimation(uint8_t groupType, uint8_t phases, DatValueReader& reader, LoadArena* arena);
    // The frame groups of a creature record that lists more than one.
    void readFrameGroupsApart(uint8_t groupCount, DatValueReader& reader, const DatFormat& format, LoadArena* arena);
    // Room for the type's `count` sprite ids, in the arena when given; any
    // ids held before are let go.
    uint32_t* storeSprites(size_t count, LoadArena* arena);
    void setSprites(std::span<const uint32_t> ids);
    void addAnimationPhases(int phases)
    {
        // The phase total sizes the texture slots; it must not wrap.
        const int total = m_animationPhases + phases;
        if (total > std::numeric_limits<uint8_t>::max())
            throwTooManyPhases();
        m_animationPhases = static_cast<uint8_t>(total);
    }
    [[noreturn]] void throwTooManyPhases() const;
    // One frame group of an appearance; its ids are appended to `ids`.
    void readAppearanceFrameGroup(const zembra::protobuf::appearances::FrameGroup& group,
        const std::vector<std::shared_ptr<SpriteSheet>>& sheets, std::vector<uint32_t>& ids);
    // What a type has once it is drawn with more than one phase or misses a
    // sprite: most types of a load never are, or never do.
    struct TextureExtras
    {
        // The texture slots of the phases past the first.
        std::vector<PhaseTexturePtr> laterSlots;
        // The phases whose missing sheet sprite was logged already; for the
        // build alone.
        std::vector<bool> missingSpriteLogged;
    };

    // Empties the texture slots.
    void resetTextureSlots();
    // Under m_texturesLock: the type's texture extras, made on first use.
    TextureExtras& textureExtras();
    // Under m_texturesLock: the slot of a phase in range; null for a slot
    // past the first that was not made yet.
    const PhaseTexturePtr* slotOf(size_t phase) const;
    PhaseTexturePtr textureSlot(size_t phase) const;
    // getTexture for a phase in range of a type that is not null.
    PhaseTexturePtr phaseTexture(size_t phase);
    // The build of a phase without a texture, now or by a queued task.
    PhaseTexturePtr buildTexture(int animationPhase);
    // A plain draw of the frame of a built phase into the pool, under the
    // slots' lock; where it went, or none when the phase is not built or
    // has no such frame.
    std::optional<Rect> addBuiltFrame(DrawPool& pool, size_t phase, size_t frame, const Point& dest, const Color& color);
    // The draw with the type's opacity or under the pool's shader, through
    // the shader's frame buffer when it asks for one.
    void drawWithState(DrawPool& pool, const TexturePtr& texture, const Rect& src, const Rect& screenRect, const Color& color);
    void storeTexture(size_t phase, PhaseTexturePtr texture);
    // Queues one task that builds every phase; it holds the type.
    void buildTexturesLater();
    // Composes one phase's image and frames; none when a sprite is missing.
    bool composePhase(int phase, PhaseTexture& texture, bool& transparent);
    void logMissingSheetSprite(uint32_t spriteId, int layer, int xPattern, int yPattern, int zPattern, int phase);

    // What every draw reads comes first, so that a draw touches as few
    // cache lines of its type as it can: most draws find it out of the
    // caches, which the draws between two of one type have filled. The
    // fields that start at 0 come together after those that do not: a load
    // makes tens of thousands of types, each with as few stores as its
    // fields allow.
    ThingCategory m_category = ThingInvalidCategory;
    bool m_null = true;
    uint8_t m_animationPhases = 0;
    uint8_t m_numPatternX = 0;
    uint8_t m_numPatternY = 0;
    uint8_t m_numPatternZ = 0;
    uint8_t m_layers = 0;
    // Decided by the first texture build, which may run on a pool task.
    std::atomic<int8_t> m_opaque{-1};
    mutable SpinLock m_texturesLock;
    std::atomic<bool> m_loading{false};
    std::atomic<uint8_t> m_visibleHeight{0};
    uint8_t m_realSize = 0;
    float m_opacity = 1.0f;
    // When a texture was last asked for or stored; a type has no use of its
    // textures before it has one.
    std::atomic<int64_t> m_lastUse{0};
    // The texture slot of phase 0, where most draws find theirs without one
    // more read from memory; the later phases' slots are in the extras.
    PhaseTexturePtr m_firstTexture;
    Size m_size;
    Point m_displacement;
    uint64_t m_flags = 0;

    // The sprite ids in frame order: in the arena of the load that made the
    // type, else in the details' own list.
    const uint32_t* m_spriteIds = nullptr;
    Animators* m_animators = nullptr;
    // Set once, before or while the type is filled; readers on other
    // threads (texture builds) see it whole.
    std::atomic<Details*> m_details{nullptr};
    // Made and read under m_texturesLock; kept until the type goes.
    std::unique_ptr<TextureExtras> m_textureExtras;
    uint16_t m_id = 0;
    uint16_t m_groundSpeed = 0;
    uint16_t m_maxTextLength = 0;
    // At most kMaxSprites.
    uint16_t m_spriteCount = 0;
    uint8_t m_minimapColor = 0;
    uint8_t m_clothSlot = 0;
    uint8_t m_lensHelp = 0;
    uint8_t m_elevation = 0;
    uint8_t m_defaultAction = 0;
    Light m_light;
    // The owner of a type of a load; null for one made on its own.
    ThingTypeBlock* m_block = nullptr;
};
