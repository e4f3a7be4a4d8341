// The drawing of a creature: its squares, the death fade, growth, the mount
// and the outfit with addons and colour bands (through a shader's frame
// buffer when the shader asks for one), paperdolls, attached effects,
// lights, and the information block above its head.

#include "creature.h"

#include "attachedeffect.h"
#include "effectalphasource.h"
#include "paperdoll.h"
#include "statictext.h"

#include <client/assets/lightview.h>
#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/version/gamefeature.h>
#include <client/version/gameversion.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace {

// Paints a creature in separate passes: the body, its light, and the name, bars and icons above
// it. The body pass places the sprite by walk offset, death slide and growth, then draws the
// outfit once in white and, for a mark, highlight or tint, once more as a one-colour silhouette.
// The passes work through state of the current pool (scale, opacity, shader, composition mode,
// draw order), and whoever changes it must put it back, since later drawings share the pool. The
// health bar reads a shown value that has to be advanced earlier in the frame, so that several
// tasks can draw the same creature.
constexpr int64_t kDeathFadeMillis = 700;
constexpr uint16_t kFirstVersionWithoutNpcHealth = 1100;
constexpr uint16_t kFirstIconListVersion = 1281;
constexpr int kBarWidth = 31;
constexpr int kBarHeight = 4;
constexpr int kNameGap = 12;
// A full bar fills 100 * 0.29 = 29 pixels, the width of 31 less one border pixel at each end.
// Change it together with the bar width.
constexpr float kBarFillPerPercent = 0.29f;

const Color kCoveredColor(0x60, 0x60, 0x60);
const Color kNpcInformationFill(0x66, 0xCC, 0xFF);
const Color kManaColor(0x00, 0x00, 0xFF);
const Color kManaShieldColor(0x80, 0x00, 0x80);
const Color kHarmonyColor(0xFF, 0x98, 0x54);
const Color kHarmonyEmptyColor(0x40, 0x40, 0x40);
const Color kSereneColor(0xD4, 0x37, 0xFF);

// Game feature 33: NPCs at full health show their own colour; 130: the
// harmony bar.
constexpr auto kNpcInformationColor = static_cast<Zmb::GameFeature>(33);
constexpr auto kHarmonyFeature = static_cast<Zmb::GameFeature>(130);

// Falls back to 1 without a current pool, so offsets computed from it stay unscaled rather than
// collapsing to 0.
float poolScale()
{
    const DrawPool* pool = g_drawPool.getCurrentPool();
    return pool ? pool->getScaleFactor() : 1.0f;
}

int phaseTicks(uint16_t ticks)
{
    // A setting of 0 would divide by zero: it counts as 1.
    return std::max<int>(ticks, 1);
}

// Decides who gets the mana shield bar. The ids are not contiguous, so a range test would take in
// others.
bool isSorcererOrDruid(uint8_t vocation)
{
    return vocation == 3 || vocation == 4 || vocation == 13 || vocation == 14;
}

// Decides who gets the harmony bar.
bool isMonk(uint8_t vocation)
{
    return vocation == 5 || vocation == 9 || vocation == 10 || vocation == 15;
}

// The inner fill of a bar for a value 0..100.
void drawBar(const Rect& bar, float value, const Color& fill)
{
    // The black rect covers the whole bar and the fill lies one pixel inside it, which leaves a
    // black frame.
    g_drawPool.addFilledRect(bar, Color::black);
    // The width is cut to whole pixels: 50 gives 14.5 and fills 14, while 3 gives 0.87 and fills
    // nothing.
    const int width = static_cast<int>(std::clamp(value, 0.0f, 100.0f) * kBarFillPerPercent);
    if (width > 0)
        g_drawPool.addFilledRect(Rect(bar.left() + 1, bar.top() + 1, width, bar.height() - 2), fill);
}

// Type sizes come from asset files: a frame buffer larger than the GL
// allows is not asked for, and each such type is named once.
bool fitsFrameBuffer(const ThingType& type, int side)
{
    // A limit of 0 or less means no known maximum, and every size is then accepted.
    const int limit = g_graphics.getMaxTextureSize();
    if (limit <= 0 || side <= limit)
        return true;
    // Creatures can be drawn by several tasks at once, so the shared set of types already logged
    // needs the lock.
    static std::mutex lock;
    static std::unordered_set<const ThingType*> logged;
    const std::lock_guard guard(lock);
    // insert reports true the first time a type enters the set; without this the warning would
    // repeat with every drawing.
    if (logged.insert(&type).second)
        g_logger.warning("creature outfit {} needs a frame buffer of {} pixels a side, above the largest texture ({}); drawn without it",
            type.getId(), side, limit);
    return false;
}

