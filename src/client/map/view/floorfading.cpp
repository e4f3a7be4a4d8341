/*
 * Keeps one start time per floor, from which level() works out the opacity at a given moment.
 * update() never stores opacities; it shifts the start times so that level() gives the wanted
 * value.
 */
#include "floorfading.h"

#include <algorithm>

float FloorFading::level(uint8_t z, uint8_t firstVisible, int64_t now) const
{
    if (m_fadeTime == 0)
        return 1.0f;
    const auto elapsed = static_cast<float>(now - getFadeStart(z));
    const float faded = std::clamp(elapsed / static_cast<float>(m_fadeTime), 0.0f, 1.0f);
    return z < firstVisible ? 1.0f - faded : faded;
}

void FloorFading::update(const Position& lastCamera, const Position& camera, uint8_t oldFirst, uint8_t newFirst, uint8_t scanFloor,
    uint8_t lastVisible, int64_t now)
{
    const double dx = static_cast<double>(lastCamera.x) - camera.x;
    const double dy = static_cast<double>(lastCamera.y) - camera.y;
    // Compares squared distance: two tiles on both axes give 8 and still fade, three on one axis
    // give 9 and reset.
    if (!lastCamera.isValid() || lastCamera.z != camera.z || dx * dx + dy * dy >= 9.0) {
        m_state = State::Reset;
        // A start one whole fade time ago makes level() report a finished fade.
        for (int z = scanFloor; z <= lastVisible && z < static_cast<int>(m_fadeStart.size()); ++z)
            m_fadeStart[static_cast<size_t>(z)] = now - m_fadeTime;
    } else if (oldFirst < newFirst) {
        m_state = State::Disappearing;
        for (int z = oldFirst; z < newFirst; ++z)
            reverse(static_cast<uint8_t>(z), now);
    } else if (newFirst < oldFirst) {
        m_state = State::Appearing;
        m_firstFloorFadedIn = false;
        for (int z = newFirst; z < oldFirst; ++z)
            reverse(static_cast<uint8_t>(z), now);
    }
}

void FloorFading::reverse(uint8_t z, int64_t now)
{
    if (z >= m_fadeStart.size())
        return;
    // With 500 ms begun 200 ms ago, 300 remain and the start becomes now - 300: a floor at 0.4
    // fading in continues at 1 - 0.6 = 0.4 fading out.
    const auto remaining = static_cast<int32_t>(m_fadeStart[z] + m_fadeTime - now);
    m_fadeStart[z] = now - std::max(remaining, 0);
}
