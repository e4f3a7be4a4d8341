#pragma once

#include "phasetexture.h"

#include <mutex>
#include <vector>

// Phase textures taken out of their slots while draws may still read them
// without a lock: they are dropped on the main thread once a grace period of
// the draw pools' recordings has ended (at once when none is running), and a
// later main-thread event tries again while one is.
class RetiredPhaseTextures
{
public:
    // Main thread.
    void retire(std::vector<PhaseTexturePtr> textures);
    // Main thread: drops what may go and starts the next period.
    void collect();
    // When nothing records any more (the manager's terminate).
    void dropAll();

private:
    void collectLater();

    std::mutex m_mutex;
    // Retired since the running period started, and retired before it.
    std::vector<PhaseTexturePtr> m_waiting;
    std::vector<PhaseTexturePtr> m_inGrace;
    bool m_collectScheduled = false;
};

RetiredPhaseTextures& retiredPhaseTextures();
