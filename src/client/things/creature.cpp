/*
 * Holds the state of a creature on the map and derives from it what drawing and walking need. The
 * setters mostly ignore an unchanged value, store a new one and then call a Lua field, so scripts
 * see the new state. Speed, ground and server beat feed a cached step duration, which the walk
 * timer is compared with for progress and elevation. Attached effects, paperdolls and the
 * information widget follow the creature's direction or lifetime, and a transform effect swaps the
 * outfit while it is attached. Delayed events capture a pointer to the creature, which keeps it
 * alive until they have run.
 */
#include "creature.h"

#include "attachedeffect.h"
#include "paperdoll.h"
#include "sessionstate.h"
#include "statictext.h"
#include "thingssession.h"
#include "thingsworld.h"

#include <client/assets/outfitlightcasts.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/version/gameversion.h>
#include <framework/core/const.h>
#include <framework/core/stats.h>
#include <framework/events/event.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/net/outputmessage.h>
#include <framework/resources/gameconfig.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr uint16_t kDefaultGroundSpeed = 150;
constexpr uint16_t kMaxStepDuration = std::numeric_limits<uint16_t>::max();
constexpr uint16_t kMaxWalkPixelDuration = 16;
constexpr uint16_t kFirstRoundedStepVersion = 860;
constexpr uint16_t kLastOldDiagonalVersion = 810;
constexpr double kOldDiagonalFactor = 2.0;
constexpr uint16_t kSpeedFlagBit = 32768;
constexpr uint8_t kTypingOpcode = 0x38;
constexpr uint16_t kInvisibleAuxId = 13;
constexpr const char* kTransformShader = "Outfit - Default";

const std::vector<Creature::Icon> kNoIcons;
const std::vector<Creature::IconImage> kNoIconImages;

bool isDiagonal(Zmb::Direction direction)
{
    // Relies on the four diagonal directions being consecutive in the enum, from NorthEast to
    // NorthWest.
    return direction >= Zmb::NorthEast && direction <= Zmb::NorthWest;
}

// The drawn direction: the diagonals draw as their east or west side.
Zmb::Direction drawnDirection(Zmb::Direction direction)
{
    switch (direction) {
    case Zmb::NorthEast:
    case Zmb::SouthEast: return Zmb::East;
    case Zmb::SouthWest:
    case Zmb::NorthWest: return Zmb::West;
    default: return direction;
    }
}

// Each test is the lower bound of its band, checked from the top: 93 is full green, 92 falls to
// the paler green and 60 to yellow. Reordering the tests would let a low band swallow the higher
// ones.
Color healthColor(uint8_t percent)
{
    if (percent >= 93)
        return Color(0x00, 0xBC, 0x00);
    if (percent >= 61)
        return Color(0x50, 0xA1, 0x50);
    if (percent >= 31)
        return Color(0xA1, 0xA1, 0x00);
    if (percent >= 9)
        return Color(0xBF, 0x0A, 0x0A);
    if (percent >= 4)
        return Color(0x91, 0x0F, 0x0F);
    return Color(0x85, 0x0C, 0x0C);
}

// The typing icon of the game configuration. A file that failed to load is
// not asked for again, so that every new creature does not log it anew.
TexturePtr typingIcon()
{
    // Shared by all creatures and holding one name only, so a different file in the configuration
    // still gets its own attempt.
    static std::string missing;
    const std::string& file = g_gameConfig.getTypingIcon();
    if (file.empty() || file == missing)
        return nullptr;
    TexturePtr texture = g_textures.getTexture(file);
    if (!texture)
        missing = file;
    return texture;
}

