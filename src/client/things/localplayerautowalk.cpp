// The local player's auto-walk: a path from the map's search handed to the
// session, searched again after refused steps, and continued past a path
// cut short.

#include "localplayer.h"
#include "thingssession.h"
#include "thingsworld.h"

#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <algorithm>

namespace {

// A retry after a failed search waits this long plus a step per retry made
// (300, 400, 500 ms); one after a refused step waits the base alone.
constexpr int kAutoWalkRetryBaseMs = 200;
constexpr int kAutoWalkRetryStepMs = 100;

// Differs from the invalid position in any coordinate.
bool isSetPosition(const Position& position)
{
    return position != Position();
}

Position endOfPath(Position at, const std::vector<Zmb::Direction>& path)
{
    for (const Zmb::Direction direction : path)
        at = at.translatedToDirection(direction);
    return at;
}

}

bool LocalPlayer::isAutoWalking() const
{
    return isSetPosition(m_autoWalkDestination);
}

bool LocalPlayer::autoWalk(Position destination, bool retry)
{
    m_autoWalkDestination = Position();
    m_lastAutoWalkPosition = Position();
    cancelAutoWalkContinue();
    m_autoWalkContinueEvent = nullptr;
    if (!retry)
        m_autoWalkRetries = 0;
    // Scripts and the server name any position; one off the map is no walk.
    if (destination == m_position || !destination.isValid())
        return true;

    auto self = static_self_cast<LocalPlayer>();
    m_autoWalkDestination = destination;
    const uint32_t search = ++m_autoWalkSearch;
    thingsWorld().findPathAsync(m_position, destination, [self = std::move(self), search](const PathFindResultPtr& result) {
        if (result)
            self->onAutoWalkPath(*result, search);
    });
    if (!retry)
        lockWalk(kAutoWalkLockMs);
    return true;
}

void LocalPlayer::onAutoWalkPath(const PathFindResult& result, uint32_t search)
{
    // A newer walk or a stop came meanwhile. NOTE: the number tells two
    // searches for the same destination apart, which the destination alone
    // would not.
    if (search != m_autoWalkSearch || result.destination != m_autoWalkDestination)
        return;
    if (result.status != Zmb::PathFindResultOk) {
        if (m_autoWalkRetries >= 1 && m_autoWalkRetries <= kMaxAutoWalkRetries) {
            continueAutoWalkLater(result.destination, kAutoWalkRetryBaseMs + kAutoWalkRetryStepMs * m_autoWalkRetries);
            // Counted, so that a search that keeps failing ends.
            ++m_autoWalkRetries;
        } else {
            failAutoWalk(result.status);
        }
        return;
    }
    const size_t steps = std::min(result.path.size(), kMaxAutoWalkSteps);
    if (steps == 0) {
        failAutoWalk(result.status);
        return;
    }
    const std::vector<Zmb::Direction> path(result.path.begin(), result.path.begin() + static_cast<std::ptrdiff_t>(steps));
    // Where the sent steps end the walk goes on (onPositionChange): past a
    // cut path, or past the first never-seen tile of the way.
    m_lastAutoWalkPosition = endOfPath(result.start, path);
    thingsSession().autoWalk(path, result.start);
}

void LocalPlayer::failAutoWalk(Zmb::PathFindResult status)
{
    m_autoWalkDestination = Position();
    callLuaField("onAutoWalkFail", static_cast<int>(status));
}

bool LocalPlayer::retryAutoWalk()
{
    if (!isAutoWalking())
        return false;
    thingsSession().stop();
    if (m_autoWalkRetries > kMaxAutoWalkRetries) {
        m_autoWalkDestination = Position();
        // NOTE: a retry still pending would start the ended walk again.
        cancelAutoWalkContinue();
        return false;
    }
    continueAutoWalkLater(m_autoWalkDestination, kAutoWalkRetryBaseMs);
    ++m_autoWalkRetries;
    return true;
}

void LocalPlayer::stopAutoWalk()
{
    m_autoWalkDestination = Position();
    m_lastAutoWalkPosition = Position();
    cancelAutoWalkContinue();
}

void LocalPlayer::continueAutoWalkLater(const Position& destination, int delayMs)
{
    cancelAutoWalkContinue();
    // The session owns the player: a player it dropped walks no more.
    m_autoWalkContinueEvent = g_dispatcher.scheduleEvent(
        [player = std::weak_ptr<LocalPlayer>(static_self_cast<LocalPlayer>()), destination] {
            if (const auto self = player.lock())
                self->autoWalk(destination, true);
        },
        delayMs);
}

void LocalPlayer::cancelAutoWalkContinue()
{
    if (m_autoWalkContinueEvent)
        m_autoWalkContinueEvent->cancel();
}
