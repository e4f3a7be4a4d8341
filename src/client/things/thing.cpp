/*
 * Holds the state and the type questions that the kinds of things share. Type answers come from
 * getThingType() at each call and are not cached here, so they follow a kind whose type changes.
 * Container lookups and the stack position read m_position, where an x of 65535 means a place off
 * the map. Shader, colours and scale are stored by setters and turned into what is drawn when the
 * drawing asks for them.
 */
#include "thing.h"

#include "sessionstate.h"
#include "thingsworld.h"

#include <client/assets/thingtype.h>
#include <client/version/gameversion.h>
#include <framework/core/logger.h>
#include <framework/core/stats.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int32_t kOutOfMapX = 65535;
constexpr int kContainerSlotBit = 0x40;
constexpr uint16_t kLastSplashBelowVersion = 800;
constexpr std::array<uint32_t, 8> kQuiverIds = {35524, 35562, 35848, 35849, 36666, 39150, 39160, 45644};

// The getters return references, so their fallback must outlive the call; a temporary would leave
// the caller with a dangling reference.
const MarketData kNoMarketData;
const std::vector<NPCData> kNoNpcSaleData;

}

Thing::Thing()
{
    g_stats.count(StatsCounter::ThingsCreated);
}

// The base is built afresh, not copied from other. A member added to the class must be added to
// this list as well, or clones silently start with its default.
Thing::Thing(const Thing& other)
    : AttachableObject(),
      m_position(other.m_position),
      m_clientId(other.m_clientId),
      m_stackPos(other.m_stackPos),
      m_patternX(other.m_patternX),
      m_patternY(other.m_patternY),
      m_patternZ(other.m_patternZ),
      m_shaderId(other.m_shaderId),
      m_drawable(other.m_drawable),
      m_animate(other.m_animate),
      m_markedColor(other.m_markedColor),
      m_highlightColor(other.m_highlightColor),
      m_scaleTimer(other.m_scaleTimer),
      m_scaleDuration(other.m_scaleDuration),
      m_scalePercent(other.m_scalePercent)
{
    // A copy counts as a creation too, since its destructor will count a destruction.
    g_stats.count(StatsCounter::ThingsCreated);
}

Thing::~Thing()
{
    g_stats.count(StatsCounter::ThingsDestroyed);
}

void Thing::draw(const Point& dest, bool drawThings, LightView* lightView)
{
    (void)dest;
    (void)drawThings;
    (void)lightView;
}

void Thing::drawLight(const Point& dest, LightView* lightView)
{
    (void)dest;
    (void)lightView;
}

void Thing::setPosition(const Position& position)
{
    if (m_position == position)
        return;
    // The old position is saved before the overwrite, and the hook runs last, so an override that
    // calls getPosition() already sees the new one.
    const Position oldPosition = m_position;
    m_position = position;
    onPositionChange(position, oldPosition);
}

bool Thing::hasTypeFlag(ThingFlag flag) const
{
    const ThingType* type = getThingType();
    return type && type->hasFlag(flag);
}

Point Thing::getDisplacement() const
{
    const ThingType* type = getThingType();
    return type ? type->getDisplacement() : Point();
}

int Thing::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase)
{
    ThingType* type = getThingType();
    return type ? type->getExactSize(layer, xPattern, yPattern, zPattern, animationPhase) : 0;
}

Light Thing::getLight() const
{
    const ThingType* type = getThingType();
    return type ? type->getLight() : Light();
}

int Thing::getStackPriority() const
{
    // The tests run from the lowest layer up and the first match decides: a type flagged both
    // ground and on top gets 0. In versions after 800 a splash is ranked by its other flags, or
    // gets 5 without them.
    if (g_gameVersion.getClientVersion() <= kLastSplashBelowVersion && isSplash())
        return 0;
    if (isGround())
        return 0;
    if (isGroundBorder())
        return 1;
    if (isOnBottom())
        return 2;
    if (isOnTop())
        return 3;
    if (isCreature())
        return 4;
    return 5;
}

int Thing::getStackPos() const
{
    // Off the map the index travels in z, and m_stackPos is not consulted.
    if (m_position.x == kOutOfMapX && isItem())
        return m_position.z;
    if (m_stackPos >= 0)
        return m_stackPos;
    g_logger.traceError("got a thing with invalid stackpos");
    return -1;
}

AttachableObjectPtr Thing::getTile() const
{
    return thingsWorld().getTile(m_position);
}

ContainerPtr Thing::getParentContainer() const
{
    if (m_position.x != kOutOfMapX || (m_position.y & kContainerSlotBit) == 0)
        return nullptr;
    // With the marker bit removed, the rest of y is the container id: 0x43 names container 3. The
    // result is null when that container is not open.
    return g_sessionState.getContainer(m_position.y & ~kContainerSlotBit);
}

void Thing::setShader(std::string_view name)
{
    // Cleared first, so an empty or unknown name also removes the shader set before.
    m_shaderId = 0;
    if (name.empty())
        return;
    if (const PainterShaderProgramPtr shader = g_shaders.getShader(name))
        m_shaderId = shader->getShaderId();
}