// Computes A * ln(speed + B) + C, rounded to the nearest whole number. The result is at least 1,
// which keeps it usable as a divisor and leaves 0 free to mean that no step speed was computed.
uint16_t logarithmicStepSpeed(uint16_t speed)
{
    // The flag bit is not part of the speed: 33000 counts as 33000 - 32768 = 232.
    const double x = speed >= kSpeedFlagBit ? speed - kSpeedFlagBit : speed;
    const double b = g_sessionState.getSpeedB();
    // The logarithm has no finite value at or below zero, so such coefficients give the slowest
    // step speed.
    if (x + b <= 0)
        return 1;
    const double value = std::floor(g_sessionState.getSpeedA() * std::log(x + b) + g_sessionState.getSpeedC() + 0.5);
    if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 1;
    return static_cast<uint16_t>(std::clamp(value, 1.0, static_cast<double>(kMaxStepDuration)));
}

// Gives null for effects of other categories, which lets callers use it as the test for whether an
// effect should turn with the creature.
ThingType* creatureOrMissileType(const AttachedEffect& effect)
{
    const ThingCategory category = effect.getCategory();
    if (category != ThingCategoryCreature && category != ThingCategoryMissile)
        return nullptr;
    return g_things.getThingTypePtr(effect.getThingId(), category);
}

}

Creature::Creature()
{
    g_stats.count(StatsCounter::CreaturesCreated);
    m_nameCache.setFont(g_gameConfig.getCreatureTextFont());
    m_nameCache.setAlign(Fw::AlignTopCenter);
    m_typingIconTexture = typingIcon();
}

Creature::~Creature()
{
    // The world's widget table would otherwise go on holding a widget whose owner is gone.
    if (m_widgetInformation && !m_widgetInformation->isDestroyed())
        thingsWorld().removeAttachedWidget(m_widgetInformation);
    g_stats.count(StatsCounter::CreaturesDestroyed);
}

void Creature::setHealthPercent(uint8_t percent)
{
    if (percent == m_healthPercent)
        return;
    m_informationColor = healthColor(percent);
    const uint8_t old = m_healthPercent;
    m_healthPercent = percent;
    // The bar animates only from a real percentage; a previous value above 100 makes it jump
    // straight to the new one.
    m_healthBar.setPercent(percent, g_gameConfig.isAnimatingNameplateHealth() && old <= 100);
    callLuaField("onHealthPercentChange", percent, old);
    // The early return on an unchanged value means a repeated 0 does not report the death again.
    // Scripts get the health change before the death.
    if (percent == 0)
        onDeath();
}

void Creature::setManaPercent(uint8_t percent)
{
    changeAndNotify(m_manaPercent, percent, "onManaPercentChange");
}

void Creature::setDirection(Zmb::Direction direction)
{
    if (direction >= Zmb::InvalidDirection)
        return;
    // The true direction is kept, diagonals included, while the sprite column and the attachments
    // get the drawn one: facing NorthEast stores NorthEast but draws East.
    m_direction = direction;
    const Zmb::Direction drawn = drawnDirection(direction);
    m_patternX = drawn;
    for (const AttachedEffectPtr& effect : getAttachedEffects()) {
        if (creatureOrMissileType(*effect))
            effect->setDirection(drawn);
    }
    for (const PaperdollPtr& paperdoll : m_paperdolls) {
        if (paperdoll->getThingType())
            paperdoll->setDirection(drawn);
    }
}

void Creature::setOutfit(const Outfit& outfit, bool raise)
{
    Outfit next = outfit;
    // An outfit without a category gets one before the comparison, so it can match the stored
    // outfit: no aux type means a creature, any other aux type an item.
    if (next.getCategory() == ThingInvalidCategory)
        next.setCategory(next.getAuxType() == 0 ? ThingCategoryCreature : ThingCategoryItem);
    if (next == m_outfit)
        return;

    // The new outfit must be in place before getThingType is called, since that reads m_outfit. If
    // no type is found, the old outfit is put back and scripts hear nothing.
    const Outfit old = m_outfit;
    m_outfit = next;
    m_patternZ = 0;
    // Zero marks the cached size as unknown, so getExactSize measures the new look.
    m_exactSize = 0;
    if (m_staticWalkingInterval == 0)
        m_walkAnimationPhase = 0;

    const ThingType* type = getThingType();
    if (!type) {
        m_outfit = old;
        return;
    }
    m_clientId = type->getId();
    // Pattern 1 on the z axis is the mounted look; a type with fewer than two such patterns stays
    // on 0 even with a mount.
    if (m_outfit.getMount() > 0)
        m_patternZ = type->getNumPatternZ() >= 2 ? 1 : 0;
    if (g_gameVersion.getFeature(Zmb::GameWingsAurasEffectsShader)) {
        m_outfit.setWings(0);
        m_outfit.setAura(0);
        m_outfit.setEffect(0);
        m_outfit.setShader(kTransformShader);
    }
    thingsWorld().updateSelectedThing(m_position);
    if (raise)
        callLuaField("onOutfitChange", m_outfit, old);
}

