// The step machinery of a creature: the step update that reschedules
// itself about once per pixel, the walk offset, the walking tile the
// creature is drawn from, the feet, the static walking of creatures shown in
// widgets, the jump, and appearing and disappearing on the map.

#include "creature.h"

#include "sessionstate.h"
#include "thingssession.h"
#include "thingsworld.h"

#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/version/gameversion.h>
#include <framework/core/clock.h>
#include <framework/events/event.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// In milliseconds: the longest period of the static walking cycle.
constexpr uint16_t kMaxWalkUpdateInterval = 16;
// The four limits, in milliseconds, bound how long a phase of the feet lasts when the step
// duration is 0; a step with a duration takes its phase from its progress instead.
constexpr int kFootDelayMin = 20;
constexpr int kFootDelayMinWithRecords = 30;
constexpr int kFootDelayMaxFewPhases = 205;
constexpr int kFootDelayMax = 80;
// Just below 1, so a finished step stays in its last phase: with 8 walking phases 0.999 * 8 cuts
// to 7 and gives phase 8, where 1.0 would give 9.
constexpr float kLastProgress = 0.999f;

int walkSpriteSize()
{
    // At least 1, because callers divide by it.
    return std::max<int>(g_gameConfig.getSpriteSize(), 1);
}

bool isDiagonalStep(Zmb::Direction direction)
{
    // Relies on the diagonals lying side by side in the enum, from NorthEast to NorthWest.
    return direction >= Zmb::NorthEast && direction <= Zmb::NorthWest;
}

int floorDivide(int value, int divisor)
{
    // Rounds down, where plain division rounds toward zero: -1 by 32 gives -1 here, not 0. The
    // divisor must be positive.
    return value >= 0 ? value / divisor : (value - divisor + 1) / divisor;
}

void cancelEvent(ScheduledEventPtr& event)
{
    if (event) {
        event->cancel();
        event = nullptr;
    }
}

}

// Starts a step that is drawn from the old square toward the new one. The direction has to be set
// before nextWalkUpdate, since the offset and the walking tile are worked out from it.
void Creature::walk(const Position& oldPosition, const Position& newPosition)
{
    if (oldPosition == newPosition)
        return;
    m_lastStepDirection = getDirectionFromPos(oldPosition, newPosition);
    m_lastStepFromPosition = oldPosition;
    m_lastStepToPosition = newPosition;
    setDirection(m_lastStepDirection);

    m_walking = true;
    m_walkTimer.restart();
    // updateWalk only ever raises this count, so a value left by an interrupted step would start
    // the new one part of the way along.
    m_walkedPixels = 0;
    m_walkTurnDirection = Zmb::InvalidDirection;
    // Left pending, the end of the previous step would put the feet in the standing phase in the
    // middle of this one.
    cancelEvent(m_walkFinishAnimEvent);
    nextWalkUpdate();
}

void Creature::stopWalk()
{
    if (m_walking)
        terminateWalk();
}

void Creature::nextWalkUpdate()
{
    // Keeps a single chain of updates when a new step starts before the last one has ended.
    cancelEvent(m_walkUpdateEvent);
    updateWalk(false);
    // updateWalk may have ended the step through terminateWalk; scheduling again would then
    // restart the chain.
    if (!m_walking)
        return;
    // A step at speed 0 never ends by itself; it still updates once a
    // millisecond at most.
    const int delay = std::max<int>(m_walkPixelDuration, 1);
    m_walkUpdateEvent = g_dispatcher.scheduleEventEx(
        "ScheduledEvent",
        [self = self()] {
            // The event is already running, so its handle is dropped before nextWalkUpdate would
            // cancel it.
            self->m_walkUpdateEvent = nullptr;
            self->nextWalkUpdate();
        },
        delay);
}