// A bar right below another, sharing its last row.
Rect barBelow(const Rect& previous)
{
    // Rect edges are inclusive: a bar on rows 10 to 13 gives one on rows 13 to 16, again 4 high,
    // so the two frames share a black row.
    return Rect(Point(previous.left(), previous.bottom()), Point(previous.right(), previous.bottom() + previous.bottom() - previous.top()));
}

// Moves the rect inside the bounds without shrinking it.
Rect boundInside(Rect rect, const Rect& bounds)
{
    // Right and bottom are checked last and win: a rect wider than the bounds ends flush with
    // their right edge and sticks out on the left.
    if (rect.left() < bounds.left())
        rect.moveLeft(bounds.left());
    if (rect.top() < bounds.top())
        rect.moveTop(bounds.top());
    if (rect.right() > bounds.right())
        rect.moveRight(bounds.right());
    if (rect.bottom() > bounds.bottom())
        rect.moveBottom(bounds.bottom());
    return rect;
}

}

// Draws nothing without a pool, for an invisible creature that is no player, or for a dead one
// past its fade. The scale and opacity set on the way are restored at the end, so no return may be
// added between setting and restoring them.
void Creature::draw(const Point& dest, bool drawThings, LightView* lightView)
{
    (void)lightView;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;
    // Health 0 alone hides a creature; this window of 700 ms keeps it drawn a little longer. The
    // local player gets no fade and disappears at once.
    const bool fading = g_gameConfig.isShowingDeathAnimation() && m_healthPercent == 0 && !isLocalPlayer() &&
        m_deathTimer.ticksElapsed() < kDeathFadeMillis;
    if (isInvisible() && !isPlayer())
        return;
    if (!canDraw() || (m_healthPercent == 0 && !fading) || !drawThings)
        return;

    const float scale = pool->getScaleFactor();
    // Drawn before the death slide and growth are applied, so the squares keep to the map square
    // while the sprite moves or grows.
    drawSquares(dest, scale);

    Point at = dest + Point(static_cast<int>(m_walkOffset.x * scale), static_cast<int>(m_walkOffset.y * scale));
    if (fading) {
        // The timer is read again here and may have passed 700 since the test above; the cap keeps
        // the opacity from going below 0.
        const float t = std::min(static_cast<float>(m_deathTimer.ticksElapsed()) / kDeathFadeMillis, 1.0f);
        // With s = (3 - 2t) * t * t, a smooth rise from 0 to 1, a is 9 * s * s and b is 18 * s. At
        // 350 ms t and s are 0.5, so scale 1 gives a = 2 and b = 9; at the end they reach 9 and
        // 18.
        const int a = static_cast<int>(std::lround((3 - 2 * t) * t * t * (27 - 18 * t) * t * t * scale));
        const int b = static_cast<int>(std::lround((54 - 36 * t) * t * t * scale));
        // The slide follows the facing: North goes left and down, East left and up, and the
        // remaining directions right and up.
        switch (m_direction) {
        case Zmb::North: at += Point(-a, b); break;
        case Zmb::East: at += Point(-a, -b); break;
        default: at += Point(a, -b); break;
        }
        pool->setOpacity(1.0f - t);
    }

    // Growth around the centre of the sprite.
    const float grown = getScaleFactor() + scale - 1.0f;
    pool->setScaleFactor(grown);
    // The sprite grows from its top left corner, so it is moved back by half of the extra size.
    // With size 32, displacement 8 and 0.5 of growth, the shift is -20 * 0.5 = -10 pixels.
    if (grown != scale) {
        const int size = g_gameConfig.getSpriteSize();
        const Point displacement = getDisplacement();
        at.x += static_cast<int>(static_cast<int>((displacement.x + size) * -0.5f) * (grown - scale));
        at.y += static_cast<int>(static_cast<int>((displacement.y + size) * -0.5f) * (grown - scale));
    }

    drawOutfit(at, Color::white);
    // At most one silhouette is laid over the normal pass: a mark wins over a highlight, and a
    // highlight over the draw colour.
    if (isMarked())
        drawOutfit(at, getMarkedColor());
    else if (isHighlighted())
        drawOutfit(at, getHighlightColor());
    else if (m_drawColor != Color::white)
        drawOutfit(at, pulsing(m_drawColor));

    pool->setScaleFactor(scale);
    if (fading)
        pool->setOpacity(1.0f);
}

