// Thing: what every item, effect, missile and creature answers to scripts.
// The kind answers, the ids and positions are virtual: each object answers
// as its own kind.

#include "container.h"
#include "luabindings.h"
#include "thing.h"

#include <client/assets/assetrecordpushes.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>

#include <string_view>

namespace {

// Bound to scripts in place of the member itself: the colour arrives as text, and the Color handed
// to the member is built from it here. The view is read only during the call, so nothing here
// keeps hold of the script's string.
void setMarked(const ThingPtr& thing, std::string_view color)
{
    // With a null thing the call ends quietly, and the text is not turned into a Color at all.
    // Without the test the member would be called through an empty pointer.
    if (thing)
        thing->setMarked(Color(color));
}

// Works as setMarked does, from text to Color to the member of the same name, but for the
// highlight, which scripts query separately through isHighlighted.
void setHighlight(const ThingPtr& thing, std::string_view color)
{
    if (thing)
        thing->setHighlight(Color(color));
}

// The floor argument scripts pass is not used.
void setPosition(const ThingPtr& thing, const Position& position, uint8_t floor)
{
    (void)floor;
    // Only the position reaches the member, so a floor that disagrees with it changes nothing. A
    // null thing is ignored, as in the two functions above.
    if (thing)
        thing->setPosition(position);
}

}

