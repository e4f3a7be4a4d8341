#pragma once

#include "declarations.h"
#include "floormarks.h"

#include <client/map/minimap/minimapblock.h>
#include <client/things/attachableobject.h>
#include <client/things/declarations.h>
#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/timer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LightView;
class ThingType;

// One square of the map: the things the server describes for it in stack
// order (grounds, borders, bottom and top things, creatures, then common
// items newest first), the magic effects playing on it, and the creatures
// whose step is drawn over it. A thing's index in the stack is its stack
// position, by which the protocol addresses it; a thing that leaves the
// tile gets 255.
//
// The flag word summarises the stack so that the frequent questions are one
// bit test. Additions OR their bits in; removals and walk changes recount.
// Effects add only their light and displacement bits, which stay until the
// next recount.
//
// Creatures are held as things (isCreature()); what only a creature can
// answer the tile asks through creatureCalls().
//
// Threads: changed on the logic thread, and drawn there into the map pool.
// While the logic thread waits, a large map view's collection slices call
// the collection interface below, each over its own tiles. Beside the map
// pool's recording, the light pool's task draws the creatures' lights
// (drawCreatures with DrawLights), which writes nothing and reads nothing
// the drawing writes.
class Tile : public AttachableObject
{
public:
    Tile(const Position& position);
    ~Tile() override;

    LuaObjectPtr ownerAsLuaObject() override { return shared_from_this(); }
    bool isTile() const override { return true; }

    // A negative stack position or 255 places the thing by its priority (-2
    // after every thing of the same priority); any other one at that index,
    // held to the stack's size. Effects go to their own list. Null is
    // ignored.
    void addThing(const ThingPtr& thing, int stackPos);
    // True when the thing (a stack thing or an effect) was on the tile.
    bool removeThing(ThingPtr thing);
    // Empties the stack, the dying creatures and the effects; the walking
    // creatures, texts, timer, fill and attached effects stay.
    void clean();

    // Null outside the stack.
    ThingPtr getThing(int stackPos) const;
    const ThingList& getThings() const { return m_things; }
    int getThingCount() const { return static_cast<int>(m_things.size()); }
    bool isEmpty() const { return m_things.empty(); }
    // -1 when the thing is not in the stack.
    int getThingStackPos(const ThingPtr& thing) const;
    std::vector<ItemPtr> getItems() const;
    // The creatures of the stack, lowest first; walking ones are not in it.
    ThingList getCreatures() const;
    // The creatures of the stack, highest first, appended to `out`.
    void appendCreaturesTopDown(ThingList& out) const;
    // The bottom thing when it is a ground.
    ItemPtr getGround() const;
    // The things a look, a use, a move or a multi-use means; null on an
    // empty stack.
    // The top of the common pile, else the last thing.
    ThingPtr getTopThing() const;
    ThingPtr getTopLookThing() const;
    ThingPtr getTopUseThing() const;
    ThingPtr getTopMoveThing() const;
    ThingPtr getTopMultiUseThing() const;
    // The creature walking over the tile, else the highest creature of the
    // stack other than the local player; with checkAround, a creature of a
    // neighbour tile still stepping off or onto this one; else the local
    // player.
    ThingPtr getTopCreature(bool checkAround = false) const;
    // The same under a pixel point relative to the tile's top-left corner:
    // the creature drawn there, the tiles below and right of it first.
    ThingPtr getTopCreatureEx(const Point& point) const;
    ThingPtr getTopLookThingEx(const Point& point) const;
    ThingPtr getTopMultiUseThingEx(const Point& point) const;
    // The id of the first creature that blocks the way, the local player
    // aside; 0 when none does.
    uint32_t getCollisionCreatureId() const;
    // Whether the local player could shoot here: within the distance when
    // it is above 0, along a clear line of sight.
    bool canShoot(int distance) const;

    void addWalkingCreature(const ThingPtr& creature);
    void removeWalkingCreature(const ThingPtr& creature);
    void applyThingFlags(const ThingPtr& thing);
    void recomputeFlags();