void Creature::setSpeed(uint16_t speed)
{
    if (speed == m_speed)
        return;
    const uint16_t old = m_speed;
    m_speed = speed;
    // The step speed is derived before a running walk is updated, so durations computed from here
    // on use the new speed.
    if (usesSpeedFormula())
        m_stepSpeed = logarithmicStepSpeed(speed);
    if (m_walking)
        nextWalkUpdate();
    callLuaField("onSpeedChange", speed, old);
}

void Creature::setBaseSpeed(uint16_t speed)
{
    changeAndNotify(m_baseSpeed, speed, "onBaseSpeedChange");
}

void Creature::setType(uint8_t type)
{
    if (type == m_type)
        return;
    m_type = type;
    callLuaField("onTypeChange", type);
}

void Creature::setSkull(uint8_t skull)
{
    if (skull == m_skull)
        return;
    m_skull = skull;
    callLuaField("onSkullChange", skull);
}

void Creature::setShield(uint8_t shield)
{
    if (shield == m_shield)
        return;
    m_shield = shield;
    callLuaField("onShieldChange", shield);
}

void Creature::setEmblem(uint8_t emblem)
{
    if (emblem == m_emblem)
        return;
    m_emblem = emblem;
    callLuaField("onEmblemChange", emblem);
}

void Creature::setIcon(uint8_t icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    callLuaField("onIconChange", icon);
}

void Creature::setVocation(uint8_t vocation)
{
    changeAndNotify(m_vocation, vocation, "onVocationChange");
}

void Creature::setName(const std::string& name)
{
    if (name == m_nameCache.getText())
        return;
    // Copied first, because the cache that holds the old name is about to be overwritten.
    const std::string old = m_nameCache.getText();
    m_nameCache.setText(name);
    callLuaField("onChangeName", name, old);
}

// Creates the holder on first use, so creatures without icons carry only an empty pointer; the
// getters answer for them with shared empty lists.
Creature::IconsHolder& Creature::iconsHolder()
{
    if (!m_iconsHolder) {
        m_iconsHolder = std::make_unique<IconsHolder>();
        m_iconsHolder->text.setFont(g_gameConfig.getStaticTextFont());
        m_iconsHolder->text.setAlign(Fw::AlignCenter);
    }
    return *m_iconsHolder;
}

void Creature::setIcons(const std::vector<Icon>& icons)
{
    IconsHolder& holder = iconsHolder();
    // Old images go before the scripts run, because a script may answer onIconsChange by adding
    // new ones through setIconsTexture. Clearing afterwards would drop those.
    holder.images.clear();
    holder.icons = icons;
    for (const auto& [first, second, third] : icons)
        callLuaField("onIconsChange", first, second, third);
}

const std::vector<Creature::Icon>& Creature::getIcons() const
{
    return m_iconsHolder ? m_iconsHolder->icons : kNoIcons;
}

const std::vector<Creature::IconImage>& Creature::getIconImages() const
{
    return m_iconsHolder ? m_iconsHolder->images : kNoIconImages;
}

void Creature::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    const bool old = m_covered;
    m_covered = covered;
    // The flag changes at once but the script runs later from the dispatcher, so both values are
    // captured now; the flag may have changed again by then.
    g_dispatcher.addEvent([self = self(), covered, old] { self->callLuaField("onCovered", covered, old); });
}

