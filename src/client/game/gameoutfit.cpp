// The outfit window: the player's requests, and the window the server opens
// with the creatures that preview the outfit and the mount.

#include "game.h"

#include "gamecallbacks.h"

#include <client/assets/outfit.h>
#include <client/things/attachedeffect.h>
#include <client/things/creature.h>
#include <client/things/effect.h>
#include <client/things/effectalphasource.h>
#include <client/things/localplayer.h>

namespace {

// Each call builds a separate creature that belongs to whoever holds the pointer. It is not placed
// on the map here, and it faces south so that the window shows its front.
CreaturePtr makePreview(const Outfit& outfit)
{
    const auto preview = std::make_shared<Creature>();
    preview->setDirection(Zmb::South);
    preview->setOutfit(outfit);
    return preview;
}

}

void Game::requestOutfit()
{
    if (canPerformGameAction())
        m_protocol->sendRequestOutfit();
}

void Game::changeOutfit(const Outfit& outfit)
{
    if (canPerformGameAction())
        m_protocol->sendChangeOutfit(outfit);
}

void Game::processOpenOutfitWindow(const Outfit& currentOutfit, const std::vector<OutfitWindowOutfit>& outfits,
    const std::vector<OutfitWindowMount>& mounts, const std::vector<OutfitWindowEntry>& familiars,
    const std::vector<OutfitWindowEntry>& wings, const std::vector<OutfitWindowEntry>& auras,
    const std::vector<OutfitWindowEntry>& effects, const std::vector<OutfitWindowEntry>& shaders)
{
    const CreaturePtr creature = makePreview(currentOutfit);
    // The preview wears what the player wears, as faint as the player's
    // own spells are drawn.
    if (const LocalPlayerPtr player = getLocalPlayer()) {
        // Read once before the loop, so all the copied effects get the same opacity.
        const float alpha = effectAlphaSource().getEffectAlpha(Effect::kOwnSpell);
        for (const AttachedEffectPtr& effect : player->getAttachedEffects()) {
            // A copy is needed because the opacity is changed next: setting it on the player's own
            // effect would alter how the player is drawn in the game.
            const AttachedEffectPtr clone = effect->clone();
            clone->setOpacity(alpha);
            creature->attachEffect(clone);
        }
    }

    // Stays null when the session has no mounts, and the callback gets it that way, so a handler
    // must test it before use.
    CreaturePtr mountCreature;
    if (getFeature(Zmb::GameMounts)) {
        Outfit mountOutfit;
        mountOutfit.setCategory(ThingCategoryCreature);
        // Only the look type is taken from the current outfit. A mount of 0 still produces a
        // creature, with look type 0.
        mountOutfit.setLookType(currentOutfit.getMount());
        mountCreature = makePreview(mountOutfit);
    }
    raiseGameCallback("onOpenOutfitWindow", creature, outfits, mountCreature, mounts, familiars, wings, auras, effects, shaders);
}