    const Position& getPosition() const { return m_position; }
    bool isFullGround() const { return hasFlag(FullGround); }
    bool isPathable() const { return !hasFlag(NotPathable); }
    bool isLookPossible() const { return !hasFlag(BlockProjectile); }
    bool hasCreatures() const { return hasFlag(HasCreature); }
    bool hasElevation(int elevation = 1) const { return m_elevatedCount >= elevation; }
    bool hasFloorChange() const;
    bool isWalkable(bool ignoreCreatures = false) const;
    bool isClickable() const;

    // The map view's draw mask: things and lights are drawn, and the bits
    // of its creature information. A mask of exactly DrawLights is the
    // light pass, in which things add their light to the light view and
    // draw nothing.
    // How long a creature that died here is still drawn.
    static constexpr int64_t kDeathAnimationMillis = 700;
    enum DrawMask : uint32_t {
        DrawThings = 1u << 0,
        DrawLights = 1u << 1,
        DrawCreatureInformation = 7u << 2,
    };

    // The drawing into the draw pool the calling thread records
    // (tiledraw.cpp). A thing is raised up-left by the elevation of what
    // lies under it, and drawn in the draw order of its kind: plain floor
    // sprites and their borders get lists of their own.
    //
    // The map view's layered floor drawing runs drawGround (layered) over
    // a floor's tiles, then drawCommonItems (layered) with
    // drawLootHighlight, then drawCreatures and drawTop (both forced); its
    // batched drawing calls draw for each tile. The light pass calls
    // drawCreatures with DrawLights.
    void drawThing(const ThingPtr& thing, const Point& dest, uint32_t drawMask, uint8_t& elevation, LightView* lightView);
    // The grounds and borders (and walls, unless layered or drawn with the
    // items); layered, only the plain floor sprites. Starts the tile's draw
    // elevation at 0.
    void drawGround(const Point& dest, LightView* lightView, bool layered);
    // What drawGround left of the bottom of the stack, then the pile of
    // common items from its bottom up.
    void drawCommonItems(const Point& dest, uint32_t drawMask, LightView* lightView, bool layered);
    // The standing creatures raised by `elevation`, those walking over the
    // tile, the local player once, and the creatures that died here within
    // the last 700 ms. Not forced, only while the tile draws its own top.
    void drawCreatures(const Point& dest, uint32_t drawMask, bool forced, uint8_t elevation, LightView* lightView);
    // The live effects, the on-top things and the on-top attached effects.
    void drawTop(const Point& dest, uint32_t drawMask, LightView* lightView, bool forced);
    // The live effects and on-top things, raised from 0 by their own
    // elevation.
    void drawTopSimple(const Point& dest, uint32_t drawMask, bool forced);
    // The animated sprite of the loot mark, while the scripts want it.
    void drawLootHighlight(const Point& dest, uint8_t elevation, LightView* lightView);
    // The whole tile, with no light view. Without the signed displacements
    // (feature 116) and the walls drawn with the items (feature 143) the
    // walls and other things that block the way are drawn over the
    // creatures stepping diagonally across the tile.
    void draw(const Point& dest, uint32_t drawMask);
    // The light pass: the lights of the stack's things, raised by the
    // elevation under them, of the creatures, the live effects and the
    // attached effects. Writes nothing of the tile (the other passes set its
    // draw elevation), so that it may run beside the map pool's drawing.
    void drawLights(const Point& dest, LightView* lightView);
    // Where the last draw drew the tile: a corpse tile draws this tile's
    // creatures and top there.
    const Point& getLastDrawDest() const { return m_lastDrawDest; }