bool Creature::isInvisible() const
{
    return m_outfit.getCategory() == ThingCategoryEffect && m_outfit.getAuxType() == kInvisibleAuxId;
}

bool Creature::usesSpeedFormula() const
{
    return g_gameVersion.getFeature(Zmb::GameNewSpeedLaw) && g_sessionState.hasSpeedCoefficients();
}

// Returns the milliseconds a step takes, or 0 for a creature that cannot move. That early return
// also guards the division in refreshStepCache. The durations are recomputed only when the ground
// speed or the creature's speed differs from the cached pair.
uint16_t Creature::getStepDuration(bool ignoreDiagonal, Zmb::Direction direction)
{
    if (m_speed == 0)
        return 0;

    // The direction argument only chooses the tile whose ground is measured. Without one, the
    // target of the last step is used, and an invalid target falls back to the creature's own
    // tile.
    Position target = direction == Zmb::InvalidDirection ? m_lastStepToPosition : m_position.translatedToDirection(direction);
    if (!target.isValid())
        target = m_position;
    uint16_t groundSpeed = thingsWorld().getGroundSpeed(target);
    if (groundSpeed == 0)
        groundSpeed = kDefaultGroundSpeed;
    if (groundSpeed != m_cachedGroundSpeed || m_speed != m_cachedSpeed)
        refreshStepCache(groundSpeed);

    // Whether the longer diagonal time applies depends on the direction of the last step, not on
    // the argument.
    return ignoreDiagonal || !isDiagonal(m_lastStepDirection) ? m_stepDuration : m_diagonalStepDuration;
}

// Needs a speed above 0. With ground speed 150 and divisor 220 the base is 150000 / 220 = 681 ms;
// a beat of 50 rounds it up to 700, the straight step becomes 710, and a diagonal factor of 3
// gives 2100.
void Creature::refreshStepCache(uint16_t groundSpeed)
{
    m_cachedGroundSpeed = groundSpeed;
    m_cachedSpeed = m_speed;

    // A step speed of 0 under the formula means the coefficients came after
    // the speed: the plain speed divides until the next speed change.
    const uint16_t divisor = usesSpeedFormula() && m_stepSpeed > 0 ? m_stepSpeed : m_speed;
    uint64_t duration = static_cast<uint64_t>(groundSpeed) * 1000 / divisor;

    const bool newFormula = g_gameConfig.isForcingNewWalkingFormula();
    const uint16_t version = g_gameVersion.getClientVersion();
    const uint16_t beat = g_sessionState.getServerBeat();
    // Rounds up to a whole number of server beats: (681 + 49) / 50 * 50 = 700, while 700 itself
    // stays 700. A beat of 0 would divide by zero and skips the rounding.
    if ((newFormula || version >= kFirstRoundedStepVersion) && beat > 0)
        duration = (duration + beat - 1) / beat * beat;

    double diagonalFactor = kOldDiagonalFactor;
    // Clients up to version 810 use the fixed factor 2 unless the new formula is forced; otherwise
    // the configuration has separate factors for players and other creatures.
    if (version > kLastOldDiagonalVersion || newFormula)
        diagonalFactor = isPlayer() ? g_gameConfig.getPlayerDiagonalWalkSpeed() : g_gameConfig.getCreatureDiagonalWalkSpeed();

    // At least 1, since it divides the duration below.
    const uint64_t spriteSize = std::max<uint8_t>(g_gameConfig.getSpriteSize(), 1);
    // Slow speeds on slow ground would pass 65 seconds: the step holds there
    // rather than wrapping round to a short one.
    m_stepDuration = static_cast<uint16_t>(std::min<uint64_t>(duration + 10, kMaxStepDuration));
    // Time per pixel, capped at 16 ms: 700 / 32 = 21 becomes 16, while 320 / 32 = 10 stays.
    m_walkPixelDuration = static_cast<uint16_t>(std::min<uint64_t>(duration / spriteSize, kMaxWalkPixelDuration));
    const double diagonal = static_cast<double>(duration) * diagonalFactor;
    m_diagonalStepDuration = static_cast<uint16_t>(std::clamp(diagonal, 0.0, static_cast<double>(kMaxStepDuration)));
}

