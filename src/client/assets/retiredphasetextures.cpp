/*
 * Holds removed phase textures until the recordings that may still read them are over. retire
 * queues textures and calls collect, which moves them through two lists, first waiting and then in
 * grace, and schedules itself again while either holds something.
 */
#include "retiredphasetextures.h"

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <iterator>

namespace {

// About a frame: a recording ends within one.
constexpr int kCollectDelay = 16;

}

RetiredPhaseTextures& retiredPhaseTextures()
{
    static RetiredPhaseTextures retired;
    return retired;
}

void RetiredPhaseTextures::retire(std::vector<PhaseTexturePtr> textures)
{
    if (textures.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.insert(m_waiting.end(), std::make_move_iterator(textures.begin()), std::make_move_iterator(textures.end()));
    }
    collect();
}

void RetiredPhaseTextures::collect()
{
    std::vector<PhaseTexturePtr> dropped;
    bool pending = false;
    {
        const std::lock_guard lock(m_mutex);
        // Cleared first, so that collectLater below can schedule the next try.
        m_collectScheduled = false;
        RecordingGrace& grace = g_drawPool.getRecordingGrace();
        if (!m_inGrace.empty() && grace.periodEnded())
            dropped.swap(m_inGrace);
        // A new period starts once the last batch is gone. Textures retired meanwhile need a
        // period of their own, since the running one began before they left their slots.
        if (m_inGrace.empty() && !m_waiting.empty() && grace.startPeriod()) {
            m_inGrace.swap(m_waiting);
            // With no recording running the period is over at once.
            if (grace.periodEnded()) {
                dropped.insert(dropped.end(), std::make_move_iterator(m_inGrace.begin()), std::make_move_iterator(m_inGrace.end()));
                m_inGrace.clear();
            }
        }
        pending = !m_inGrace.empty() || !m_waiting.empty();
    }
    // The textures go outside the lock; then a later try for what is left.
    dropped.clear();
    if (pending)
        collectLater();
}

void RetiredPhaseTextures::collectLater()
{
    {
        const std::lock_guard lock(m_mutex);
        // Retirements close together share one event.
        if (m_collectScheduled)
            return;
        m_collectScheduled = true;
    }
    g_mainThreadDispatcher.scheduleEvent([] { retiredPhaseTextures().collect(); }, kCollectDelay);
}

void RetiredPhaseTextures::dropAll()
{
    std::vector<PhaseTexturePtr> dropped;
    {
        const std::lock_guard lock(m_mutex);
        // Declared outside the lock's block, dropped releases the textures after the mutex is
        // free.
        dropped.swap(m_inGrace);
        dropped.insert(dropped.end(), std::make_move_iterator(m_waiting.begin()), std::make_move_iterator(m_waiting.end()));
        m_waiting.clear();
    }
}