void Creature::drawSquares(const Point& dest, float scale) const
{
    const Point displacement = getDisplacement();
    // At small scales 2 * scale is cut to 0; the minimum of 1 keeps the outline visible.
    const int width = std::max(1, static_cast<int>(2 * scale));
    if (m_showTimedSquare) {
        // Starts 2 pixels in and is 28 wide, so on a 32 pixel square it leaves 2 pixels on each
        // side and lies within the static square.
        const Point corner = m_walkOffset - displacement + Point(2, 2);
        const Point topLeft = dest + Point(static_cast<int>(corner.x * scale), static_cast<int>(corner.y * scale));
        const int side = static_cast<int>(28 * scale);
        g_drawPool.addBoundingRect(Rect(topLeft, Size(side, side)), m_timedSquareColor, static_cast<uint16_t>(width));
    }
    if (m_showStaticSquare) {
        const Point corner = m_walkOffset - displacement;
        const Point topLeft = dest + Point(static_cast<int>(corner.x * scale), static_cast<int>(corner.y * scale));
        const int side = static_cast<int>(g_gameConfig.getSpriteSize() * scale);
        g_drawPool.addBoundingRect(Rect(topLeft, Size(side, side)), m_staticSquareColor, static_cast<uint16_t>(width));
    }
}

