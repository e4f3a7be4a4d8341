/*
 * Turns the store's C++ records into Lua tables, with one luavalue_push overload per record type.
 * An overload starts a table, adds its fields with setField and returns 1, the number of values it
 * leaves on the Lua stack. Lists such as a page's offers go to setField whole, and their elements
 * are pushed by the overload for their type, so pushing a StoreData also reaches its offers,
 * sub-offers and banners. A key that applies to some records alone is left out of the others,
 * where a script then reads nil.
 */
#include "storerecordpushes.h"

#include "storedata.h"

#include <client/assets/luarecord.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luainterface.h>

using luarecord::setField;

namespace {

// Writes into the table on top of the Lua stack, so the offer's table must have been pushed first.
// The array's order is head, body, legs, feet: {10, 20, 30, 40} gives outfitHead 10 and outfitFeet
// 40.
void setOutfitColourFields(const std::array<uint8_t, 4>& colours)
{
    setField("outfitHead", colours[0]);
    setField("outfitBody", colours[1]);
    setField("outfitLegs", colours[2]);
    setField("outfitFeet", colours[3]);
}

// Adds the look keys of the offer's own type and ignores the look members of the other types. The
// switch has no default: a new StoreOfferType needs a case here, or its offers reach Lua with a
// type but no look.
void setOfferLookFields(const StoreOffer& offer)
{
    switch (offer.type) {
    case StoreOfferType::Icon: setField("icon", offer.icon); break;
    case StoreOfferType::Mount: setField("mountId", offer.mountId); break;
    case StoreOfferType::Outfit:
        setField("outfitId", offer.outfitId);
        setOutfitColourFields(offer.outfitColours);
        break;
    case StoreOfferType::Item: setField("itemId", offer.itemId); break;
    case StoreOfferType::OutfitBySex:
        setField("sex", offer.sex);
        setField("maleOutfitId", offer.maleOutfitId);
        setField("femaleOutfitId", offer.femaleOutfitId);
        setOutfitColourFields(offer.outfitColours);
        break;
    }
}

// These keys go into the offer's own table, not a nested one. None of them is set again by the
// rest of the offer's push, so neither group overwrites the other.
void setOlderOfferFields(const StoreOfferOlderFields& older)
{
    setField("description", older.description);
    setField("id", older.id);
    setField("price", older.price);
    setField("state", older.state);
    setField("basePrice", older.basePrice);
    setField("disabled", older.disabled);
    if (older.disabled)
        setField("reasonIdDisable", older.disabledReason);
}

// The keys differ from those of setOfferLookFields for the same type: a mount is mountClientId
// here and mountId there, an item itemType here and itemId there.
void setHomeOfferLookFields(const StoreHomeOffer& offer)
{
    switch (offer.type) {
    case StoreOfferType::Icon: setField("icon", offer.icon); break;
    case StoreOfferType::Mount: setField("mountClientId", offer.mountClientId); break;
    case StoreOfferType::Outfit:
        setField("sexId", offer.sexId);
        // A second table now lies on top of the offer's, and the four look keys go into it. The
        // g_lua.setField call stores it in the offer's table and takes it off the stack; without
        // that step the keys from tryOnType on would land in the nested table.
        luarecord::push(4);
        setField("lookHead", offer.outfit[0]);
        setField("lookBody", offer.outfit[1]);
        setField("lookLegs", offer.outfit[2]);
        setField("lookFeet", offer.outfit[3]);
        g_lua.setField("outfit");
        break;
    case StoreOfferType::Item: setField("itemType", offer.itemType); break;
    case StoreOfferType::OutfitBySex:
        // Not a type of the home page: its reader refuses it.
        break;
    }
}

}

// An empty parent name marks a top-level category. If A holds B and B holds C, A's table lists B,
// but B's own list is replaced by an empty one, so the nesting ends after one level.
int luavalue_push(const StoreCategory& category)
{
    const bool isTopLevel = category.parent.empty();
    luarecord::push(5);
    setField("name", category.name);
    if (!isTopLevel)
        setField("parent", category.parent);
    setField("state", category.state);
    setField("icons", category.icons);
    // Both branches set the key, so a script can loop over subCategories without testing for nil.
    if (isTopLevel)
        setField("subCategories", category.subCategories);
    else
        setField("subCategories", decltype(category.subCategories)());
    return 1;
}

