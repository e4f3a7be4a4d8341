/*
 * Limits how often party analyzer updates reach the scripts: an update is either raised at once or
 * held until a scheduled event delivers the newest one. offer chooses between the two, raiseKept
 * is the delayed half, and both record m_lastRaised before they call raise.
 */
#include "partyanalyzerthrottle.h"

#include "gamecallbacks.h"
#include "partyanalyzerrecordpushes.h"

#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/lua/luacontainercasts.h>

#include <utility>

PartyAnalyzerThrottle::~PartyAnalyzerThrottle()
{
    // The event's lambda holds a bare this, so it must not run once the throttle is gone.
    if (m_keptEvent)
        m_keptEvent->cancel();
}

void PartyAnalyzerThrottle::offer(PartyAnalyzerUpdate update)
{
    const ticks_t now = g_clock.millis();
    // With the last raise at 5000, an offer at 5300 waits 5000 + 1000 - 5300 = 700 ms; another at
    // 5600 only replaces m_kept and leaves the event as it is.
    if (m_lastRaised && now - *m_lastRaised < kIntervalMillis) {
        m_kept = std::move(update);
        if (!m_keptEvent)
            m_keptEvent = g_dispatcher.scheduleEvent([this] { raiseKept(); }, static_cast<int>(*m_lastRaised + kIntervalMillis - now));
        return;
    }
    // A kept message whose second ended before its event ran is older than
    // this one.
    if (m_keptEvent)
        m_keptEvent->cancel();
    m_keptEvent.reset();
    m_kept.reset();
    m_lastRaised = now;
    raise(update);
}

void PartyAnalyzerThrottle::raiseKept()
{
    m_keptEvent.reset();
    if (!m_kept)
        return;
    // Moved into a local, because raise takes a reference and the member may be gone before the
    // scripts return.
    const PartyAnalyzerUpdate update = std::move(*m_kept);
    m_kept.reset();
    m_lastRaised = g_clock.millis();
    raise(update);
}

void PartyAnalyzerThrottle::raise(const PartyAnalyzerUpdate& update)
{
    GameCallbacks::raise("onPartyAnalyzer", update.firstValue, update.secondValue, update.typeByte, update.members, update.names);
}