// Runs once per pass and in a fixed order from back to front: effects below, lower paperdolls,
// mount, outfit, upper paperdolls, effects on top. Effects belong to the normal pass alone. In a
// silhouette pass a shader is set for the whole call, so each way out has to reset it.
void Creature::drawOutfit(const Point& dest, const Color& color)
{
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;
    const float scale = pool->getScaleFactor();
    // White is the sign for the normal pass, so a pure white mark would draw the full outfit again
    // instead of a silhouette.
    const bool normalPass = color == Color::white;
    // `at` takes the jump, bounce and mount shifts while `dest` stays on the ground; attached
    // effects get both points.
    Point at = dest;
    if (m_jumpOffset != PointF()) {
        at.x -= static_cast<int>(std::lround(scale * m_jumpOffset.x));
        at.y -= static_cast<int>(std::lround(scale * m_jumpOffset.y));
    } else if (m_bounce.height > 0 && m_bounce.speed > 0) {
        // A triangle wave: with height 8 at scale 1 the period is 16, and the lift runs 0, 8 at p
        // = 8, 4 at p = 12, then back to 0, with the minimum height added throughout. Speed is the
        // time for 100 units, so 400 makes one unit last 4 ms. The period is at least 1 to keep
        // the modulo valid.
        const int64_t elapsed = m_bounce.timer.ticksElapsed() * 100 / m_bounce.speed;
        const float height = m_bounce.height * scale;
        const int64_t period = std::max<int64_t>(static_cast<int64_t>(2 * height), 1);
        const float p = static_cast<float>(elapsed % period);
        at.y -= static_cast<int>(m_bounce.minHeight * scale + height - std::abs(height - p));
    }

    if (normalPass) {
        drawAttachedEffect(dest, at, nullptr, false);
    } else if (PainterShaderProgram* silhouette = g_painter ? g_painter->getReplaceColorShader() : nullptr) {
        pool->setShaderProgram(silhouette);
    }

    // Captures by reference, so the effects on top use `at` as it stands when this is called,
    // including the shifts made for a mount.
    auto finish = [&] {
        if (!normalPass) {
            pool->resetShaderProgram();
            return;
        }
        drawAttachedEffect(dest, at, nullptr, true);
        drawAttachedParticlesEffect(dest);
    };
    // While an owner hides the creature its effects and particles still draw; just the body is
    // left out.
    if (getOwnerHiddenCount() > 0) {
        finish();
        return;
    }

    const int phase = getCurrentAnimationPhase(false);
    drawPaperdolls(at, phase, false, color);

    // An outfit shown as an item or effect has no mount, addons or upper paperdolls, so it takes a
    // shorter path.
    if (m_outfit.getCategory() != ThingCategoryCreature) {
        if (ThingType* type = getThingType()) {
            drawOtherCategory(*type, at, color, normalPass);
            finish();
        } else if (!normalPass) {
            pool->resetShaderProgram();
        }
        return;
    }

    ThingType* type = getThingType();
    if (m_outfit.getMount() > 0) {
        ThingType* mount = getMountType();
        // Mount and rider are drawn together or not at all.
        if (!mount || !type) {
            if (!normalPass)
                pool->resetShaderProgram();
            return;
        }
        // The mount's displacement is taken off, and the outfit's is added after the mount is
        // drawn. With 8 and 5 at scale 2 the mount sits at -16 and the rider at -16 + 10 = -6 on
        // each axis.
        const Point mountShift = mount->getDisplacement();
        at -= Point(static_cast<int>(mountShift.x * scale), static_cast<int>(mountShift.y * scale));
        // Left out of the silhouette pass, where it would replace the one-colour shader.
        if (normalPass && m_mountShaderId > 0) {
            if (const PainterShaderProgramPtr shader = g_shaders.getShaderById(m_mountShaderId))
                pool->setShaderProgram(shader.get(), true);
        }
        // The mount has its own animation phase, separate from the rider's.
        mount->draw(at, 0, m_patternX, 0, 0, getCurrentAnimationPhase(true), color, true, nullptr);
        const Point outfitShift = type->getDisplacement();
        at += Point(static_cast<int>(outfitShift.x * scale), static_cast<int>(outfitShift.y * scale));
    }
    if (!type) {
        if (!normalPass)
            pool->resetShaderProgram();
        return;
    }

    const PainterShaderProgramPtr shader = m_shaderId > 0 ? g_shaders.getShaderById(m_shaderId) : nullptr;
    // The buffer is a square with room for all tiles of the type: 2 by 2 tiles of 32 give 128 a
    // side at scale 1. The minimum of 2 gives a single tile 64, which leaves a margin around it.
    const int side = static_cast<int>(std::max(type->getWidth() * type->getHeight(), 2) * g_gameConfig.getSpriteSize() * scale);
    // If any of these conditions fails, the outfit is drawn straight into the pool, and the shader
    // is then set anew for each row.
    if (normalPass && shader && shader->isUseFramebuffer() && fitsFrameBuffer(*type, side)) {
        const int visible = type->getVisibleHeight();
        // The outfit is drawn `half` pixels into the buffer and the target starts `half` pixels
        // before `at`, so the two cancel out. A side of 128 and a visible height of 64 give 32.
        const int half = static_cast<int>((side - visible) * 0.5f);
        const Rect target(at.x - half, at.y - half, side, side);
        pool->setShaderProgram(shader.get(), true);
        pool->bindFrameBuffer(target.size());
        drawOutfitLayers(*type, Point(half, half), phase, color, normalPass, true);
        pool->releaseFrameBuffer(target);
        // Without this the upper paperdolls and the effects would be drawn with the outfit's
        // shader as well.
        pool->resetShaderProgram();
    } else {
        drawOutfitLayers(*type, at, phase, color, normalPass, false);
    }
    drawPaperdolls(at, phase, true, color);
    finish();
}

void Creature::drawOutfitLayers(ThingType& type, const Point& dest, int phase, const Color& color, bool normalPass, bool throughFrameBuffer)
{
    // The colour bands are left out of a silhouette, which has a single colour, and for types
    // without mask layers.
    const bool bands = m_drawOutfitColor && normalPass && type.getLayers() > 1;
    for (int row = 0; row < type.getNumPatternY(); ++row) {
        // Row 0 is the outfit itself and row n is the addon of bit n - 1: addons 2 skips row 1 and
        // draws row 2.
        if (row > 0 && (m_outfit.getAddons() & (1 << (row - 1))) == 0)
            continue;
        // Holds for one draw, so it is repeated per row and the masks below do not get it. Within
        // a frame buffer the shader is already set for the whole outfit.
        if (normalPass && !throughFrameBuffer)
            setShaderForNextDraw();
        type.draw(dest, 0, m_patternX, row, m_patternZ, phase, color, true, nullptr);
        if (!bands)
            continue;
        DrawPool* const pool = g_drawPool.getCurrentPool();
        // Each mask layer multiplies its colour into the row just drawn, so layer 0 must come
        // first. The mode goes back to normal before the next row, whose base image would
        // otherwise be multiplied too.
        pool->setCompositionMode(CompositionMode::Multiply);
        // The head is layer 4; body, legs and feet follow as 1 to 3.
        type.draw(dest, 4, m_patternX, row, m_patternZ, phase, m_outfit.getHeadColor(), true, nullptr);
        type.draw(dest, 1, m_patternX, row, m_patternZ, phase, m_outfit.getBodyColor(), true, nullptr);
        type.draw(dest, 2, m_patternX, row, m_patternZ, phase, m_outfit.getLegsColor(), true, nullptr);
        type.draw(dest, 3, m_patternX, row, m_patternZ, phase, m_outfit.getFeetColor(), true, nullptr);
        pool->setCompositionMode(CompositionMode::Normal);
    }
}

