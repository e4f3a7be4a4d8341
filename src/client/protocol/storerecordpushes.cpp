#include "storerecordpushes.h"

#include "storedata.h"

#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luainterface.h>

#include <string_view>

namespace {

// table[key] = the Lua form of value, on the table on top of the stack.
template<typename T>
void setStoreField(std::string_view key, const T& value)
{
    luavalue_push(value);
    g_lua.setField(key);
}

void setOutfitColourFields(const std::array<uint8_t, 4>& colours)
{
    setStoreField("outfitHead", colours[0]);
    setStoreField("outfitBody", colours[1]);
    setStoreField("outfitLegs", colours[2]);
    setStoreField("outfitFeet", colours[3]);
}

void setOfferLookFields(const StoreOffer& offer)
{
    switch (offer.type) {
    case StoreOfferType::Icon: setStoreField("icon", offer.icon); break;
    case StoreOfferType::Mount: setStoreField("mountId", offer.mountId); break;
    case StoreOfferType::Outfit:
        setStoreField("outfitId", offer.outfitId);
        setOutfitColourFields(offer.outfitColours);
        break;
    case StoreOfferType::Item: setStoreField("itemId", offer.itemId); break;
    case StoreOfferType::OutfitBySex:
        setStoreField("sex", offer.sex);
        setStoreField("maleOutfitId", offer.maleOutfitId);
        setStoreField("femaleOutfitId", offer.femaleOutfitId);
        setOutfitColourFields(offer.outfitColours);
        break;
    }
}

void setOlderOfferFields(const StoreOfferOlderFields& older)
{
    setStoreField("description", older.description);
    setStoreField("id", older.id);
    setStoreField("price", older.price);
    setStoreField("state", older.state);
    setStoreField("basePrice", older.basePrice);
    setStoreField("disabled", older.disabled);
    if (older.disabled)
        setStoreField("reasonIdDisable", older.disabledReason);
}

void setHomeOfferLookFields(const StoreHomeOffer& offer)
{
    switch (offer.type) {
    case StoreOfferType::Icon: setStoreField("icon", offer.icon); break;
    case StoreOfferType::Mount: setStoreField("mountClientId", offer.mountClientId); break;
    case StoreOfferType::Outfit:
        setStoreField("sexId", offer.sexId);
        g_lua.createTable(0, 4);
        setStoreField("lookHead", offer.outfit[0]);
        setStoreField("lookBody", offer.outfit[1]);
        setStoreField("lookLegs", offer.outfit[2]);
        setStoreField("lookFeet", offer.outfit[3]);
        g_lua.setField("outfit");
        break;
    case StoreOfferType::Item: setStoreField("itemType", offer.itemType); break;
    case StoreOfferType::OutfitBySex:
        // Not a type of the home page: its reader refuses it.
        break;
    }
}

}

int luavalue_push(const StoreCategory& category)
{
    const bool isTopLevel = category.parent.empty();
    g_lua.createTable(0, 5);
    setStoreField("name", category.name);
    if (!isTopLevel)
        setStoreField("parent", category.parent);
    setStoreField("state", category.state);
    setStoreField("icons", category.icons);
    if (isTopLevel)
        setStoreField("subCategories", category.subCategories);
    else
        setStoreField("subCategories", decltype(category.subCategories)());
    return 1;
}

int luavalue_push(const StoreData& page)
{
    g_lua.createTable(0, 8);
    setStoreField("categoryName", page.categoryName);
    setStoreField("redirectId", page.redirectId);
    setStoreField("menuFilter", page.menuFilter);
    setStoreField("disableReasons", page.disableReasons);
    if (page.kind == StorePageKind::Home) {
        setStoreField("offers", page.homeOffers);
        setStoreField("banners", page.banners);
        setStoreField("bannerDelay", page.bannerDelay);
        return 1;
    }
    setStoreField("offers", page.offers);
    if (page.kind == StorePageKind::Search)
        setStoreField("tooManyResults", page.tooManyResults);
    return 1;
}

int luavalue_push(const StoreOffer& offer)
{
    g_lua.createTable(0, 20);
    setStoreField("name", offer.name);
    setStoreField("subOffers", offer.subOffers);
    if (offer.configurable)
        setStoreField("configurable", *offer.configurable);
    if (offer.older)
        setOlderOfferFields(*offer.older);
    setStoreField("type", static_cast<uint8_t>(offer.type));
    setOfferLookFields(offer);
    setStoreField("tryOnType", offer.tryOnType);
    setStoreField("collection", offer.collection);
    setStoreField("popularityScore", offer.popularityScore);
    setStoreField("stateNewUntil", offer.stateNewUntil);
    setStoreField("productsCapacity", offer.productsCapacity);
    return 1;
}

int luavalue_push(const StoreSubOffer& subOffer)
{
    g_lua.createTable(0, 15);
    setStoreField("id", subOffer.id);
    setStoreField("count", subOffer.count);
    setStoreField("price", subOffer.price);
    setStoreField("coinType", subOffer.coinType);
    setStoreField("disabled", subOffer.disabled);
    if (subOffer.disabled) {
        setStoreField("disabledReason", 0);
        setStoreField("reasonIdDisable", subOffer.reasonIdDisable);
    }
    setStoreField("state", subOffer.state);
    if (subOffer.state == 2) {
        setStoreField("validUntil", subOffer.validUntil);
        setStoreField("basePrice", subOffer.basePrice);
    }
    if (subOffer.product) {
        setStoreField("name", subOffer.product->name);
        setStoreField("description", subOffer.product->description);
        setStoreField("icons", subOffer.product->icons);
        setStoreField("parent", subOffer.product->parent);
    }
    return 1;
}

int luavalue_push(const StoreHomeOffer& offer)
{
    g_lua.createTable(0, 20);
    setStoreField("name", offer.name);
    setStoreField("unknownByte", offer.unknownByte);
    setStoreField("id", offer.id);
    setStoreField("unknownU16", offer.unknownU16);
    setStoreField("price", offer.price);
    setStoreField("coinType", offer.coinType);
    setStoreField("disabledReasonIndex", offer.disabledReasonIndex);
    setStoreField("unknownByte2", offer.unknownByte2);
    setStoreField("type", static_cast<uint8_t>(offer.type));
    setHomeOfferLookFields(offer);
    setStoreField("tryOnType", offer.tryOnType);
    setStoreField("collection", offer.collection);
    setStoreField("popularityScore", offer.popularityScore);
    setStoreField("stateNewUntil", offer.stateNewUntil);
    setStoreField("userConfiguration", offer.userConfiguration);
    setStoreField("productsCapacity", offer.productsCapacity);
    return 1;
}

int luavalue_push(const StoreBanner& banner)
{
    g_lua.createTable(0, 5);
    setStoreField("image", banner.image);
    setStoreField("bannerType", banner.bannerType);
    setStoreField("offerId", banner.offerId);
    setStoreField("unknownByte1", banner.unknownByte1);
    setStoreField("unknownByte2", banner.unknownByte2);
    return 1;
}