// Fills the script class in two steps: the class is registered with its base, then the members are
// bound to it by name. The quoted name is what scripts call, and the compiler checks only the
// function beside it. Renaming a C++ member therefore leaves scripts working as long as the string
// stays, while a changed string breaks its callers without a build error.
void registerThingBindings()
{
    // AttachableObject is named as the base class here, so this function binds only what Thing
    // adds to it.
    g_lua.registerClass<Thing, AttachableObject>();
    g_lua.bindClassMemberFunction<Thing>("setId", &Thing::setId);
    g_lua.bindClassMemberFunction<Thing>("setShader", &Thing::setShader);
    // This and the next two lines bind the free functions from the top of the file, which take the
    // thing as their first parameter. Binding the members directly would lose the null tests and
    // the conversion from text.
    g_lua.bindClassMemberFunction<Thing>("setMarked", setMarked);
    g_lua.bindClassMemberFunction<Thing>("setHighlight", setHighlight);
    // The bound function has a floor parameter after the position, which the member call inside it
    // does not take.
    g_lua.bindClassMemberFunction<Thing>("setPosition", setPosition);
    g_lua.bindClassMemberFunction<Thing>("setAnimate", &Thing::setAnimate);
    g_lua.bindClassMemberFunction<Thing>("isMarked", &Thing::isMarked);
    // A pointer to a virtual member still dispatches on the object's real class, so one binding on
    // Thing is enough for an override in a derived class to answer.
    g_lua.bindClassMemberFunction<Thing>("isItem", &Thing::isItem);
    g_lua.bindClassMemberFunction<Thing>("isMonster", &Thing::isMonster);
    g_lua.bindClassMemberFunction<Thing>("isNpc", &Thing::isNpc);
    g_lua.bindClassMemberFunction<Thing>("isCreature", &Thing::isCreature);
    g_lua.bindClassMemberFunction<Thing>("isEffect", &Thing::isEffect);
    g_lua.bindClassMemberFunction<Thing>("isMissile", &Thing::isMissile);
    g_lua.bindClassMemberFunction<Thing>("isPlayer", &Thing::isPlayer);
    g_lua.bindClassMemberFunction<Thing>("isLocalPlayer", &Thing::isLocalPlayer);
    g_lua.bindClassMemberFunction<Thing>("isGround", &Thing::isGround);
    g_lua.bindClassMemberFunction<Thing>("isGroundBorder", &Thing::isGroundBorder);
    g_lua.bindClassMemberFunction<Thing>("isOnBottom", &Thing::isOnBottom);
    g_lua.bindClassMemberFunction<Thing>("isOnTop", &Thing::isOnTop);
    g_lua.bindClassMemberFunction<Thing>("isContainer", &Thing::isContainer);
    g_lua.bindClassMemberFunction<Thing>("isForceUse", &Thing::isForceUse);
    g_lua.bindClassMemberFunction<Thing>("isMultiUse", &Thing::isMultiUse);
    g_lua.bindClassMemberFunction<Thing>("isRotateable", &Thing::isRotateable);
    g_lua.bindClassMemberFunction<Thing>("isNotMoveable", &Thing::isNotMoveable);
    g_lua.bindClassMemberFunction<Thing>("isPickupable", &Thing::isPickupable);
    g_lua.bindClassMemberFunction<Thing>("isIgnoreLook", &Thing::isIgnoreLook);
    g_lua.bindClassMemberFunction<Thing>("isStackable", &Thing::isStackable);
    g_lua.bindClassMemberFunction<Thing>("isHookSouth", &Thing::isHookSouth);
    g_lua.bindClassMemberFunction<Thing>("isTranslucent", &Thing::isTranslucent);
    g_lua.bindClassMemberFunction<Thing>("isFullGround", &Thing::isFullGround);
    g_lua.bindClassMemberFunction<Thing>("isMarketable", &Thing::isMarketable);
    g_lua.bindClassMemberFunction<Thing>("isUsable", &Thing::isUsable);
    g_lua.bindClassMemberFunction<Thing>("isWrapable", &Thing::isWrapable);
    g_lua.bindClassMemberFunction<Thing>("isUnwrapable", &Thing::isUnwrapable);
    g_lua.bindClassMemberFunction<Thing>("isTopEffect", &Thing::isTopEffect);
    g_lua.bindClassMemberFunction<Thing>("isLyingCorpse", &Thing::isLyingCorpse);
    g_lua.bindClassMemberFunction<Thing>("isHighlighted", &Thing::isHighlighted);
    g_lua.bindClassMemberFunction<Thing>("canAnimate", &Thing::canAnimate);
    g_lua.bindClassMemberFunction<Thing>("isAmmo", &Thing::isAmmo);
    g_lua.bindClassMemberFunction<Thing>("isQuiver", &Thing::isQuiver);
    g_lua.bindClassMemberFunction<Thing>("hasExpireStop", &Thing::hasExpireStop);
    g_lua.bindClassMemberFunction<Thing>("hasWearout", &Thing::hasWearout);
    g_lua.bindClassMemberFunction<Thing>("getId", &Thing::getId);
    g_lua.bindClassMemberFunction<Thing>("getCyclopediaType", &Thing::getCyclopediaType);
    g_lua.bindClassMemberFunction<Thing>("getProficiencyId", &Thing::getProficiencyId);
    g_lua.bindClassMemberFunction<Thing>("getTile", &Thing::getTile);
    g_lua.bindClassMemberFunction<Thing>("getPosition", &Thing::getPosition);
    g_lua.bindClassMemberFunction<Thing>("getStackPos", &Thing::getStackPos);
    g_lua.bindClassMemberFunction<Thing>("getMeanPrice", &Thing::getMeanPrice);
    g_lua.bindClassMemberFunction<Thing>("getStackPriority", &Thing::getStackPriority);
    g_lua.bindClassMemberFunction<Thing>("getMarketData", &Thing::getMarketData);
    g_lua.bindClassMemberFunction<Thing>("getNpcSaleData", &Thing::getNpcSaleData);
    g_lua.bindClassMemberFunction<Thing>("getParentContainer", &Thing::getParentContainer);
    g_lua.bindClassMemberFunction<Thing>("getDefaultAction", &Thing::getDefaultAction);
    g_lua.bindClassMemberFunction<Thing>("getClassification", &Thing::getClassification);
    g_lua.bindClassMemberFunction<Thing>("getExactSize", &Thing::getExactSize);
    g_lua.bindClassMemberFunction<Thing>("getScaleFactor", &Thing::getScaleFactor);
    g_lua.bindClassMemberFunction<Thing>("setScaleFactor", &Thing::setScaleFactor);
}