// Animates by the shared clock or the type's idle animator rather than by steps, and uses pattern
// 0 throughout, so the facing has no influence.
void Creature::drawOtherCategory(ThingType& type, const Point& dest, const Color& color, bool normalPass)
{
    const bool effect = m_outfit.getCategory() == ThingCategoryEffect;
    int phases = type.getAnimationPhases();
    int ticks = phaseTicks(g_gameConfig.getItemTicksPerFrame());
    if (effect) {
        ticks = phaseTicks(g_gameConfig.getInvisibleTicksPerFrame());
        // Effects leave out their first and last phase: of 8 phases 6 remain, and the step below
        // moves 0..5 to 1..6.
        phases = std::max(phases - 2, 1);
    }
    int phase = 0;
    if (!effect && type.getIdleAnimator())
        phase = type.getIdleAnimator()->getPhase();
    else if (phases > 1)
        phase = static_cast<int>(g_clock.millis() % (static_cast<int64_t>(phases) * ticks) / ticks);
    if (effect)
        phase = std::min(phase + 1, phases);

    if (normalPass)
        setShaderForNextDraw();
    const float scale = poolScale();
    const Point displacement = getDisplacement();
    const Point at = dest - Point(static_cast<int>(displacement.x * scale), static_cast<int>(displacement.y * scale));
    type.draw(at, 0, 0, 0, 0, phase, color, true, nullptr);
}

// Called twice per pass over the same list, below and above the outfit; each paperdoll gets the
// flag and the list order decides what covers what.
void Creature::drawPaperdolls(const Point& dest, int phase, bool onTop, const Color& color)
{
    const bool mounted = m_outfit.getMount() > 0;
    for (const PaperdollPtr& paperdoll : m_paperdolls)
        paperdoll->draw(dest, phase, mounted, onTop, true, color, nullptr);
}

void Creature::drawAttachedEffect(const Point& dest, const Point& destOnTop, LightView* lightView, bool onTopPass)
{
    if (getAttachedEffects().empty())
        return;
    // The local player is tested before the general player case, which would otherwise claim it.
    const uint8_t kind = isLocalPlayer() ? 1 : isPlayer() ? 2 : 3;
    const float factor = effectAlphaSource().getEffectAlpha(kind);
    // A factor of 0.5 becomes 50. The clamp comes before the cast, since 300 in a byte would wrap
    // to 44 instead of stopping at 255.
    const auto percent = static_cast<uint8_t>(std::clamp(static_cast<int>(factor * 100), 0, 255));
    // Drawn at it, not written into the effects: the map and a creature
    // widget draw a shared creature's effects on two tasks at once.
    AttachableObject::drawAttachedEffect(dest, destOnTop, lightView, onTopPass, percent);
}