void Thing::setShaderForNextDraw() const
{
    if (m_shaderId == 0)
        return;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;
    // The thing keeps just the id and finds the program again at each draw, so it holds no pointer
    // that could outlive the program.
    if (const PainterShaderProgramPtr shader = g_shaders.getShaderById(m_shaderId))
        pool->setShaderProgram(shader.get(), true);
}

void Thing::setMarked(const Color& color)
{
    if (m_markedColor.rgba() != color.rgba())
        m_markedColor = color;
}

void Thing::setHighlight(const Color& color)
{
    if (m_highlightColor.rgba() != color.rgba())
        m_highlightColor = color;
}

Color Thing::pulsing(const Color& color)
{
    // White stands for "no mark" and must come back unchanged, at full alpha.
    if (color == Color::white)
        return Color::white;
    // x falls from 500 to 0 in the first half of each second and climbs back in the second half.
    // The alpha is thus about 153 at 0 ms, 89 at 250 ms and 25 at 500 ms.
    const int x = std::abs(500 - static_cast<int>(g_clock.millis() % 1000));
    Color pulsed = color;
    pulsed.setAlpha(static_cast<int>(x * 0.255f + 25.5f));
    return pulsed;
}

void Thing::setScaleFactor(float scale, uint16_t duration)
{
    // The scale is kept as a whole percentage, 1.5 as 150; the clamp keeps negative or huge values
    // within the 16 bits of the member.
    m_scalePercent = static_cast<uint16_t>(std::clamp(scale * 100.0f, 0.0f, 65535.0f));
    m_scaleDuration = duration;
    m_scaleTimer.restart();
}

float Thing::getScaleFactor() const
{
    // The default of 100 percent answers at once, without reading the timer.
    if (m_scalePercent == 100)
        return 1.0f;
    // A duration of 0 counts as finished, which also avoids the division by zero.
    const float progress =
        m_scaleDuration == 0 ? 1.0f : static_cast<float>(m_scaleTimer.ticksElapsed()) / static_cast<float>(m_scaleDuration);
    // Growing to 150 percent over 1000 ms gives 0.4 * 150 = 60, a factor of 0.6, after 400 ms.
    // Past the end the progress exceeds 1, and the minimum holds the factor at 1.5.
    return std::min(progress * m_scalePercent, static_cast<float>(m_scalePercent)) * 0.01f;
}

bool Thing::canDraw(const Color& color) const
{
    const ThingType* type = getThingType();
    // The null test must stay first, because the opacity is read from the type. A client id of 0
    // draws nothing.
    return type && m_drawable && m_clientId > 0 && color.aF() > kInvisibleAlpha && type->getOpacity() > kInvisibleAlpha;
}

int Thing::getAnimationPhases() const
{
    const ThingType* type = getThingType();
    return type ? type->getAnimationPhases() : 0;
}

const MarketData& Thing::getMarketData() const
{
    const ThingType* type = getThingType();
    return type ? type->getMarketData() : kNoMarketData;
}

const std::vector<NPCData>& Thing::getNpcSaleData() const
{
    const ThingType* type = getThingType();
    return type ? type->getNpcSaleData() : kNoNpcSaleData;
}

uint32_t Thing::getMeanPrice() const
{
    const ThingType* type = getThingType();
    return type ? type->getMeanPrice() : 0;
}

uint8_t Thing::getDefaultAction() const
{
    const ThingType* type = getThingType();
    return type ? type->getDefaultAction() : 0;
}

uint16_t Thing::getClassification() const
{
    const ThingType* type = getThingType();
    return type ? type->getClassification() : 0;
}

uint32_t Thing::getCyclopediaType() const
{
    const ThingType* type = getThingType();
    return type ? type->getCyclopediaType() : 0;
}

uint32_t Thing::getProficiencyId() const
{
    const ThingType* type = getThingType();
    return type ? type->getProficiencyId() : 0;
}

bool Thing::isQuiver() const
{
    // The id list is searched before the type is fetched, so a listed id is a quiver even when it
    // has no type.
    if (std::find(kQuiverIds.begin(), kQuiverIds.end(), getId()) != kQuiverIds.end())
        return true;
    const ThingType* type = getThingType();
    return type && type->isQuiver();
}

bool Thing::isCommon() const
{
    // These are the things that getStackPriority gives 5, apart from old splashes, which it puts
    // at 0 although they can be common here.
    return !isGround() && !isGroundBorder() && !isOnTop() && !isCreature() && !isOnBottom();
}

bool Thing::isSingleGround() const
{
    const ThingType* type = getThingType();
    // An area of 1 means the type is one by one; larger grounds are refused, as are creatures,
    // whose types are not asked for ground flags.
    return !isCreature() && type && type->isGround() && type->getSize().area() == 1;
}

bool Thing::isSingleGroundBorder() const
{
    const ThingType* type = getThingType();
    return !isCreature() && type && type->isGroundBorder() && type->getSize().area() == 1;
}