int luavalue_push(const StoreData& page)
{
    luarecord::push(8);
    setField("categoryName", page.categoryName);
    setField("redirectId", page.redirectId);
    setField("menuFilter", page.menuFilter);
    setField("disableReasons", page.disableReasons);
    // The entries under "offers" are StoreHomeOffer tables here and StoreOffer tables on other
    // pages, with different keys. The early return keeps page.offers from replacing the home
    // offers under the same key.
    if (page.kind == StorePageKind::Home) {
        setField("offers", page.homeOffers);
        setField("banners", page.banners);
        setField("bannerDelay", page.bannerDelay);
        return 1;
    }
    setField("offers", page.offers);
    if (page.kind == StorePageKind::Search)
        setField("tooManyResults", page.tooManyResults);
    return 1;
}

int luavalue_push(const StoreOffer& offer)
{
    luarecord::push(20);
    setField("name", offer.name);
    setField("subOffers", offer.subOffers);
    // An unset optional leaves the key out, so a script can tell "not sent" (nil) from a value
    // that was sent.
    if (offer.configurable)
        setField("configurable", *offer.configurable);
    if (offer.older)
        setOlderOfferFields(*offer.older);
    // The number tells a script which look keys to expect: 2 comes with outfitId and the four
    // colours, 3 with itemId.
    setField("type", static_cast<uint8_t>(offer.type));
    setOfferLookFields(offer);
    setField("tryOnType", offer.tryOnType);
    setField("collection", offer.collection);
    setField("popularityScore", offer.popularityScore);
    setField("stateNewUntil", offer.stateNewUntil);
    setField("productsCapacity", offer.productsCapacity);
    return 1;
}

int luavalue_push(const StoreSubOffer& subOffer)
{
    luarecord::push(15);
    setField("id", subOffer.id);
    setField("count", subOffer.count);
    setField("price", subOffer.price);
    setField("coinType", subOffer.coinType);
    setField("disabled", subOffer.disabled);
    if (subOffer.disabled) {
        setField("disabledReason", 0);
        setField("reasonIdDisable", subOffer.reasonIdDisable);
    }
    setField("state", subOffer.state);
    // In another state the record may still hold values in these two members, but they are not
    // shown to scripts.
    if (subOffer.state == 2) {
        setField("validUntil", subOffer.validUntil);
        setField("basePrice", subOffer.basePrice);
    }
    if (subOffer.product) {
        setField("name", subOffer.product->name);
        setField("description", subOffer.product->description);
        setField("icons", subOffer.product->icons);
        setField("parent", subOffer.product->parent);
    }
    return 1;
}

int luavalue_push(const StoreHomeOffer& offer)
{
    luarecord::push(20);
    setField("name", offer.name);
    setField("unknownByte", offer.unknownByte);
    setField("id", offer.id);
    setField("unknownU16", offer.unknownU16);
    setField("price", offer.price);
    setField("coinType", offer.coinType);
    setField("disabledReasonIndex", offer.disabledReasonIndex);
    setField("unknownByte2", offer.unknownByte2);
    setField("type", static_cast<uint8_t>(offer.type));
    setHomeOfferLookFields(offer);
    setField("tryOnType", offer.tryOnType);
    setField("collection", offer.collection);
    setField("popularityScore", offer.popularityScore);
    setField("stateNewUntil", offer.stateNewUntil);
    setField("userConfiguration", offer.userConfiguration);
    setField("productsCapacity", offer.productsCapacity);
    return 1;
}

int luavalue_push(const StoreBanner& banner)
{
    luarecord::push(5);
    setField("image", banner.image);
    setField("bannerType", banner.bannerType);
    setField("offerId", banner.offerId);
    setField("unknownByte1", banner.unknownByte1);
    setField("unknownByte2", banner.unknownByte2);
    return 1;
}
