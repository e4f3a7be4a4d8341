// The local player's walk lock and predicted steps.

#include "localplayer.h"

#include <framework/core/clock.h>

#include <algorithm>

namespace {

// A step may start this much before the last one's time is over.
constexpr int64_t kStepEarlyMs = 9;

}

bool LocalPlayer::canWalk(bool ignoreLock)
{
    if (getHealthPercent() == 0)
        return false;
    if (!ignoreLock && isWalkLocked())
        return false;
    return m_walkTimer.ticksElapsed() >= static_cast<int64_t>(getStepDuration(false, Zmb::InvalidDirection)) - kStepEarlyMs;
}

void LocalPlayer::lockWalk(uint16_t millis)
{
    m_walkLockExpiration = std::max(m_walkLockExpiration, g_clock.millis() + millis);
}

bool LocalPlayer::isWalkLocked() const
{
    return m_walkLockExpiration != 0 && g_clock.millis() < m_walkLockExpiration;
}

void LocalPlayer::preWalk(Zmb::Direction direction)
{
    if (m_preWalking || direction >= Zmb::InvalidDirection)
        return;
    m_preWalking = true;
    m_preWalkDestination = m_position.translatedToDirection(direction);
    Creature::walk(m_position, m_preWalkDestination);
}

void LocalPlayer::walk(const Position& oldPosition, const Position& newPosition)
{
    // The server moved the player: the auto-walk's way is open again.
    m_autoWalkRetries = 0;
    if (m_preWalking) {
        m_preWalking = false;
        if (newPosition == m_preWalkDestination) {
            // The server confirms the prediction: the running step goes on
            // with its timer, pixels and feet.
            Creature::updateWalk(false);
            return;
        }
    }
    Creature::walk(oldPosition, newPosition);
}

void LocalPlayer::onPositionChange(const Position& newPosition, const Position& oldPosition)
{
    Creature::onPositionChange(newPosition, oldPosition);
    if (newPosition == m_autoWalkDestination) {
        stopAutoWalk();
    } else if (isAutoWalking() && newPosition == m_lastAutoWalkPosition) {
        autoWalk(m_autoWalkDestination, false);
    }
    if (newPosition.z != oldPosition.z)
        m_walkTimer.moveStartBack(getStepDuration(false, Zmb::InvalidDirection));
}

void LocalPlayer::stopWalk()
{
    if (m_walking)
        terminateWalk();
    m_preWalkDestination = Position();
}

// The flag of the caller does not count: a predicted step stays open when
// its pixels are complete, until the server confirms or refuses it.
void LocalPlayer::updateWalk(bool)
{
    Creature::updateWalk(m_preWalking);
}

void LocalPlayer::terminateWalk()
{
    Creature::terminateWalk();
    m_preWalking = false;
}

void LocalPlayer::updateWalkOffset(uint8_t walkedPixels)
{
    if (!m_preWalking) {
        Creature::updateWalkOffset(walkedPixels);
        return;
    }
    // The player still stands on its start square: the offset grows forward
    // from there, and meets the server's backward offset on confirmation.
    const int pixels = walkedPixels;
    m_walkOffset = Point();
    switch (m_direction) {
    case Zmb::North:
    case Zmb::NorthEast:
    case Zmb::NorthWest: m_walkOffset.y = -pixels; break;
    case Zmb::South:
    case Zmb::SouthEast:
    case Zmb::SouthWest: m_walkOffset.y = pixels; break;
    default: break;
    }
    switch (m_direction) {
    case Zmb::East:
    case Zmb::NorthEast:
    case Zmb::SouthEast: m_walkOffset.x = pixels; break;
    case Zmb::West:
    case Zmb::SouthWest:
    case Zmb::NorthWest: m_walkOffset.x = -pixels; break;
    default: break;
    }
}
