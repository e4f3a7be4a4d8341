// Creature: a monster, NPC or player on the map, as scripts see it.

#include "creature.h"
#include "luabindings.h"
#include "luatypenames.h"
#include "paperdoll.h"

#include <client/assets/outfitlightcasts.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/ui/widget/uiwidget.h>

// Exposes creatures to Lua as a class derived from Thing, so scripts can also call on a creature
// what is registered for Thing. The class is registered first because the later calls add their
// functions to it. Nearly all entries hand over a pointer to a member of Creature, so rules such
// as ignored values and raised callbacks are those of the C++ method; the name shader pair goes
// through lambdas instead. Values such as skull, shield and speed have just their getters bound
// here, while the images drawn for the marks are set by scripts.
void registerCreatureBindings()
{
    g_lua.registerClass<Creature, Thing>();
    // A new creature starts with health and mana at 101 and counts as removed, so isDead() and
    // isFullHealth() are both false until a health value is set.
    g_lua.bindClassStaticFunction<Creature>("create", &Creature::create);
    g_lua.bindClassMemberFunction<Creature>("getId", &Creature::getId);
    g_lua.bindClassMemberFunction<Creature>("getMasterId", &Creature::getMasterId);
    g_lua.bindClassMemberFunction<Creature>("getName", &Creature::getName);
    g_lua.bindClassMemberFunction<Creature>("getHealthPercent", &Creature::getHealthPercent);
    g_lua.bindClassMemberFunction<Creature>("setHealthPercent", &Creature::setHealthPercent);
    g_lua.bindClassMemberFunction<Creature>("getManaPercent", &Creature::getManaPercent);
    g_lua.bindClassMemberFunction<Creature>("getSpeed", &Creature::getSpeed);
    g_lua.bindClassMemberFunction<Creature>("getBaseSpeed", &Creature::getBaseSpeed);
    g_lua.bindClassMemberFunction<Creature>("getSkull", &Creature::getSkull);
    g_lua.bindClassMemberFunction<Creature>("getShield", &Creature::getShield);
    g_lua.bindClassMemberFunction<Creature>("getEmblem", &Creature::getEmblem);
    g_lua.bindClassMemberFunction<Creature>("getType", &Creature::getType);
    g_lua.bindClassMemberFunction<Creature>("getIcon", &Creature::getIcon);
    // Each entry reaches the script as two bytes and a count. Setting new icons drops the images
    // added with setIconsTexture, so scripts add images after the change, not before.
    g_lua.bindClassMemberFunction<Creature>("getIcons", &Creature::getIcons);
    // A member pointer carries no default arguments: the binding sees two parameters, the outfit
    // and `raise`, and the `true` in the declaration plays no part here.
    g_lua.bindClassMemberFunction<Creature>("setOutfit", &Creature::setOutfit);
    g_lua.bindClassMemberFunction<Creature>("getOutfit", &Creature::getOutfit);
    g_lua.bindClassMemberFunction<Creature>("getDirection", &Creature::getDirection);
    // Both parameters are bound, as the C++ defaults are lost here too; 8 as the direction means
    // the last step's target.
    g_lua.bindClassMemberFunction<Creature>("getStepDuration", &Creature::getStepDuration);
    g_lua.bindClassMemberFunction<Creature>("getStepProgress", &Creature::getStepProgress);
    g_lua.bindClassMemberFunction<Creature>("getWalkTicksElapsed", &Creature::getWalkTicksElapsed);
    g_lua.bindClassMemberFunction<Creature>("getStepTicksLeft", &Creature::getStepTicksLeft);
    // Faces the new direction at once, even in the middle of a step; the variant that waits for
    // the step to end is not bound here.
    g_lua.bindClassMemberFunction<Creature>("setDirection", &Creature::setDirection);
    g_lua.bindClassMemberFunction<Creature>("setSkullTexture", &Creature::setSkullTexture);
    g_lua.bindClassMemberFunction<Creature>("setShieldTexture", &Creature::setShieldTexture);
    g_lua.bindClassMemberFunction<Creature>("setEmblemTexture", &Creature::setEmblemTexture);
    g_lua.bindClassMemberFunction<Creature>("setTypeTexture", &Creature::setTypeTexture);
    g_lua.bindClassMemberFunction<Creature>("setIconTexture", &Creature::setIconTexture);
    // Fills the list of images with clip and number, apart from the single texture of
    // setIconTexture.
    g_lua.bindClassMemberFunction<Creature>("setIconsTexture", &Creature::setIconsTexture);
    g_lua.bindClassMemberFunction<Creature>("setStaticWalking", &Creature::setStaticWalking);
    g_lua.bindClassMemberFunction<Creature>("setManaPercent", &Creature::setManaPercent);
    // The static square stays until hideStaticSquare; scripts can read the timed square below but
    // have no entry here to start one.
    g_lua.bindClassMemberFunction<Creature>("showStaticSquare", &Creature::showStaticSquare);
    g_lua.bindClassMemberFunction<Creature>("hideStaticSquare", &Creature::hideStaticSquare);
    g_lua.bindClassMemberFunction<Creature>("isWalking", &Creature::isWalking);
    g_lua.bindClassMemberFunction<Creature>("isInvisible", &Creature::isInvisible);
    g_lua.bindClassMemberFunction<Creature>("isDead", &Creature::isDead);
    g_lua.bindClassMemberFunction<Creature>("isRemoved", &Creature::isRemoved);
    // Differs from the negation of isInvisible for players: an invisible player still counts as
    // visible, as in the drawing.
    g_lua.bindClassMemberFunction<Creature>("canBeSeen", &Creature::canBeSeen);
    g_lua.bindClassMemberFunction<Creature>("jump", &Creature::jump);
    // The name is turned into a shader id during this call, so the shader has to be registered
    // before it.
    g_lua.bindClassMemberFunction<Creature>("setMountShader", &Creature::setMountShader);
    // The name shader is only kept here; the drawing looks it up.
    g_lua.bindClassMemberFunction<Creature>("setNameShader", [](const CreaturePtr& creature, const std::string& name) {
        // The lambda gets the pointer itself, so a null creature must be caught here; the call
        // then does nothing.
        if (creature)
            creature->setNameShader(name);
    });
    // Returns a copy, since the null case has no stored string to refer to. A null creature and
    // one without a name shader both give an empty string.
    g_lua.bindClassMemberFunction<Creature>(
        "getNameShader", [](const CreaturePtr& creature) { return creature ? creature->getNameShader() : std::string(); });
    g_lua.bindClassMemberFunction<Creature>("setDrawOutfitColor", &Creature::setDrawOutfitColor);
    // Calls must be paired: true, true, false leaves a count of 1 and the feet stay still until
    // another false.
    g_lua.bindClassMemberFunction<Creature>("setDisableWalkAnimation", &Creature::setDisableWalkAnimation);
    g_lua.bindClassMemberFunction<Creature>("isDisabledWalkAnimation", &Creature::isDisabledWalkAnimation);
    g_lua.bindClassMemberFunction<Creature>("isTimedSquareVisible", &Creature::isTimedSquareVisible);
    g_lua.bindClassMemberFunction<Creature>("getTimedSquareColor", &Creature::getTimedSquareColor);
    g_lua.bindClassMemberFunction<Creature>("isStaticSquareVisible", &Creature::isStaticSquareVisible);
    g_lua.bindClassMemberFunction<Creature>("getStaticSquareColor", &Creature::getStaticSquareColor);
    // A height or speed of 0 switches the bounce off, and a running jump takes its place while it
    // lasts.
    g_lua.bindClassMemberFunction<Creature>("setBounce", &Creature::setBounce);
    // Changes just the local flag that shows the typing icon; telling the server takes a separate
    // sendTyping call.
    g_lua.bindClassMemberFunction<Creature>("setTyping", &Creature::setTyping);
    g_lua.bindClassMemberFunction<Creature>("getTyping", &Creature::getTyping);
    g_lua.bindClassMemberFunction<Creature>("sendTyping", &Creature::sendTyping);
    g_lua.bindClassMemberFunction<Creature>("setTypingIconTexture", &Creature::setTypingIconTexture);
    g_lua.bindClassMemberFunction<Creature>("getWidgetInformation", &Creature::getWidgetInformation);
    // The widget is drawn only when the game configuration selects information by widget;
    // otherwise the painted block appears even with a widget set.
    g_lua.bindClassMemberFunction<Creature>("setWidgetInformation", &Creature::setWidgetInformation);
    g_lua.bindClassMemberFunction<Creature>("isFullHealth", &Creature::isFullHealth);
    g_lua.bindClassMemberFunction<Creature>("isCovered", &Creature::isCovered);
    g_lua.bindClassMemberFunction<Creature>("getPaperdolls", &Creature::getPaperdolls);
    g_lua.bindClassMemberFunction<Creature>("attachPaperdoll", &Creature::attachPaperdoll);
    g_lua.bindClassMemberFunction<Creature>("detachPaperdollById", &Creature::detachPaperdollById);
    g_lua.bindClassMemberFunction<Creature>("getPaperdollById", &Creature::getPaperdollById);
    g_lua.bindClassMemberFunction<Creature>("clearPaperdolls", &Creature::clearPaperdolls);
    g_lua.bindClassMemberFunction<Creature>("setText", &Creature::setText);
    g_lua.bindClassMemberFunction<Creature>("getText", &Creature::getText);
    g_lua.bindClassMemberFunction<Creature>("clearText", &Creature::clearText);
    g_lua.bindClassMemberFunction<Creature>("canShoot", &Creature::canShoot);
    g_lua.bindClassMemberFunction<Creature>("setVocation", &Creature::setVocation);
    g_lua.bindClassMemberFunction<Creature>("getVocation", &Creature::getVocation);
}
