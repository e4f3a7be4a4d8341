#pragma once

#include <framework/core/position.h>

#include <cstdint>
#include <vector>

// The fading of floors above the camera as they appear and disappear: a
// fade start per floor, and which way the floors above last changed.
class FloorFading
{
public:
    enum class State : int {
        Reset = 0,
        Appearing = 1,
        Disappearing = 2,
    };

    static constexpr uint16_t kDefaultFadeTime = 500;

    explicit FloorFading(uint8_t maxZ) : m_fadeStart(static_cast<size_t>(maxZ) + 1, 0) {}

    uint16_t getFadeTime() const { return m_fadeTime; }
    void setFadeTime(uint16_t milliseconds) { m_fadeTime = milliseconds; }
    State getState() const { return m_state; }
    int64_t getFadeStart(uint8_t z) const { return z < m_fadeStart.size() ? m_fadeStart[z] : 0; }
    bool isFirstFloorFadedIn() const { return m_firstFloorFadedIn; }
    void setFirstFloorFadedIn(bool fadedIn) { m_firstFloorFadedIn = fadedIn; }

    // From 0 (not drawn) to 1 (opaque) at now: floors above the first
    // visible one fade out, the others in.
    float level(uint8_t z, uint8_t firstVisible, int64_t now) const;

    // After the camera moved from lastCamera to camera and the first visible
    // floor from oldFirst to newFirst: a jump (another floor, three tiles or
    // more, or no last camera) shows every floor from scanFloor to
    // lastVisible at once; otherwise the floors whose visibility changed
    // turn their fade around from where it stands.
    void update(const Position& lastCamera, const Position& camera, uint8_t oldFirst, uint8_t newFirst, uint8_t scanFloor,
        uint8_t lastVisible, int64_t now);

private:
    void reverse(uint8_t z, int64_t now);

    uint16_t m_fadeTime = kDefaultFadeTime;
    State m_state = State::Reset;
    bool m_firstFloorFadedIn = false;
    std::vector<int64_t> m_fadeStart;
};
