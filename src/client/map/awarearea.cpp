/*
 * Decides which positions belong to the area around the centre. The centre's floor selects the
 * aware floors, and isAware combines them with a box test after shifting the position onto the
 * centre's floor.
 */
#include "awarearea.h"

#include <algorithm>

AwareRange AwareArea::rangeOfViewport(int width, int height)
{
    // An 8 x 6 viewport gives 8, 6, 9, 7. The values are cut to 8 bits, so a width of 255 would
    // make the right reach 0.
    return {static_cast<uint8_t>(width), static_cast<uint8_t>(height), static_cast<uint8_t>(width + 1), static_cast<uint8_t>(height + 1)};
}

void AwareArea::setFloors(uint8_t seaFloor, uint8_t maxZ, uint8_t undergroundRange)
{
    m_seaFloor = seaFloor;
    m_maxZ = maxZ;
    m_undergroundRange = undergroundRange;
}

uint8_t AwareArea::firstAwareFloor() const
{
    if (m_centralPosition.z <= m_seaFloor)
        return 0;
    return static_cast<uint8_t>(m_centralPosition.z - m_undergroundRange);
}

uint8_t AwareArea::lastAwareFloor() const
{
    if (m_centralPosition.z <= m_seaFloor)
        return m_seaFloor;
    // With the default floors a centre at 8 covers 6 to 10, and one at 15 covers 13 to 15.
    return std::min<uint8_t>(m_maxZ, static_cast<uint8_t>(m_centralPosition.z + m_undergroundRange));
}

bool AwareArea::isAware(const Position& position, const AwareRange& range) const
{
    if (range == m_range && (position.z < firstAwareFloor() || position.z > lastAwareFloor()))
        return false;
    // Seen through the centre's floor: one step along the diagonal a floor,
    // at most 255 steps, each of which must stay on the map.
    int x = position.x;
    int y = position.y;
    // With the centre on floor 7, x = 100 on floor 5 gives -2 and is tested as 98.
    const int floors = static_cast<int>(position.z) - static_cast<int>(m_centralPosition.z);
    if (floors > 0) {
        if (x + floors > 65535 || y + floors > 65535 || x >= 65535 || y >= 65535)
            return false;
        x += floors;
        y += floors;
    } else if (floors < 0) {
        if (x + floors < 0 || y + floors < 0)
            return false;
        x += floors;
        y += floors;
    }
    const Position& centre = m_centralPosition;
    // Both edges count: left 8 and right 9 span 18 columns.
    return centre.x - range.left <= x && x <= centre.x + range.right && centre.y - range.top <= y && y <= centre.y + range.bottom;
}