// Derives the progress of the step from the time elapsed, then brings feet, offset and tile up to
// date. The tile comes last because it is chosen from the new offset. When the full square is
// covered, a pre-walk only schedules the standing phase and stays walking, while a normal step
// ends.
void Creature::updateWalk(bool isPreWalking)
{
    const int size = walkSpriteSize();
    const uint16_t duration = getStepDuration(false, Zmb::InvalidDirection);
    if (duration > 0) {
        const float elapsed = static_cast<float>(m_walkTimer.ticksElapsed());
        // With 32 pixels and a duration of 500 ms, 250 ms elapsed give 16 pixels; a late update is
        // held at 32.
        const int pixels = std::clamp(static_cast<int>(elapsed * static_cast<float>(size) / static_cast<float>(duration)), 0, size);
        // The larger value wins, so a duration that grows during the step cannot pull the creature
        // back.
        m_walkedPixels = static_cast<uint8_t>(std::max<int>(m_walkedPixels, pixels));
    }

    const Point previousOffset = m_walkOffset;
    updateWalkAnimation(duration);
    updateWalkOffset(m_walkedPixels);
    updateWalkingTile();

    if (m_cameraFollowing && m_walkOffset != previousOffset)
        thingsWorld().requestViewsRepaint();

    if (m_walkedPixels < size)
        return;
    if (isPreWalking)
        scheduleWalkFinishAnimation();
    else
        terminateWalk();
}

void Creature::updateWalkingTile()
{
    // The map is asked only when the chosen square is not the walking
    // tile's: most updates of a step keep the tile they had.
    ThingsWorld& world = thingsWorld();
    const int size = walkSpriteSize();
    // In the first half of these two diagonals the tile is fixed by direction: the destination for
    // NorthWest, the square being left for SouthEast. Without displacement, the rule further down
    // would move a SouthEast step to its new square after one pixel. If the map has no tile there,
    // that rule decides after all.
    if (m_walkedPixels < size / 2 && (m_direction == Zmb::NorthWest || m_direction == Zmb::SouthEast)) {
        if (m_direction == Zmb::NorthWest && m_walkingTile)
            return;
        const Position square = m_direction == Zmb::NorthWest ? m_position : Position(m_position.x - 1, m_position.y - 1, m_position.z);
        if (m_walkingTile && square == m_walkingTilePosition)
            return;
        if (AttachableObjectPtr found = world.getTile(square)) {
            setWalkingTile(std::move(found), square);
            return;
        }
    }

    // The square of the 3 x 3 around the position whose pixel box holds the
    // creature's bottom-right point.
    const Point displacement = g_gameVersion.getFeature(Zmb::GameSignedDisplacement) ? Point() : walkDisplacement();
    // Example for a step East with size 32 and no displacement: at 0 pixels the offset is -32,
    // (-32 + 64 - 1) / 32 is 0 and the column is -1, the square being left. One pixel later 32 /
    // 32 gives column 0, the destination.
    const int column = floorDivide(m_walkOffset.x + 2 * size - displacement.x - 1, size) - 1;
    const int row = floorDivide(m_walkOffset.y + 2 * size - displacement.y - 1, size) - 1;
    const Position square(m_position.x + column, m_position.y + row, m_position.z);
    if (m_walkingTile && square == m_walkingTilePosition)
        return;
    // Positions come from the server: a square past the map's edge has no
    // tile, and none is made there.
    const bool inside = std::abs(column) <= 1 && std::abs(row) <= 1 && square.isValid();
    setWalkingTile(inside ? world.getOrCreateTile(square) : nullptr, square);
}

// Moves the creature from one tile's walking list to another's, removing before adding so that it
// is not drawn from both. A null tile just takes it off the current one.
void Creature::setWalkingTile(AttachableObjectPtr tile, const Position& square)
{
    if (tile == m_walkingTile)
        return;
    ThingsWorld& world = thingsWorld();
    const CreaturePtr creature = self();
    if (m_walkingTile)
        world.removeWalkingCreature(m_walkingTile, creature);
    if (tile) {
        world.addWalkingCreature(tile, creature);
        if (m_cameraFollowing)
            world.notifyTileUpdate(tile, creature);
    }
    m_walkingTile = std::move(tile);
    // Kept in step with the tile, because updateWalkingTile compares this position to decide
    // whether it can skip the map.
    m_walkingTilePosition = m_walkingTile ? square : Position();
}