float Creature::getStepProgress() const
{
    if (m_stepDuration == 0)
        return 0;
    // Not clamped, so the value passes 1 once the timer outruns the straight step duration.
    return static_cast<float>(m_walkTimer.ticksElapsed()) / static_cast<float>(m_stepDuration);
}

// Turns negative when the step is overdue, so callers must not treat it as an unsigned time.
float Creature::getStepTicksLeft() const
{
    const uint16_t duration = isDiagonal(m_lastStepDirection) ? m_diagonalStepDuration : m_stepDuration;
    return static_cast<float>(duration) - static_cast<float>(m_walkTimer.ticksElapsed());
}

// Gives the height the creature is drawn at. Standing, it is that of its own tile; walking, that
// of the walking tile, or a blend between both ends of the step when smooth elevation is on. A
// negative height from the world counts as 0.
int Creature::getDrawElevation() const
{
    const ThingsWorld& world = thingsWorld();
    if (!m_walkingTile)
        return std::max(world.getTileElevation(m_position), 0);

    int elevation = std::max(world.getElevationOfTile(m_walkingTile), 0);
    if (g_gameVersion.getFeature(Zmb::GameSmoothWalkElevation)) {
        const int from = world.getTileElevation(m_lastStepFromPosition);
        const int to = world.getTileElevation(m_lastStepToPosition);
        // A negative height at either end rules out blending, and equal heights need none, so the
        // walking tile's value stands.
        if (from >= 0 && to >= 0 && from != to) {
            const uint16_t duration = isDiagonal(m_lastStepDirection) ? m_diagonalStepDuration : m_stepDuration;
            const float progress = duration == 0 ? 1.0f : static_cast<float>(m_walkTimer.ticksElapsed()) / static_cast<float>(duration);
            const float clamped = std::clamp(progress, 0.0f, 1.0f);
            // Going from height 24 to 8, a quarter of the way through the step gives 24 + (8 - 24)
            // * 0.25 = 20. The clamp holds the end height when the timer overruns.
            elevation = static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * clamped);
        }
    }
    return elevation;
}

bool Creature::containsPoint(const Point& point) const
{
    const int elevation = getDrawElevation();
    const int size = g_gameConfig.getSpriteSize();
    // The hit square follows the drawn sprite: with no walk offset, an elevation of 8 and a
    // displacement of 8 on both axes, it starts at (-16, -16).
    const Rect square(m_walkOffset.x - elevation - getDisplacementX(), m_walkOffset.y - elevation - getDisplacementY(), size, size);
    return square.contains(point);
}

bool Creature::canShoot(int distance) const
{
    return thingsWorld().canShoot(m_position, distance);
}

void Creature::setSkullTexture(const std::string& file)
{
    m_skullTexture = g_textures.getTexture(file);
}

void Creature::setShieldTexture(const std::string& file, bool blink)
{
    m_shieldTexture = g_textures.getTexture(file);
    m_showShieldTexture = true;
    // A timer starts only when blinking was off; starting another on each call would run several
    // chains at once and toggle the shield too often.
    if (blink && !m_shieldBlink)
        g_dispatcher.scheduleEvent([self = self()] { self->updateShield(); }, g_gameConfig.getShieldBlinkTicks());
    m_shieldBlink = blink;
}

// Toggles the shield and schedules itself again while there is a shield and blinking is on. When
// blinking has been switched off, the last pending call leaves the texture visible.
void Creature::updateShield()
{
    m_showShieldTexture = !m_showShieldTexture;
    if (m_shield != 0 && m_shieldBlink)
        g_dispatcher.scheduleEvent([self = self()] { self->updateShield(); }, g_gameConfig.getShieldBlinkTicks());
    else if (!m_shieldBlink)
        m_showShieldTexture = true;
}

