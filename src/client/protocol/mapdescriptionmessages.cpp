/*
 * Turns the server's map descriptions into cleaned and refilled tiles. The parsers work out a
 * window, the floors and their diagonal shift, and leave the reading to setFloorDescription() and
 * setTileDescription(). The latter returns how many tiles after it are empty; the former spends
 * that count on cleaning and hands back the rest, so floors must be visited in the server's order
 * with the count passed along. Full descriptions move the map's centre before their tiles are
 * read, slices and floor changes afterwards.
 */
#include "mapdescriptionmessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "protocolgame.h"
#include "thingreader.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/maptexts.h>
#include <client/things/localplayer.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/events/eventdispatcher.h>
#include <framework/net/inputmessage.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

namespace {

constexpr uint16_t kFirstTileEndMarker = 0xFF00;
// A tile holds at most this many stack positions on the wire.
constexpr int kMaxStackPositions = 256;

struct Window
{
    int left;
    int top;
    int width;
    int height;
};

// The map's text prunes for the tiles cleaned while it lives go as one
// event when it goes, rather than one event a tile. Let go of before the
// callbacks, so that a text a script adds from them stays.
class HeldTileCleans
{
public:
    HeldTileCleans() { g_map.getTexts().holdTileCleans(); }
    // Runs during a throw as well, so a message that fails midway does not leave the cleans held.
    ~HeldTileCleans() { g_map.getTexts().releaseTileCleans(); }
    // A copy would release a second time for a single hold.
    HeldTileCleans(const HeldTileCleans&) = delete;
    HeldTileCleans& operator=(const HeldTileCleans&) = delete;
};

// Summed as ints: a range of 255 each way is a window of 511.
Window awareWindow()
{
    // The 1 is the centre's own column or row: 8 to the left and 9 to the right make 18 columns.
    const AwareRange& range = g_map.getAwareRange();
    return {range.left, range.top, range.left + range.right + 1, range.top + range.bottom + 1};
}

Position movingCentre(InputMessage& message)
{
    // The position precedes the tiles in the message, so this must be called before any tile is
    // read.
    if (g_game.getFeature(Zmb::GameMapMovePosition))
        return ThingReader::getPosition(message);
    return g_map.getCentralPosition();
}

void raiseTeleport(ProtocolGame& protocol, const Position& newPosition, const Position& previousPosition)
{
    GameCallbacks::raise("onTeleport", protocol.getLocalPlayer(), newPosition, previousPosition);
}

Position localPlayerPosition(ProtocolGame& protocol)
{
    const LocalPlayerPtr& player = protocol.getLocalPlayer();
    return player ? player->getPosition() : Position();
}

// Before the tiles: the player stands at the centre of the first
// description, and the map frames the window around it.
void centreOn(ProtocolGame& protocol, const Position& centre)
{
    // Later descriptions move only the map's centre, not the player. The flag is still unset here
    // during the first one, because announceDescription() sets it after the tiles.
    if (!protocol.isMapKnown()) {
        if (const LocalPlayerPtr& player = protocol.getLocalPlayer())
            player->setPosition(centre);
    }
    g_map.setCentralPosition(centre);
}

// After the tiles.
void announceDescription(ProtocolGame& protocol, const Position& centre, const Position& previous)
{
    if (!protocol.isMapKnown()) {
        g_dispatcher.addEvent([] { GameCallbacks::raise("onMapKnown"); });
        // Set only once the tiles are read: if the first description throws, the next one still
        // places the player.
        protocol.setMapKnown();
    }
    // This event is posted to the dispatcher, while the teleport callback below is raised
    // directly.
    g_dispatcher.addEvent([] { GameCallbacks::raise("onMapDescription"); });
    raiseTeleport(protocol, centre, previous);
}

void describeSlice(ProtocolGame& protocol, InputMessage& message, int dx, int dy)
{
    // The centre before the step, whichever source it comes from; adding dx and dy gives the new
    // one.
    Position centre = movingCentre(message);
    centre.x += dx;
    centre.y += dy;
    const AwareRange& range = g_map.getAwareRange();
    const Window window = awareWindow();
    // Left column and top row, as a step west or north needs them; a step east or south moves one
    // of the two to the far edge below.
    int x = centre.x - window.left;
    int y = centre.y - window.top;
    int width = window.width;
    int height = window.height;
    // One column at full height. Going east from x 100 with a right range of 9, the centre becomes
    // 101 and the column read is 110.
    if (dx != 0) {
        width = 1;
        if (dx > 0)
            x = centre.x + range.right;
    } else {
        height = 1;
        if (dy > 0)
            y = centre.y + range.bottom;
    }
    MapDescriptionMessages::setMapDescription(protocol, message, x, y, centre.z, width, height);
    g_map.setCentralPosition(centre);
}

}