// The offset is measured from the destination and shrinks to zero: 8 of 32 pixels into a step
// East, x is -24. Two switches are used so that a diagonal sets both axes.
void Creature::updateWalkOffset(uint8_t walkedPixels)
{
    const int size = walkSpriteSize();
    const int pixels = walkedPixels;
    m_walkOffset = Point();
    switch (m_direction) {
    case Zmb::North:
    case Zmb::NorthEast:
    case Zmb::NorthWest: m_walkOffset.y = size - pixels; break;
    case Zmb::South:
    case Zmb::SouthEast:
    case Zmb::SouthWest: m_walkOffset.y = pixels - size; break;
    default: break;
    }
    switch (m_direction) {
    case Zmb::East:
    case Zmb::NorthEast:
    case Zmb::SouthEast: m_walkOffset.x = pixels - size; break;
    case Zmb::West:
    case Zmb::SouthWest:
    case Zmb::NorthWest: m_walkOffset.x = size - pixels; break;
    default: break;
    }
}

// A turn during a step is held back until terminateWalk, because changing m_direction now would
// swing the offset to another side. A later turn replaces an earlier one.
void Creature::turnTo(Zmb::Direction direction)
{
    if (m_walking)
        m_walkTurnDirection = direction;
    else
        setDirection(direction);
}

// Puts the creature at rest on its own square: the held turn is applied, the walking tile is
// released and the offset cleared. The animation phase is left for the delayed event to reset.
void Creature::terminateWalk()
{
    cancelEvent(m_walkUpdateEvent);
    if (m_walkTurnDirection != Zmb::InvalidDirection) {
        setDirection(m_walkTurnDirection);
        m_walkTurnDirection = Zmb::InvalidDirection;
    }
    if (m_walkingTile) {
        thingsWorld().removeWalkingCreature(m_walkingTile, self());
        m_walkingTile = nullptr;
        m_walkingTilePosition = Position();
    }
    m_walkedPixels = 0;
    m_walkOffset = Point();
    m_walking = false;
    scheduleWalkFinishAnimation();
}

void Creature::scheduleWalkFinishAnimation()
{
    // The feet keep their last phase for one server beat, so a creature that
    // walks on without pause never shows the standing phase.
    cancelEvent(m_walkFinishAnimEvent);
    m_walkFinishAnimEvent = g_dispatcher.scheduleEvent(
        [self = self()] {
            self->m_walkAnimationPhase = 0;
            self->m_walkFinishAnimEvent = nullptr;
        },
        g_sessionState.getServerBeat());
}

Point Creature::walkDisplacement() const
{
    // getDisplacementX and getDisplacementY with one type lookup.
    const ThingCategory category = m_outfit.getCategory();
    if (category == ThingCategoryEffect || category == ThingCategoryItem)
        return getDisplacement();
    // A mounted creature is placed by its mount's displacement, not by that of its own type.
    const ThingType* type = m_outfit.getMount() > 0 ? getMountType() : getThingType();
    return type ? type->getDisplacement() : Point();
}

void Creature::updateWalkAnimation()
{
    // For the static walking cycle, which has no duration at hand; updateWalk passes the one it
    // has already worked out.
    updateWalkAnimation(getStepDuration(false, Zmb::InvalidDirection));
}

// Phase 0 is standing, and walking phases count from 1. With a step duration the phase follows the
// progress of the step; without one it advances on m_footTimer.
void Creature::updateWalkAnimation(uint16_t duration)
{
    if (m_outfit.getCategory() != ThingCategoryCreature)
        return;
    const ThingType* type = m_outfit.getMount() > 0 ? getMountType() : getThingType();
    if (!type)
        return;

    const int phases = type->getMovingAnimator() ? type->getMovingAnimator()->getPhaseCount() : type->getAnimationPhases();
    const bool records = g_gameVersion.getFeature(Zmb::GameAnimationRecords);
    // Without the animation records the first phase stands and the others
    // walk.
    const int walking = !records && phases > 2 ? phases - 1 : phases;
    if (walking <= 0)
        return;
    int minDelay = kFootDelayMin;
    const int maxDelay = walking <= 2 ? kFootDelayMaxFewPhases : kFootDelayMax;
    int divisor = walking;
    if (records && walking > 2) {
        minDelay = kFootDelayMinWithRecords;
        // Walking is at least 3 here, so the divisor is at least 2. With 9 phases it is 6, and an
        // interval of 300 ms gives 50 ms a phase.
        divisor = walking * 2 / 3;
    }

    if (duration > 0) {
        const float progress = static_cast<float>(m_walkTimer.ticksElapsed()) / static_cast<float>(duration);
        // With 8 walking phases, a step half done gives 0.5 * 8 + 1, phase 5.
        if (progress >= 0)
            m_walkAnimationPhase = static_cast<uint8_t>(static_cast<int>(std::min(progress, kLastProgress) * walking) + 1);
        return;
    }

    // Speed 0 (a creature in a widget): the feet step on their own clock.
    const int interval = m_staticWalkingInterval > 0 ? m_staticWalkingInterval
        : isDiagonalStep(m_lastStepDirection)        ? m_diagonalStepDuration
                                                     : m_stepDuration;
    const int footDelay = std::clamp(interval / divisor, minDelay, maxDelay);
    if (m_footTimer.ticksElapsed() >= footDelay) {
        // Wraps to 1 and not to 0, so the standing phase is not shown between two rounds.
        m_walkAnimationPhase = m_walkAnimationPhase >= walking ? 1 : m_walkAnimationPhase + 1;
        m_footTimer.restart();
    }
}