void Creature::drawLight(const Point& dest, LightView* lightView)
{
    if (!lightView)
        return;
    // Works on a copy, so the fallbacks for the local player last for this drawing and do not
    // alter the stored light.
    Light light = getLight();
    if (isLocalPlayer()) {
        // Below the sea floor a local player without light gets intensity 2. Elsewhere just the
        // colour is corrected to 215, so an intensity of 0 stays dark there.
        if (m_position.z > g_gameConfig.getSeaFloor()) {
            if (light.intensity == 0)
                light.intensity = 2;
        } else if (light.color == 0 || light.color > 215) {
            light.color = 215;
        }
    }
    const float scale = poolScale();
    const int half = g_gameConfig.getSpriteSize() / 2;
    if (light.intensity > 0) {
        // The light comes from the middle of the square, half a sprite in, and follows the walking
        // creature.
        const Point center = m_walkOffset + Point(half, half);
        lightView->addLightSource(dest + Point(static_cast<int>(center.x * scale), static_cast<int>(center.y * scale)), light);
    }
    drawAttachedLightEffect(dest + Point(static_cast<int>(m_walkOffset.x * scale), static_cast<int>(m_walkOffset.y * scale)), lightView);
    const bool mounted = m_outfit.getMount() > 0;
    for (const PaperdollPtr& paperdoll : m_paperdolls) {
        // Entries for mounted looks start at an offset. Passing the entry's own onTop value lets
        // one call per paperdoll do for the light, where the body needs two.
        const size_t entry = paperdoll->getDirection() + (mounted ? Paperdoll::kFirstMountEntry : 0);
        paperdoll->draw(dest, 0, mounted, paperdoll->getDirControl(entry).onTop, false, Color::white, lightView);
    }
}

Point Creature::informationAnchor(const InformationGeometry& geometry, const Point& dest) const
{
    const Point displacement = g_gameVersion.getFeature(Zmb::GameSignedDisplacement) ? Point() : walkDisplacement();
    const int elevation = getDrawElevation();
    Point jump;
    if (m_jumpOffset != PointF())
        jump = Point(static_cast<int>(std::lround(m_jumpOffset.x)), static_cast<int>(std::lround(m_jumpOffset.y)));
    // Starts at the middle of a 32 pixel square, 2 pixels above its top. An elevation of 8 moves
    // (16, -2) to (8, -10), and a jump lifts the point further.
    const Point offset = Point(16, -2) - displacement + m_walkOffset - Point(elevation, elevation) - jump;
    // A scale and stretches of 1 change no whole number a view holds.
    if (geometry.scale == 1.0f && geometry.horizontalStretch == 1.0f && geometry.verticalStretch == 1.0f)
        return geometry.rect.topLeft() + offset + dest - geometry.drawOffset;
    const float s = geometry.scale;
    // The scale applies to the offset alone, since `dest` and the draw offset are already in pool
    // pixels; the stretch then covers the sum. Offset 17 at scale 1.5 is cut to 25, and with dest
    // 100 and stretch 2 gives 250.
    return {geometry.rect.left() +
            static_cast<int>((static_cast<int>(offset.x * s) + dest.x - geometry.drawOffset.x) * geometry.horizontalStretch),
        geometry.rect.top() + static_cast<int>((static_cast<int>(offset.y * s) + dest.y - geometry.drawOffset.y) * geometry.verticalStretch)};
}

