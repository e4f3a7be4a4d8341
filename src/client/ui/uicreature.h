#pragma once

#include "declarations.h"
#include "thingshaderslot.h"
#include "thingwidgetsync.h"

#include <client/assets/outfit.h>
#include <client/things/declarations.h>
#include <framework/core/direction.h>
#include <framework/ui/widget/uiwidget.h>

#include <cstdint>
#include <string_view>

// A widget that shows one creature, or a bare outfit on a creature of its
// own, facing a direction and scaled into the widget. A standing creature's
// frame of two sprites a side fills the widget; a mounted one's larger frame
// is scaled alike and shifted so that the rider stays in place.
//
// The widget keeps the outfit it wants shown and forces it, with its image
// colour as the creature's mark, onto the creature before each frame is
// recorded (ThingWidgetSync): a creature a script hands in may be on the map
// as well, drawn there by another recording task in the same frame.
class UICreature : public UIWidget, public ThingWidgetSync
{
public:
    void drawSelf(DrawPoolType pool) override;
    // The shader of the creature, not of the widget.
    void setShader(std::string_view name) override;
    bool hasShader() const override;

    // Takes over the creature's direction and outfit; nil shows none and
    // goes back to the default outfit.
    void setCreature(const CreaturePtr& creature);
    // Dresses the creature, made first when there is none, in the outfit,
    // facing the widget's direction; the creature tells its scripts of the
    // change ("onOutfitChange").
    void setOutfit(const Outfit& outfit);
    // The side of the square the creature is drawn in (0 for the padding
    // rectangle); the widget becomes a square of that side at its top-left.
    void setCreatureSize(uint8_t size);
    // Reaches the creature at once when there is one, else with the next
    // outfit.
    void setDirection(Zmb::Direction direction);
    // Centres the outfit in its frame and the drawing square in the widget.
    void setCenter(bool centered) { m_centered = centered; }
    // Any of the three lets the creature walk in place.
    void setAnimate(bool animate);
    void setIdleAnimate(bool idleAnimate);
    void setStaticWalking(bool staticWalking);

    const CreaturePtr& getCreature() const { return m_creature; }
    uint8_t getCreatureSize() const { return m_creatureSize; }
    // InvalidDirection without a creature.
    Zmb::Direction getDirection() const;
    bool isCentered() const { return m_centered; }
    // Static walking aside.
    bool isAnimating() const { return m_animate || m_idleAnimate; }

protected:
    // The creature's keys in the node's order, then the widget's.
    void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode) override;
    void syncShownThing() override;

private:
    void enlistForSync() { enlist(static_self_cast<UICreature>()); }
    void updateWalking();
    // The outfit the outfit keys change: the creature's, dressed in the
    // default outfit first when there is none.
    Outfit currentOutfit();
    void applyColorKey(void (Outfit::*setIndex)(uint8_t), int value);
    bool isOutfitDrawn() const;
    void drawShownCreature();
    // Where the frame of that side is drawn: empty when the paddings leave
    // no room.
    Rect frameDestination(int frame, int spriteSize) const;

    ThingShaderSlot m_shader;
    CreaturePtr m_creature;
    uint8_t m_creatureSize = 0;
    Zmb::Direction m_outfitDirection = Zmb::South;
    Outfit m_outfit;
    bool m_centered = false;
    bool m_animate = false;
    bool m_idleAnimate = false;
    bool m_staticWalking = false;
};
