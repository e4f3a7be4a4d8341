#pragma once

// The store's records as Lua tables.
//
// StoreCategory: "name", "parent" (only for a subcategory), "state",
// "icons" (array of names), "subCategories". Only a top-level category
// carries its subcategories; a subcategory has an empty "subCategories"
// table whatever its own list holds.
//
// StoreData (a page): "categoryName", "redirectId", "menuFilter",
// "disableReasons", "offers"; a "Home" page's "offers" are its home offers,
// with "banners" and "bannerDelay"; a "Search" page adds "tooManyResults".
//
// StoreOffer: "name", "subOffers", "configurable" (from client version
// 1310), the older keys below 1310 ("description", "id", "price", "state",
// "stateNewUntil", "basePrice", "disabled" and, when disabled,
// "reasonIdDisable", the reason's text), "type" and its look: 0 "icon", 1
// "mountId", 2 "outfitId", 3 "itemId", 4 "sex", "maleOutfitId",
// "femaleOutfitId", and for 2 and 4 "outfitHead", "outfitBody",
// "outfitLegs", "outfitFeet"; then "tryOnType", "collection",
// "popularityScore", "stateNewUntil", "productsCapacity".
//
// StoreSubOffer: "id", "count", "price", "coinType", "disabled" and, when
// disabled, "disabledReason" (always 0) and "reasonIdDisable"; "state", and
// for state 2 "validUntil" and "basePrice"; below 1310 "name",
// "description", "icons", "parent".
//
// StoreHomeOffer: "name", "unknownByte", "id", "unknownU16", "price",
// "coinType", "disabledReasonIndex", "unknownByte2", "type" and its look: 0
// "icon", 1 "mountClientId", 2 "sexId" and "outfit" ({"lookHead",
// "lookBody", "lookLegs", "lookFeet"}), 3 "itemType"; then "tryOnType",
// "collection", "popularityScore", "stateNewUntil", "userConfiguration",
// "productsCapacity".
//
// StoreBanner: "image", "bannerType", "offerId", "unknownByte1",
// "unknownByte2".

struct StoreCategory;
struct StoreData;
struct StoreOffer;
struct StoreSubOffer;
struct StoreHomeOffer;
struct StoreBanner;

int luavalue_push(const StoreCategory& category);
int luavalue_push(const StoreData& page);
int luavalue_push(const StoreOffer& offer);
int luavalue_push(const StoreSubOffer& subOffer);
int luavalue_push(const StoreHomeOffer& offer);
int luavalue_push(const StoreBanner& banner);
