/*
 * Keeps the outfit to be shown beside the creature that wears it. Setters and style keys send
 * outfit changes through setOutfit, which makes a creature when there is none and stores the
 * outfit it ended up with. Before a frame is recorded, syncShownThing forces that outfit and the
 * mark colour onto the creature. drawSelf then paints it into a frame buffer, which
 * frameDestination scales into the widget. Anything that writes to the creature belongs in the
 * setters or the sync, not in the drawing methods.
 */
#include "uicreature.h"

#include <client/assets/thingtype.h>
#include <client/things/creature.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>

namespace {

constexpr uint16_t kWalkInPlaceMs = 1000;

// Two sprites a side hold a standing creature drawn up and left from its
// bottom-right cell. A mount takes at least four, and room for the
// creature's exact size and one sprite more, in whole sprites; an odd side
// (only an odd sprite size gives one) takes one sprite more, so that the
// frame's centre falls on a whole pixel.
int frameSideOf(int spriteSize, int exactSize, bool mounted)
{
    if (!mounted)
        return 2 * spriteSize;
    // With sprites of 32, an exact size of 64 needs max(128, 96) = 128, while 100 needs 132, which
    // the next step rounds up to 5 sprites, 160.
    int side = std::max(4 * spriteSize, exactSize + spriteSize);
    side = (side + spriteSize - 1) / spriteSize * spriteSize;
    if (side % 2 != 0)
        side += spriteSize;
    return side;
}

} // namespace

void UICreature::setCreature(const CreaturePtr& creature)
{
    m_creature = creature;
    if (!m_creature) {
        m_outfit = Outfit();
        return;
    }
    m_outfitDirection = m_creature->getDirection();
    m_outfit = m_creature->getOutfit();
    enlistForSync();
}

void UICreature::setOutfit(const Outfit& outfit)
{
    if (!m_creature) {
        m_creature = Creature::create();
        enlistForSync();
    }
    // The creature's scripts hear of the change and may hand the widget
    // another creature, or none, meanwhile.
    const CreaturePtr creature = m_creature;
    creature->setDirection(m_outfitDirection);
    creature->setOutfit(outfit, true);
    // Read back rather than copied from the argument: syncShownThing compares against this value,
    // so an outfit the creature altered on taking it would otherwise be applied again before each
    // recorded frame.
    m_outfit = creature->getOutfit();
    m_shader.applyTo(*creature);
    updateWalking();
}

void UICreature::setCreatureSize(uint8_t size)
{
    m_creatureSize = size;
    setRect(Rect(getRect().topLeft(), Size(size, size)));
}

void UICreature::setDirection(Zmb::Direction direction)
{
    m_outfitDirection = direction;
    if (m_creature)
        m_creature->setDirection(direction);
}

void UICreature::setAnimate(bool animate)
{
    m_animate = animate;
    updateWalking();
}

void UICreature::setIdleAnimate(bool idleAnimate)
{
    m_idleAnimate = idleAnimate;
    updateWalking();
}

void UICreature::setStaticWalking(bool staticWalking)
{
    m_staticWalking = staticWalking;
    updateWalking();
}

Zmb::Direction UICreature::getDirection() const
{
    return m_creature ? m_creature->getDirection() : Zmb::InvalidDirection;
}

void UICreature::setShader(std::string_view name)
{
    m_shader.set(name, m_creature.get());
}

bool UICreature::hasShader() const
{
    return ThingShaderSlot::isApplied(m_creature.get());
}

void UICreature::updateWalking()
{
    if (m_creature)
        m_creature->setStaticWalking(m_animate || m_idleAnimate || m_staticWalking ? kWalkInPlaceMs : 0);
}

Outfit UICreature::currentOutfit()
{
    // Dressing the new creature runs scripts that may take it away again, hence the second test
    // and the fallback to the stored outfit.
    if (!m_creature)
        setOutfit(Outfit());
    return m_creature ? m_creature->getOutfit() : m_outfit;
}

// Changes one colour index on a copy and sends the whole outfit through setOutfit, so each colour
// key in a style node tells the scripts separately. The value is cut to its low eight bits: 256
// becomes 0.
void UICreature::applyColorKey(void (Outfit::*setIndex)(uint8_t), int value)
{
    Outfit outfit = currentOutfit();
    // The outfit refreshes the colour only when the index changes.
    (outfit.*setIndex)(static_cast<uint8_t>(value));
    setOutfit(outfit);
}