// Works from top to bottom: anchor, name and bar rects, bars, then text and icons. Each bar hangs
// from the one drawn before it, so a bar left out leaves no gap. A dead creature gets no block
// even while its body still fades.
void Creature::drawInformation(const InformationGeometry& geometry, const Point& dest, int flags)
{
    constexpr int kAnyInformation = InformationHealthBar | InformationName | InformationManaBar | InformationHarmonyBar;
    if ((flags & kAnyInformation) == 0 || !geometry.inRange || m_healthPercent == 0 || (isInvisible() && !isPlayer()))
        return;
    // In this mode nothing is painted for a creature without a widget; there is no fallback to the
    // bars.
    if (g_gameConfig.isDrawingInformationByWidget()) {
        if (m_widgetInformation)
            m_widgetInformation->draw(m_widgetInformation->getRect(), DrawPoolType::ForegroundUI);
        return;
    }

    const Point anchor = informationAnchor(geometry, dest);
    int x = anchor.x;
    int y = anchor.y;
    const bool npc = isNpc();

    Color fill = m_informationColor;
    // Covered wins over the NPC colour, and both win over the colour for health. The name uses the
    // same fill as the bar.
    if (m_covered)
        fill = kCoveredColor;
    else if (npc && m_healthPercent == 100 && g_gameVersion.getFeature(kNpcInformationColor))
        fill = kNpcInformationFill;

    // A scale of 0, below 0 or not a number would divide by nothing.
    float informationScale = g_app.getCreatureInformationScale();
    if (!std::isfinite(informationScale) || informationScale <= 0)
        informationScale = 1.0f;
    const bool scaled = informationScale != 1.0f;
    if (scaled) {
        // The block is laid out in units before scaling: 300 at a scale of 1.5 becomes 200.
        x = static_cast<int>(x / informationScale);
        y = static_cast<int>(y / informationScale);
    }

    const Size nameSize = m_nameCache.getTextSize();
    int nameTop = y - kNameGap;
    int barTop = y;
    if (g_gameConfig.isAdjustCreatureInformationBasedCropSize()) {
        // The exact sprite size replaces the fixed gap. With y 100, size 40 and a name 14 high,
        // the name starts at 60 and the bar at 74.
        const int exact = getExactSize();
        nameTop = y - exact;
        barTop = y - (exact - nameSize.height);
    }
    Rect bar(static_cast<int>(x - 15.5f), barTop, kBarWidth, kBarHeight);
    Rect name(static_cast<int>(x - nameSize.width * 0.5f), nameTop, nameSize.width, nameSize.height);
    // Keeps a free row between name and bar for any font height: a name on rows 60 to 73 pushes a
    // bar from 74 to 75.
    if (bar.top() < name.bottom() + 2)
        bar.moveTop(name.bottom() + 2);

    // With a scale the positions are no longer in the view's units, so comparing them with its
    // rect would be wrong.
    if (!scaled) {
        name = boundInside(name, geometry.rect);
        bar = boundInside(bar, geometry.rect);
        // Moving both rects inside can push them onto each other. At the top edge the bar is set
        // below the name, at the bottom edge the name above the bar.
        const bool atTop = name.top() <= geometry.rect.top();
        if (atTop || bar.bottom() >= geometry.rect.bottom()) {
            const uint8_t gap = static_cast<uint8_t>(static_cast<int>(kNameGap * geometry.scale));
            // At scale 1 the distance is 24 for the local player and 12 for others.
            const int v = isLocalPlayer() ? static_cast<int>(2 * geometry.scale * gap) : gap;
            if (atTop)
                bar.moveTop(name.top() + v);
            // The bottom is tested again because the move just above may have changed the bar.
            if (bar.bottom() >= geometry.rect.bottom())
                name.moveTop(bar.top() - v);
        }
    }

    // The lowest bar drawn so far; while empty, the next bar takes the place of the health bar.
    std::optional<Rect> lastBar;
    if ((flags & InformationHealthBar) && !(npc && g_gameVersion.getClientVersion() >= kFirstVersionWithoutNpcHealth)) {
        drawBar(bar, m_shownHealth, fill);
        lastBar = bar;
    }
    OwnBars own;
    const bool isOwn = getOwnBars(own);
    if (flags & InformationManaBar) {
        auto next = [&] { return lastBar ? barBelow(*lastBar) : bar; };
        if (isOwn) {
            // The shield bar comes between health and mana and needs a maximum above 0, so it is
            // absent when there is no shield.
            if (isSorcererOrDruid(own.vocation) && own.maxManaShield > 0) {
                lastBar = next();
                drawBar(*lastBar, own.manaShield, kManaShieldColor);
            }
            lastBar = next();
            drawBar(*lastBar, own.mana, kManaColor);
        } else if (isPlayer()) {
            lastBar = next();
            // A value above 100, such as the initial 101, stands for mana not yet known and shows
            // an empty bar.
            drawBar(*lastBar, m_manaPercent > 100 ? 0 : m_manaPercent, kManaColor);
        }
    }
    // The icons hang from the lowest bar, so they move down as bars are added.
    int iconRow = lastBar ? lastBar->top() : bar.top();
    if ((flags & InformationHarmonyBar) && isOwn && g_gameVersion.getFeature(kHarmonyFeature) && isMonk(own.vocation)) {
        const Rect above = lastBar ? *lastBar : bar;
        const int h = above.bottom() - above.top();
        const Rect harmony(Point(above.left(), above.bottom()), Point(above.right(), above.bottom() + h));
        g_drawPool.addFilledRect(harmony, Color::black);
        // Five segments of 5 pixels with single black columns around them fill the width exactly:
        // 5 * 5 + 6 = 31. The last one covers columns 25 to 29. A harmony of 3 lights the first
        // three.
        for (int i = 0; i < 5; ++i) {
            const Rect segment(
                Point(harmony.left() + 6 * i + 1, harmony.top() + 1), Point(harmony.left() + 6 * i + 5, harmony.bottom() - 1));
            g_drawPool.addFilledRect(segment, i < own.harmony ? kHarmonyColor : kHarmonyEmptyColor);
        }
        const int cx = (harmony.left() + harmony.right()) / 2;
        // A box of 13 pixels centred under the segments, with an inner field of 11 that shows the
        // serene state.
        g_drawPool.addFilledRect(Rect(Point(cx - 6, harmony.bottom()), Point(cx + 6, harmony.bottom() + h)), Color::black);
        g_drawPool.addFilledRect(Rect(Point(cx - 5, harmony.bottom() + 1), Point(cx + 5, harmony.bottom() + h - 1)),
            own.serene ? kSereneColor : kHarmonyEmptyColor);
        iconRow = harmony.bottom();
    }

    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;
    // Name and icons go into the second order, apart from the bars, which were added in the first.
    // The order is set back at the end for whatever is drawn next.
    pool->setDrawOrder(DrawOrder::Second);
    if (flags & InformationName) {
        const PainterShaderProgramPtr shader = m_nameShader.empty() ? nullptr : g_shaders.getShader(m_nameShader);
        // When the pool is already drawing with the one-colour shader, the name keeps it instead
        // of switching to its own.
        const bool shaded = shader && !(g_painter && pool->getShaderProgram() == g_painter->getReplaceColorShader());
        if (shaded)
            pool->setShaderProgram(shader.get());
        m_nameCache.draw(name, fill);
        if (shaded)
            pool->resetShaderProgram();
        // The text appears only together with the name. It is centred on the anchor 15 pixels
        // down, not on the name rect, so moving the name inside the view does not shift it.
        if (m_text && !m_text->getText().empty()) {
            const Size textSize = m_text->getCachedText().getTextSize();
            m_text->drawText(Point(x - textSize.width / 2, y + 15), geometry.rect);
        }
    }
    drawIcons(bar.left(), iconRow);
    if (m_typing && m_typingIconTexture && g_gameConfig.isDrawingTyping())
        g_drawPool.addTexturedPos(m_typingIconTexture, static_cast<int>(x + nameSize.width * 0.5f + 2), name.top() - 4);
    pool->setDrawOrder(DrawOrder::First);
}