int Creature::getCurrentAnimationPhase(bool mount)
{
    if (!m_animate)
        return 0;
    ThingType* type = mount ? getMountType() : getThingType();
    if (!type)
        return 0;

    if (PhaseAnimator* idle = type->getIdleAnimator()) {
        // The walking phases follow the idle ones.
        if (m_walkAnimationPhase == 0)
            return idle->getPhase();
        // With 4 idle phases, numbered 0 to 3, walking phase 1 becomes phase 4.
        return m_walkAnimationPhase - 1 + idle->getPhaseCount();
    }
    if (type->hasFlag(ThingFlagAnimateAlways)) {
        const int phases = type->getAnimationPhases();
        if (PhaseAnimator* moving = type->getMovingAnimator())
            return moving->getPhase() + std::max(0, phases - moving->getPhaseCount());
        if (phases <= 0)
            return 0;
        // One round takes about a second: 8 phases last 125 ms each. The minimum of 1 keeps the
        // divisor from being zero when there are very many phases.
        const int64_t ticks = std::max<int64_t>(1, std::lround(1000.0 / phases));
        return static_cast<int>((g_clock.millis() % (phases * ticks)) / ticks);
    }
    return m_disableWalkAnimationCount > 0 ? 0 : m_walkAnimationPhase;
}

void Creature::setStaticWalking(uint16_t interval)
{
    // Nothing changes for a creature that cannot be drawn, not even for an interval of 0.
    if (!canDraw())
        return;
    // The cycle shares its handle with the updates of a real step, so starting or stopping it also
    // ends those.
    cancelEvent(m_walkUpdateEvent);
    m_staticWalkingInterval = interval;
    if (interval == 0) {
        m_walkAnimationPhase = 0;
        return;
    }
    // With 32 pixels, an interval of 320 gives 10 ms and one of 800 gives 25, cut to 16. An
    // interval shorter than the sprite size would divide to 0 and is raised to 1.
    const int period = std::max(1, std::min(interval / walkSpriteSize(), static_cast<int>(kMaxWalkUpdateInterval)));
    m_walkUpdateEvent = g_dispatcher.cycleEventEx(
        "CycleEvent",
        [self = self()] {
            // The cycle's own reference is the last one: nobody shows the
            // creature any more, and cancelling lets it go.
            if (self.use_count() == 1) {
                cancelEvent(self->m_walkUpdateEvent);
                return;
            }
            self->updateWalkAnimation();
        },
        period);
}

void Creature::jump(int height, int duration)
{
    // A jump of no height or no time would divide by zero in the parabola.
    if (height == 0 || duration <= 0)
        return;
    // A jump still in the air is left to finish; the new one is dropped.
    if (m_jumpDuration > 0 && static_cast<float>(m_jumpTimer.ticksElapsed()) < m_jumpDuration)
        return;
    m_jumpTimer.restart();
    m_jumpHeight = static_cast<float>(height);
    m_jumpDuration = static_cast<float>(duration);
    updateJump();
}