namespace MapDescriptionMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x4B, parseFloorDescription);
    table.set(0x64, parseMapDescription);
    table.set(0x65, parseMapMoveNorth);
    table.set(0x66, parseMapMoveEast);
    table.set(0x67, parseMapMoveSouth);
    table.set(0x68, parseMapMoveWest);
    table.set(0xBE, parseFloorChangeUp);
    table.set(0xBF, parseFloorChangeDown);
}

void parseMapDescription(ProtocolGame& protocol, InputMessage& message)
{
    const Position centre = ThingReader::getPosition(message);
    // Taken before centreOn(), which may move the player and would lose the old position.
    const Position previous = localPlayerPosition(protocol);
    centreOn(protocol, centre);
    const Window window = awareWindow();
    setMapDescription(protocol, message, centre.x - window.left, centre.y - window.top, centre.z, window.width, window.height);
    announceDescription(protocol, centre, previous);
}

void parseFloorDescription(ProtocolGame& protocol, InputMessage& message)
{
    const Position centre = ThingReader::getPosition(message);
    const uint8_t floor = message.getU8();
    // Other floors only fill in tiles: they neither move the centre nor announce anything.
    const bool centreFloor = floor == centre.z;
    const Position previous = localPlayerPosition(protocol);
    if (centreFloor)
        centreOn(protocol, centre);
    const Window window = awareWindow();
    // Floor 5 seen from centre floor 7 gives 2, so its tiles lie two further along both x and y.
    const int offset = centre.z - floor;
    {
        // The inner scope lets the held cleans go before the announcement raises its callbacks.
        const HeldTileCleans held;
        // What the last skip count reaches past the floor is not described.
        setFloorDescription(protocol, message, centre.x - window.left, centre.y - window.top, floor, window.width, window.height, offset, 0);
    }
    if (centreFloor)
        announceDescription(protocol, centre, previous);
}

void parseMapMoveNorth(ProtocolGame& protocol, InputMessage& message)
{
    describeSlice(protocol, message, 0, -1);
}

void parseMapMoveEast(ProtocolGame& protocol, InputMessage& message)
{
    describeSlice(protocol, message, 1, 0);
}

void parseMapMoveSouth(ProtocolGame& protocol, InputMessage& message)
{
    describeSlice(protocol, message, 0, 1);
}

void parseMapMoveWest(ProtocolGame& protocol, InputMessage& message)
{
    describeSlice(protocol, message, -1, 0);
}

void parseFloorChangeUp(ProtocolGame& protocol, InputMessage& message)
{
    const Position previous = movingCentre(message);
    // Checked before the subtraction: floor -1 would turn into 255 in the cast to uint8_t further
    // down.
    if (previous.z == 0)
        throw stdext::exception("ProtocolGame::parseFloorChangeUp: no floor above the top floor");
    const int z = previous.z - 1;
    const int seaFloor = g_gameConfig.getSeaFloor();
    const int range = g_gameConfig.getAwareUndergroundFloorRange();
    const Window window = awareWindow();
    const int x = previous.x - window.left;
    const int y = previous.y - window.top;
    {
        const HeldTileCleans held;
        if (z == seaFloor) {
            // Up to the surface: the floors above the ones seen from below.
            int skip = 0;
            // With sea floor 7 and range 2, the view from floor 8 already held 6 and 7, so 5 down
            // to 0 are read. The shift counts from the old floor, 8, because x and y come from the
            // old centre: floor 5 gets 3.
            for (int floor = seaFloor - range; floor >= 0; --floor)
                skip = setFloorDescription(protocol, message, x, y, floor, window.width, window.height, seaFloor + 1 - floor, skip);
        } else if (z > seaFloor) {
            // One new floor comes into view. From 10 up to 9 with range 2 that is floor 7, shifted
            // by 10 - 7 = 3. Above the sea floor nothing is read, since a surface view already
            // spans all floors up to 0.
            setFloorDescription(protocol, message, x, y, z - range, window.width, window.height, range + 1, 0);
        }
    }
    // Going up moves the centre one tile along the diagonal, matching the shift between floors:
    // (100, 100, 8) becomes (101, 101, 7).
    const Position centre(previous.x + 1, previous.y + 1, static_cast<uint8_t>(z));
    g_map.setCentralPosition(centre);
    raiseTeleport(protocol, centre, previous);
}