void Creature::setEmblemTexture(const std::string& file)
{
    m_emblemTexture = g_textures.getTexture(file);
}

void Creature::setTypeTexture(const std::string& file)
{
    m_typeTexture = g_textures.getTexture(file);
}

void Creature::setIconTexture(const std::string& file)
{
    m_iconTexture = g_textures.getTexture(file);
}

void Creature::setTypingIconTexture(const std::string& file)
{
    m_typingIconTexture = g_textures.getTexture(file);
}

void Creature::setIconsTexture(const std::string& file, const Rect& clip, uint16_t value)
{
    iconsHolder().images.push_back({g_textures.getTexture(file), clip, value});
}

void Creature::addTimedSquare(uint8_t colorIndex)
{
    m_showTimedSquare = true;
    m_timedSquareColor = colorIndex == 0 ? Color::black : Color::from8bit(colorIndex, 1.0f);
    g_dispatcher.scheduleEvent([self = self()] { self->m_showTimedSquare = false; }, g_gameConfig.getVolatileSquareDuration());
}

void Creature::showStaticSquare(const Color& color)
{
    m_staticSquareColor = color;
    m_showStaticSquare = true;
}

void Creature::setMountShader(const std::string& name)
{
    // Reset first, so an unknown shader name leaves the mount with id 0 instead of its previous
    // shader.
    m_mountShaderId = 0;
    if (const PainterShaderProgramPtr shader = g_shaders.getShader(name))
        m_mountShaderId = shader->getShaderId();
}

// Counts requests instead of storing a flag, because attached effects use the same counter. Two
// disables need two enables before the animation returns, and an extra enable at 0 is ignored.
void Creature::setDisableWalkAnimation(bool disable)
{
    if (disable)
        ++m_disableWalkAnimationCount;
    else if (m_disableWalkAnimationCount > 0)
        --m_disableWalkAnimationCount;
}

void Creature::setBounce(uint8_t minHeight, uint8_t height, uint16_t speed)
{
    m_bounce.minHeight = minHeight;
    m_bounce.height = height;
    m_bounce.speed = speed;
    m_bounce.timer.restart();
}

// Sends the opcode and one byte, 1 while typing and 0 otherwise. Nothing is sent while offline,
// dead, or without a local player or protocol connection.
void Creature::sendTyping()
{
    ThingsSession& session = thingsSession();
    if (!g_sessionState.isOnline() || !session.getLocalPlayer() || g_sessionState.isDead() || !session.isProtocolConnected())
        return;
    const OutputMessagePtr message = OutputMessage::create();
    message->addU8(kTypingOpcode);
    message->addU8(m_typing ? 1 : 0);
    session.send(message);
}

void Creature::setText(const std::string& text, const Color& color)
{
    if (!m_text)
        m_text = std::make_shared<StaticText>();
    // Unchanged text is not set again; only its color is refreshed.
    if (m_text->getText() != text)
        m_text->setText(text);
    m_text->setColor(color);
}

std::string Creature::getText() const
{
    return m_text ? m_text->getText() : std::string();
}

// Replaces the information widget. The old one is removed from the world's table first unless it
// is already destroyed, and null just clears the slot. The new one is entered with this creature
// as owner unless the table has it already.
void Creature::setWidgetInformation(const UIWidgetPtr& widget)
{
    if (widget == m_widgetInformation)
        return;
    ThingsWorld& world = thingsWorld();
    if (m_widgetInformation && !m_widgetInformation->isDestroyed())
        world.removeAttachedWidget(m_widgetInformation);
    m_widgetInformation = widget;
    if (!widget)
        return;
    widget->setDraggable(false);
    if (!world.isWidgetAttached(widget))
        world.addAttachedWidget(widget, self());
}