    // What the map view asks while it collects the tiles it draws
    // (tilecovering.cpp). Collections of a large view run in parallel
    // slices, each over its own tiles: these write only the tile's own
    // caches, own-top mark and neighbour list.
    // Something to draw: things, walking or dying creatures, effects or
    // attached effects.
    bool isDrawable() const;
    // Whether a tile of a floor between this one and the first visible floor
    // hides this one, seen diagonally up: a full ground or an opaque thing
    // there, or a large ground beside it. Cached per first floor; a thing
    // whose textures are still loading answers false without caching.
    bool isCovered(int8_t firstFloor);
    // Whether the floors above hide the tile entirely, so that the view may
    // skip it; never for a tile with a creature, a walking creature or a
    // light. resetCache forgets what both covering tests have cached.
    bool isCompletelyCovered(uint8_t firstFloor, bool resetCache);
    // The view collected this tile: it draws its own creatures and top
    // layer again, unless a corpse collected later takes them over. A large
    // lying corpse here reaches over the tiles up-left of it: they become
    // its neighbour list, whose creatures and top layer it draws after the
    // corpse, and are appended to clearedTops. The caller clears their
    // drawsOwnTop (setDrawsOwnTop(false)) once every slice of its collection
    // has joined, since another slice may be collecting them meanwhile.
    void onCollectedByMapView(std::vector<TilePtr>& clearedTops);
    void setDrawsOwnTop(bool draws) { m_drawsOwnTop = draws; }
    bool drawsOwnTop() const { return m_drawsOwnTop; }
    // Empty unless a lying corpse here reaches over its neighbours.
    const std::vector<TilePtr>& getNeighbourTiles() const;
    // Whether the tile is drawn by a view whose camera stands at `camera`
    // with the view range of its walk direction in `viewMargins` (left,
    // top, right and bottom, one byte each from the lowest). A tile past
    // the range keeps only the mask bits it still has a use for (its
    // light, its creatures' information); false when none is left.
    bool isDrawableAt(uint32_t& drawMask, const Position& camera, uint32_t viewMargins) const;

    // A full ground or a thing whose image has no transparent pixel.
    bool isFullyOpaque() const;
    // A 2 x 2 ground, or a border of one.
    bool hasLargeGround() const;
    // Whether the bottom of the stack hides the floors above from a camera
    // here: a ground, or an on-bottom thing that blocks projectiles (any
    // on-bottom thing with anyOnBottom). Things that do not hide are passed over.
    bool hidesUpperFloors(bool anyOnBottom) const;
    // 100 without a ground.
    uint16_t getGroundSpeed() const;
    // The automap colour of the highest thing that has one, creatures and
    // common items aside; 255 for none.
    uint8_t getMinimapColorByte() const;
    // What the minimap remembers of the tile: its colour, its ground speed
    // / 10 (rounded up, at most 255), seen, and whether it is pathable and
    // walkable (creatures aside).
    MinimapTile getMinimapTile() const;

    enum Flag : uint32_t {
        FullGround = 1u << 0,
        NotWalkable = 1u << 1,
        NotPathable = 1u << 2,
        NotSingleDimension = 1u << 3,
        BlockProjectile = 1u << 4,
        HasDisplacement = 1u << 5,
        HasLight = 1u << 9,
        HeightAbove1 = 1u << 10,
        WidthAbove1 = 1u << 11,
        HeightAbove2 = 1u << 12,
        WidthAbove2 = 1u << 13,
        LargeItem = 1u << 14,
        HookEast = 1u << 15,
        HookSouth = 1u << 16,
        HasCreature = 1u << 17,
        HasCommonItem = 1u << 18,
        HasOnTop = 1u << 19,
        HasOnBottom = 1u << 20,
        SingleGroundBorder = 1u << 21,
        LargeGroundBorder = 1u << 22,
        AboveElevation = 1u << 23,
        IgnoreLook = 1u << 24,
        LyingCorpse = 1u << 25,
    };
    uint32_t getFlags() const { return m_flags; }
    bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    uint8_t getElevatedCount() const { return m_elevatedCount; }
    uint8_t getDrawElevation() const { return m_drawElevation; }
    void setDrawElevation(uint8_t elevation) { m_drawElevation = elevation; }
    int getFirstCreatureIndex() const { return m_firstCreatureIndex; }
    int getLastCreatureIndex() const { return m_lastCreatureIndex; }
    const ThingList& getWalkingCreatures() const { return m_walkingCreatures; }
    const ThingList& getDyingCreatures() const { return m_dyingCreatures; }
    // Empty until the first effect.
    const std::vector<EffectPtr>& getEffects() const;
    // Effects that have played their time leave the list.
    void removeExpiredEffects();
    // The selection tint: the highlighted thing is yellow while the tile is
    // selected. Type 1 keeps the thing the stack changes chose, type 2
    // chooses again among every drawable thing.
    enum SelectType : uint8_t { NoSelection = 0, SelectLook = 1, SelectAny = 2 };
    void select(uint8_t selectType);
    void unselect();
    bool isSelected() const { return m_selectType != NoSelection; }
    // Mode 1 with the look filters, mode 2 among all drawable things.
    void updateSelectedThing(uint8_t mode = SelectLook);
    const ThingPtr& getSelectedThing() const { return m_selectedThing; }