void parseFloorChangeDown(ProtocolGame& protocol, InputMessage& message)
{
    const Position previous = movingCentre(message);
    const int maxZ = g_gameConfig.getMaxZ();
    if (previous.z >= maxZ)
        throw stdext::exception("ProtocolGame::parseFloorChangeDown: no floor below the bottom floor");
    const int z = previous.z + 1;
    const int seaFloor = g_gameConfig.getSeaFloor();
    const int range = g_gameConfig.getAwareUndergroundFloorRange();
    const Window window = awareWindow();
    const int x = previous.x - window.left;
    const int y = previous.y - window.top;
    {
        const HeldTileCleans held;
        if (z == seaFloor + 1) {
            // Below the surface: the centre's floor and those under it.
            int skip = 0;
            // With sea floor 7 and range 2, going from 7 to 8 reads 8, 9 and 10 with shifts -1, -2
            // and -3, again measured from the old floor. The loop stops early at the bottom floor.
            for (int step = 0; step <= range && z + step <= maxZ; ++step)
                skip = setFloorDescription(protocol, message, x, y, z + step, window.width, window.height, -(step + 1), skip);
        } else if (z > seaFloor + 1 && z + range <= maxZ) {
            // From 8 down to 9 with range 2, only floor 11 is new, shifted by 8 - 11 = -3. Where z
            // + range passes the bottom floor there is no new floor, and nothing is read.
            setFloorDescription(protocol, message, x, y, z + range, window.width, window.height, -(range + 1), 0);
        }
    }
    // The reverse of going up: one tile back along the diagonal.
    const Position centre(previous.x - 1, previous.y - 1, static_cast<uint8_t>(z));
    g_map.setCentralPosition(centre);
    raiseTeleport(protocol, centre, previous);
}

void setMapDescription(ProtocolGame& protocol, InputMessage& message, int x, int y, int z, int width, int height)
{
    const HeldTileCleans held;
    const int seaFloor = g_gameConfig.getSeaFloor();
    // On the surface, floors run from the sea floor up to 0, whatever z is. Underground they run
    // downwards around z: with range 2 and a bottom floor of 15, z 9 reads 7 to 11 and z 15 reads
    // 13 to 15.
    int first = seaFloor;
    int last = 0;
    int step = -1;
    if (z > seaFloor) {
        const int range = g_gameConfig.getAwareUndergroundFloorRange();
        first = std::max(z - range, 0);
        last = std::min(z + range, static_cast<int>(g_gameConfig.getMaxZ()));
        step = 1;
    }
    int skip = 0;
    // Testing for one step past the last floor serves both directions. The floor is an int because
    // the upward run ends at -1.
    for (int floor = first; floor != last + step; floor += step)
        skip = setFloorDescription(protocol, message, x, y, floor, width, height, z - floor, skip);
}

int setFloorDescription(ProtocolGame& protocol, InputMessage& message, int x, int y, int z, int width, int height, int offset, int skip)
{
    for (int nx = 0; nx < width; ++nx) {
        for (int ny = 0; ny < height; ++ny) {
            const Position position(x + nx + offset, y + ny + offset, static_cast<uint8_t>(z));
            // A count of 0 means the next tile is in the message. After a marker of 0xFF02 the
            // next two tiles are cleaned without reading, and the third is read.
            if (skip == 0) {
                skip = setTileDescription(protocol, message, position);
            } else {
                // Skipped tiles are cleaned too, or things from an earlier description would
                // remain on them.
                g_map.cleanTile(position);
                --skip;
            }
        }
    }
    return skip;
}

int setTileDescription(ProtocolGame& protocol, InputMessage& message, const Position& position)
{
    // The description replaces the tile's contents, so the old things go before the new ones are
    // added.
    g_map.cleanTile(position);
    const bool environmentEffect = g_game.getFeature(Zmb::GameEnvironmentEffect);
    const int maxThings = g_gameConfig.getMaxThings();
    for (int stackPos = 0; stackPos < kMaxStackPositions; ++stackPos) {
        // Only peeked at: unless it is an end marker or the effect word, it belongs to the thing
        // that getThing() reads next.
        const uint16_t word = message.peekU16();
        if (word >= kFirstTileEndMarker) {
            // Done once the tile's things are all in place, before the marker is consumed.
            g_map.updateLootHighlightAt(position);
            message.getU16();
            return word & 0xFF;
        }
        // The effect word is dropped but uses up stack position 0, so the first thing goes in at
        // 1. The marker test comes first, so a tile may also close without an effect word.
        if (environmentEffect && stackPos == 0) {
            message.getU16();
            continue;
        }
        // Only logged: the thing must still be read, because the next word starts after it.
        if (stackPos > maxThings)
            g_logger.error("ProtocolGame::setTileDescription: too many things, pos={}, stackpos={}", position.toString(), stackPos);
        g_map.addThing(ThingReader::getThing(protocol, message), position, stackPos);
    }
    // Reached when all 256 positions pass without a marker; 0 makes the caller read the next tile
    // from the message.
    g_map.updateLootHighlightAt(position);
    return 0;
}

}