void Creature::updateJump()
{
    const int64_t t = m_jumpTimer.ticksElapsed();
    if (static_cast<float>(t) >= m_jumpDuration) {
        m_jumpOffset = PointF();
        // Zero marks that no jump is running, which lets jump start another.
        m_jumpDuration = 0;
        return;
    }

    const float height = m_jumpHeight;
    const float total = m_jumpDuration;
    // The parabola is zero at both ends and peaks half way. For height 20 and 400 ms, a is -0.0005
    // and b is 0.2, so at 200 ms h is (-0.1 + 0.2) * 200 = 20.
    const double a = -4.0f * height / (total * total);
    const double b = 4.0f * height / total;
    const double h = (a * static_cast<double>(t) + b) * static_cast<double>(t);
    m_jumpOffset = PointF(static_cast<float>(h), static_cast<float>(h));
    if (m_cameraFollowing)
        thingsWorld().requestViewsRepaint();

    // The next update comes when the height reaches its next whole pixel.
    const double whole = std::round(h);
    const int64_t half = static_cast<int64_t>(total * 0.5f);
    // Tells whether the height is rising, at its peak or falling, and so which whole pixel comes
    // next and which root of the parabola is the later time.
    int sign = t < half ? 1 : (t == half ? 0 : -1);
    int64_t next = t;
    // A second pixel is tried when the first one's time rounds to the present millisecond. In the
    // example above, at t = 0 the target 1 gives a root of about 0.195 and a time of 5 ms.
    for (int k = 1; k <= 2; ++k) {
        const double target = whole + k * sign;
        // Near the peak the next pixel can lie above the parabola; the root is then held at 0,
        // which gives the time of the peak.
        const double root = std::sqrt(std::max(0.0, 4 * a * target + b * b));
        const int64_t at = std::llround((0.5 / a) * (sign * root - b));
        if (at < half)
            sign = 1;
        else if (at > half)
            sign = -1;
        if (at != t) {
            next = at;
            break;
        }
    }
    g_dispatcher.scheduleEventEx(
        "ScheduledEvent", [self = self()] { self->updateJump(); }, static_cast<int>(std::max<int64_t>(next - t, 0)));
}

// Compares the position with the one onDisappear saved, and tells scripts of a fresh appearance, a
// step or a jump to a distant square.
void Creature::onAppear()
{
    if (m_disappearEvent) {
        m_disappearEvent->cancel();
        m_disappearEvent = nullptr;
    }
    if (m_cameraFollowing && m_oldPosition != m_position)
        thingsWorld().requestViewsRepaint();

    // The delayed part of onDisappear has run, so the creature was really gone and its old
    // position no longer counts for a step.
    if (m_removed) {
        stopWalk();
        m_removed = false;
        callLuaField("onAppear");
        return;
    }
    if (m_oldPosition == m_position)
        return;
    const bool neighbour =
        m_oldPosition.z == m_position.z && std::abs(m_oldPosition.x - m_position.x) <= 1 && std::abs(m_oldPosition.y - m_position.y) <= 1;
    if (neighbour && m_allowAppearWalk) {
        // The permission holds for one step and has to be given again before the next.
        m_allowAppearWalk = false;
        const Position from = m_oldPosition;
        walk(from, m_position);
        callLuaField("onWalk", from, m_position);
        return;
    }
    // A move that is not shown as a step cuts short a running one and reaches scripts as leaving
    // and coming back.
    stopWalk();
    callLuaField("onDisappear");
    callLuaField("onAppear");
}

void Creature::onDisappear()
{
    if (m_disappearEvent)
        m_disappearEvent->cancel();
    // Saved at once, as onAppear needs the square left even when the removal below is cancelled.
    m_oldPosition = m_position;
    // At the next poll, after the message that took the creature away: a
    // move within one message reaches onAppear first, which cancels this.
    m_disappearEvent = g_dispatcher.addEventEx("Event", [self = self()] {
        // Makes the next onAppear treat the creature as new.
        self->m_removed = true;
        self->stopWalk();
        self->callLuaField("onDisappear");
        if (!self->isLocalPlayer())
            self->setPosition(Position());
        self->m_oldPosition = Position();
        self->m_disappearEvent = nullptr;

        ThingsSession& session = thingsSession();
        // A creature that has gone cannot stay the target of an attack or of following.
        if (session.getAttackingCreature() == self)
            session.attack(nullptr);
        else if (session.getFollowingCreature() == self)
            session.follow(nullptr);
    });
}