    // The tile text and the countdown timer the map widget shows over the
    // tile; their text objects are made on first use and kept. A tile that
    // makes one joins the main map view's text-tile list a server beat later
    // (tiletextlist.h), and a clean takes it off again.
    void setText(const std::string& text, const Color& color);
    std::string getText() const;
    // At most 300000 ms; a longer time is refused with a warning.
    void setTimer(int time, const Color& color);
    // The milliseconds left, never below 0.
    int getTimer() const;
    const StaticTextPtr& getTileText() const { return m_tileText; }
    const StaticTextPtr& getTimerText() const { return m_timerText; }
    int64_t getTimerEnd() const { return m_timerEnd; }

    // The fill colour replaces the tile's drawing; transparent switches it
    // off.
    void setFill(const Color& color) { m_fillColor = color; }
    const Color& getFillColor() const { return m_fillColor; }
    bool hasFill() const { return m_fillColor != Color::transparent; }

    // An item of the stack carries the server's loot mark.
    bool hasLootHighlight() const { return m_hasLootHighlight; }
    bool isLootAnimationRestartDue() const { return m_lootAnimationRestart; }
    void setLootAnimationRestartDue(bool due) { m_lootAnimationRestart = due; }
    void updateLootHighlight();
    // An item of the stack shows a loot-highlight attached effect.
    bool hasLootHighlightEffect() const;

private:
    // The text-tile list hears of the tile a server beat from now.
    void scheduleTextListing(bool listed);
    void drawFill(const Point& dest) const;
    // The creatures walking over the tile; those stepping diagonally
    // across it apart from the others.
    void drawWalkingCreatures(const Point& dest, uint32_t drawMask, LightView* lightView, bool acrossDiagonally) const;
    // The two orderings of draw.
    void drawInOneGo(const Point& dest, uint32_t drawMask);
    void drawByPasses(const Point& dest, uint32_t drawMask);
    int lootHighlightPhase(const ThingType& type);
    void pruneDyingCreatures();
    // A thing of the stack whose type is still building its textures.
    bool hasLoadingThing() const;
    bool isCompletelyCoveredFrom(uint8_t firstFloor);
    size_t placementIndex(const ThingPtr& thing, int stackPos) const;
    void addEffect(const EffectPtr& effect);
    // False when an older effect on the tile plays too recently for it.
    bool admitEffect(Effect& effect) const;
    void shiftCreatureIndices(size_t insertedAt, bool isCreature);
    void writeStackPositions();
    void recountDrawElevation();
    void resetSelectionColor();
    void dieIfDead(const ThingPtr& thing);
    ThingPtr chooseSelectedThing(uint8_t mode) const;
    void callThingCallback(const char* field, const ThingPtr& thing);

    ThingList m_walkingCreatures;
    ThingList m_dyingCreatures;
    ThingList m_things;
    std::unique_ptr<std::vector<EffectPtr>> m_effects;
    std::unique_ptr<std::vector<TilePtr>> m_neighbourTiles;
    StaticTextPtr m_timerText;
    StaticTextPtr m_tileText;
    ThingPtr m_selectedThing;
    int64_t m_timerEnd = 0;
    Color m_fillColor = Color::transparent;
    FloorMarks m_completelyCoveredCache;
    FloorMarks m_coveredCache;
    uint32_t m_flags = 0;
    Position m_position;
    Point m_lastDrawDest;
    Timer m_lootAnimationStart;
    uint8_t m_drawElevation = 0;
    uint8_t m_elevatedCount = 0;
    int16_t m_firstCreatureIndex = -1;
    int16_t m_lastCreatureIndex = -1;
    uint8_t m_selectType = 0;
    bool m_drawsOwnTop = true;
    bool m_hasLootHighlight = false;
    bool m_lootAnimationRestart = false;
};