// Places the marks in columns from the bar's left edge: for x1 = 100 the shield is at 115, the
// skull at 127 and the type at 139. Skull and single icon share one spot, and the icon, drawn
// later, covers the skull.
void Creature::drawIcons(int x1, int iconRow) const
{
    const int left = static_cast<int>(x1 + 27.5f);
    if (m_skullTexture)
        g_drawPool.addTexturedPos(m_skullTexture, left, iconRow + 5);
    if (m_shieldTexture && m_showShieldTexture)
        g_drawPool.addTexturedPos(m_shieldTexture, static_cast<int>(x1 + 15.5f), iconRow + 5);
    if (m_emblemTexture)
        g_drawPool.addTexturedPos(m_emblemTexture, left, iconRow + 16);
    if (m_typeTexture)
        g_drawPool.addTexturedPos(m_typeTexture, static_cast<int>(x1 + 39.5f), iconRow + 16);
    if (m_iconTexture)
        g_drawPool.addTexturedPos(m_iconTexture, left, iconRow + 5);

    if (!m_iconsHolder || g_gameVersion.getProtocolVersion() < kFirstIconListVersion)
        return;
    int row = 0;
    for (const IconImage& image : m_iconsHolder->images) {
        // Entries without a texture do not advance the row, so the rest close up: drawn images
        // start 5, 19 and 33 pixels below the icon row.
        if (!image.texture)
            continue;
        const Rect iconRect(left, iconRow + 14 * row + 5, image.clip.width(), image.clip.height());
        g_drawPool.addTexturedRect(iconRect, image.texture, image.clip, Color::white);
        ++row;
        if (image.value == 0)
            continue;
        CachedText& text = m_iconsHolder->text;
        const std::string count = std::to_string(image.value);
        // One cached text serves all counts, so it is set before it is measured and drawn, and
        // left alone if it already holds the number.
        if (text.getText() != count)
            text.setText(count);
        const Size textSize = text.getTextSize();
        // Centres the number on the image, rounding up: an image 11 high and a text 8 high give (3
        // + 1) / 2 = 2.
        const int top = iconRect.top() + (iconRect.height() - textSize.height + 1) / 2;
        text.draw(Rect(iconRect.right() + 2, top, textSize.width, textSize.height), Color::white);
    }
}