void Creature::attachPaperdoll(const PaperdollPtr& paperdoll)
{
    if (!paperdoll)
        return;
    paperdoll->setDirection(m_direction);
    // The list stays sorted by ascending priority, which this search depends on. A newcomer goes
    // behind its equals: 3 joins 1, 3, 5 as 1, 3, 3, 5.
    const auto higher = std::upper_bound(m_paperdolls.begin(), m_paperdolls.end(), paperdoll->getPriority(),
        [](uint8_t priority, const PaperdollPtr& other) { return priority < other->getPriority(); });
    m_paperdolls.insert(higher, paperdoll);
    // The script runs later from the dispatcher, when the paperdoll is already in the list; the
    // event holds both objects until then.
    g_dispatcher.addEvent([self = self(), paperdoll] { paperdoll->callLuaField("onAttach", self); });
}

bool Creature::detachPaperdollById(uint16_t id)
{
    const auto found =
        std::find_if(m_paperdolls.begin(), m_paperdolls.end(), [id](const PaperdollPtr& paperdoll) { return paperdoll->getId() == id; });
    if (found == m_paperdolls.end())
        return false;
    // Holds the paperdoll through the script call, which may change the list and leave the
    // iterator invalid. For the same reason the removal below searches by pointer.
    const PaperdollPtr paperdoll = *found;
    paperdoll->callLuaField("onDetach", self());
    // The script may have changed the list.
    std::erase(m_paperdolls, paperdoll);
    return true;
}

void Creature::detachPaperdollsBySlot(uint8_t slot)
{
    // Matches are collected first, since a script that attaches or detaches paperdolls would break
    // a loop over the live list. Each one is still in the list while its own onDetach runs.
    std::vector<PaperdollPtr> detached;
    std::copy_if(m_paperdolls.begin(), m_paperdolls.end(), std::back_inserter(detached),
        [slot](const PaperdollPtr& paperdoll) { return paperdoll->getSlot() == slot; });
    const CreaturePtr owner = self();
    for (const PaperdollPtr& paperdoll : detached) {
        paperdoll->callLuaField("onDetach", owner);
        // The script may have changed the list.
        std::erase(m_paperdolls, paperdoll);
    }
}

PaperdollPtr Creature::getPaperdollById(uint16_t id) const
{
    for (const PaperdollPtr& paperdoll : m_paperdolls) {
        if (paperdoll->getId() == id)
            return paperdoll;
    }
    return nullptr;
}

void Creature::clearPaperdolls()
{
    // Here the list is emptied before any script runs, so a handler sees no paperdolls, and one it
    // attaches survives the clearing.
    const std::vector<PaperdollPtr> detached = std::move(m_paperdolls);
    m_paperdolls.clear();
    const CreaturePtr owner = self();
    for (const PaperdollPtr& paperdoll : detached)
        paperdoll->callLuaField("onDetach", owner);
}

ThingType* Creature::getThingType() const
{
    const ThingCategory category = m_outfit.getCategory();
    if (category > ThingCategoryMissile)
        return nullptr;
    // Creature outfits are looked up by look type, the other categories by aux type. An id of 0
    // means there is nothing to draw.
    const uint16_t id = category == ThingCategoryCreature ? m_outfit.getLookType() : m_outfit.getAuxType();
    if (id == 0)
        return nullptr;
    return g_things.getThingTypePtr(id, category);
}

ThingType* Creature::getMountType() const
{
    if (m_outfit.getMount() == 0)
        return nullptr;
    return g_things.getThingTypePtr(m_outfit.getMount(), ThingCategoryCreature);
}

Point Creature::getDisplacement() const
{
    switch (m_outfit.getCategory()) {
    case ThingCategoryEffect: {
        // An effect look shifts by 8 pixels per unit of sprite scale on both axes: scale 2 gives
        // (16, 16).
        const int shift = 8 * g_gameConfig.getSpriteScale();
        return {shift, shift};
    }
    case ThingCategoryItem: return {};
    default: return Thing::getDisplacement();
    }
}

int Creature::getDisplacementX() const
{
    return walkDisplacement().x;
}

int Creature::getDisplacementY() const
{
    return walkDisplacement().y;
}