void UICreature::onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "creature-center") {
            setCenter(node->value<bool>());
        } else if (tag == "creature-size") {
            setCreatureSize(static_cast<uint8_t>(node->value<int>()));
        } else if (tag == "outfit-id") {
            const int lookType = node->value<int>();
            Outfit outfit = currentOutfit();
            // isOutfitDrawn tests the look type only in the creature category, so an outfit that
            // showed something else before has to change category too.
            outfit.setCategory(ThingCategoryCreature);
            outfit.setLookType(static_cast<uint16_t>(lookType));
            setOutfit(outfit);
        } else if (tag == "outfit-head") {
            applyColorKey(&Outfit::setHead, node->value<int>());
        } else if (tag == "outfit-body") {
            applyColorKey(&Outfit::setBody, node->value<int>());
        } else if (tag == "outfit-legs") {
            applyColorKey(&Outfit::setLegs, node->value<int>());
        } else if (tag == "outfit-feet") {
            applyColorKey(&Outfit::setFeet, node->value<int>());
        } else if (tag == "outfit-direction") {
            // Stored only: the creature turns with the next setOutfit, so outfit keys later in the
            // node pick this direction up.
            m_outfitDirection = static_cast<Zmb::Direction>(node->value<int>());
        } else if (tag == "animate") {
            setAnimate(node->value<bool>());
        } else if (tag == "idle-animate") {
            setIdleAnimate(node->value<bool>());
        } else if (tag == "static-walking") {
            setStaticWalking(node->value<bool>());
        }
    }
    UIWidget::onStyleApply(styleName, styleNode);
}

void UICreature::syncShownThing()
{
    if (isDestroyed() || !m_creature)
        return;
    if (m_creature->getOutfit() != m_outfit) {
        m_creature->setOutfit(m_outfit, false);
        m_outfit = m_creature->getOutfit();
    }
    // Writes only a colour that differs; white marks nothing.
    m_creature->setMarked(getImageColor());
    // The creature keeps its size once asked: the recording tasks that draw
    // it then only read it.
    m_creature->getExactSize();
}

bool UICreature::isOutfitDrawn() const
{
    switch (m_outfit.getCategory()) {
    case ThingInvalidCategory: return false;
    case ThingCategoryCreature: return m_outfit.getLookType() != 0;
    default: return m_outfit.getAuxType() != 0;
    }
}

void UICreature::drawSelf(DrawPoolType pool)
{
    // drawShownCreature dereferences the current pool, so its absence has to end the call here.
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    UIWidget::drawSelf(pool);
    if (m_creature && isOutfitDrawn() && m_creature->canDraw())
        drawShownCreature();
}

void UICreature::drawShownCreature()
{
    DrawPool& pool = *g_drawPool.getCurrentPool();
    const int spriteSize = g_gameConfig.getSpriteSize();
    const int exactSize = std::max(m_creature->getThingType()->getRealSize(), m_creature->getExactSize());
    const int frame = frameSideOf(spriteSize, exactSize, m_outfit.getMount() != 0);
    pool.bindFrameBuffer(Size(frame, frame));

    // Where the creature's bottom-right cell starts. With sprites of 32 and a frame of 64, a
    // centred creature of exact size 32 gets 32 + 16 - 32 = 16, leaving 16 pixels on either side;
    // one of 64 gets 32, as does one that is not centred.
    const int base = m_centered ? exactSize + (frame - exactSize) / 2 - spriteSize : frame / 2;
    const Point at = Point(base, base) + m_creature->getDisplacement();
    m_creature->drawOutfit(at, Color::white);
    // A second pass over the same spot lays the colour on the outfit; a mark wins over a
    // highlight, so the two never add up.
    if (m_creature->isMarked())
        m_creature->drawOutfit(at, m_creature->getMarkedColor());
    else if (m_creature->isHighlighted())
        m_creature->drawOutfit(at, m_creature->getHighlightColor());

    pool.releaseFrameBuffer(frameDestination(frame, spriteSize));
}

Rect UICreature::frameDestination(int frame, int spriteSize) const
{
    Rect area = getPaddingRect();
    if (m_creatureSize != 0) {
        const int side = m_creatureSize;
        if (m_centered && area.size() != Size(side, side))
            area.translate((area.width() - side) / 2, (area.height() - side) / 2);
        area = Rect(area.topLeft(), Size(side, side));
    }
    const int side = std::min(area.width(), area.height());
    // A frame of two sprites a side fills the square; a larger one is
    // scaled alike, its standing cell kept in place.
    if (side <= 0)
        return {};
    const float scale = static_cast<float>(side) / static_cast<float>(2 * spriteSize);
    const int size = std::max(1, static_cast<int>(static_cast<float>(frame) * scale + 0.5f));
    // For a mounted frame of 128 with sprites of 32 in a square of 64, the scale is 1 and the
    // offset 32: the frame starts 32 pixels up and left of the square, and its centre at 64 lands
    // on 32, where a frame of 64 has its own.
    const int offset = static_cast<int>(static_cast<float>(frame / 2 - spriteSize) * scale + 0.5f);
    return Rect(area.x1 + (area.width() - side) / 2 - offset, area.y1 + (area.height() - side) / 2 - offset, size, size);
}