// Measures the largest drawn size once and keeps it until the outfit changes. Of the arguments
// only yPattern has an effect, and only on the call that fills the cache.
int Creature::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase)
{
    (void)layer;
    (void)xPattern;
    (void)zPattern;
    (void)animationPhase;
    if (m_exactSize != 0)
        return m_exactSize;

    int size = 0;
    ThingType* type = getThingType();
    if (type && m_outfit.getCategory() == ThingCategoryCreature) {
        const int z = m_outfit.getMount() > 0 ? 1 : 0;
        for (int l = 0; l < type->getLayers(); ++l)
            size = std::max(size, type->getExactSize(l, 0, yPattern, z, 0));
        // Rider and mount share one size, so the larger counts: layers of 40 and 64 with a mount
        // of 96 give 96.
        if (ThingType* mount = getMountType())
            size = std::max(size, mount->getExactSize(0, 0, 0, 0, 0));
    } else if (type) {
        size = type->getExactSize(0, 0, 0, 0, 0);
    }
    // The cache is a single byte, hence the cap of 255. The sprite size as lower bound keeps the
    // result from being 0, which would read as not measured.
    m_exactSize = static_cast<uint8_t>(std::min(255, std::max<int>(size, g_gameConfig.getSpriteSize())));
    return m_exactSize;
}

Light Creature::getLight() const
{
    const ThingType* type = getThingType();
    Light light = type ? type->getLight() : Light();
    // The creature's own light replaces that of its type when it has a color and is at least as
    // strong, so a tie goes to the creature.
    if (m_light.color != 0 && m_light.intensity >= light.intensity)
        light = m_light;
    return light;
}

bool Creature::hasLight() const
{
    return hasTypeFlag(ThingFlagLight) || getLight().intensity > 0;
}

void Creature::onPositionChange(const Position& newPosition, const Position& oldPosition)
{
    // The session hears of the local player's move before the scripts do.
    if (isLocalPlayer())
        thingsSession().onLocalPlayerMoved(newPosition, oldPosition);
    callLuaField("onPositionChange", newPosition, oldPosition);
}

void Creature::onEffectAttaching(const AttachedEffectPtr& effect)
{
    // Raises the counter that onEffectDetached lowers again, so several such effects can overlap.
    if (effect->isDisabledWalkAnimation())
        ++m_disableWalkAnimationCount;
    if (creatureOrMissileType(*effect))
        effect->setDirection(m_direction);
}

void Creature::onEffectAttached(const AttachedEffectPtr& effect)
{
    // Only one transform applies at a time: while the outfit is already a transformed one, a
    // further effect leaves it alone and saves nothing.
    if (!effect->isTransform() || m_outfit.isTransform())
        return;
    const ThingCategory category = effect->getCategory();
    if (category > ThingCategoryMissile)
        return;
    const ThingType* type = g_things.getThingTypePtr(effect->getThingId(), category);
    if (!type)
        return;
    // The current look is saved in the effect before it is replaced, because onEffectDetached
    // restores it from there.
    effect->setOutfit(m_outfit);
    Outfit transformed = m_outfit;
    transformed.setTransform(true);
    transformed.setCategory(category);
    if (category == ThingCategoryCreature)
        transformed.setLookType(type->getId());
    else
        transformed.setAuxType(type->getId());
    setOutfit(transformed, true);
}

void Creature::onEffectDetached(const AttachedEffectPtr& effect)
{
    if (effect->isDisabledWalkAnimation() && m_disableWalkAnimationCount > 0)
        --m_disableWalkAnimationCount;
    // An effect whose saved outfit has no category has nothing to restore, so the current look
    // stays.
    if (effect->isTransform() && effect->getOutfit().getCategory() != ThingInvalidCategory)
        setOutfit(effect->getOutfit(), true);
}

void Creature::onDeath()
{
    // The facing and start time of the death animation are recorded before the script runs; the
    // local player gets no such animation but still reports its death.
    if (g_gameConfig.isShowingDeathAnimation() && !isLocalPlayer()) {
        m_deathDirection = m_direction;
        m_deathTimer.restart();
    }
    callLuaField("onDeath");
}
