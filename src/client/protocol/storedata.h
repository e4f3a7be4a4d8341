#pragma once

// The records of the in-game store's messages, as scripts receive them
// (their Lua forms: storerecordpushes.h). A field that the message of the
// session's version does not carry stays 0, false or empty.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One category of the in-game store, with its subcategories.
struct StoreCategory
{
    std::string name;
    std::vector<StoreCategory> subCategories;
    uint8_t state = 0;
    std::vector<std::string> icons;
    std::string parent; // empty for a top-level category
};

// The kinds of an offer's look, by which its fields differ.
enum class StoreOfferType : uint8_t {
    Icon = 0,
    Mount = 1,
    Outfit = 2,
    Item = 3,
    OutfitBySex = 4,
};

// A sub-offer's keys of the form below client version 1310, filled below
// 1291.
struct StoreProductTexts
{
    std::string name;
    std::string description;
    std::vector<std::string> icons;
    std::string parent;
};

// What one purchase of an offer gives (below client version 1291: one of
// the offer's products, which carries only its texts).
struct StoreSubOffer
{
    int32_t id = 0;
    uint16_t count = 0;
    int32_t price = 0;
    uint8_t coinType = 0;
    bool disabled = false;
    // The last reason the message gives (reasons are ids from 1300).
    uint16_t reasonIdDisable = 0;
    uint8_t state = 0;
    // Only for state 2.
    int32_t validUntil = 0;
    int32_t basePrice = 0;
    std::optional<StoreProductTexts> product;
};

// An offer's keys of the form below client version 1310, filled below
// 1291.
struct StoreOfferOlderFields
{
    std::string description;
    int32_t id = 0;
    int32_t price = 0;
    uint8_t state = 0;
    int32_t basePrice = 0;
    bool disabled = false;
    std::string disabledReason;
};

// An offer of a page other than "Home".
struct StoreOffer
{
    std::string name;
    std::vector<StoreSubOffer> subOffers;
    // From client version 1310.
    std::optional<bool> configurable;
    std::optional<StoreOfferOlderFields> older;
    StoreOfferType type = StoreOfferType::Icon;
    std::string icon;
    uint16_t mountId = 0;
    uint16_t outfitId = 0;
    uint16_t itemId = 0;
    uint8_t sex = 0;
    uint16_t maleOutfitId = 0;
    uint16_t femaleOutfitId = 0;
    // Head, body, legs, feet: of the outfit types.
    std::array<uint8_t, 4> outfitColours{};
    uint8_t tryOnType = 0;
    uint16_t collection = 0;
    uint16_t popularityScore = 0;
    int32_t stateNewUntil = 0;
    uint16_t productsCapacity = 0;
};

// An offer of the "Home" page. Its types are those of StoreOfferType up to
// Item, with other fields: the outfit is by sex id, without a mount's own.
struct StoreHomeOffer
{
    std::string name;
    uint8_t unknownByte = 0;
    int32_t id = 0;
    uint16_t unknownU16 = 0;
    int32_t price = 0;
    uint8_t coinType = 0;
    uint16_t disabledReasonIndex = 0;
    uint8_t unknownByte2 = 0;
    StoreOfferType type = StoreOfferType::Icon;
    std::string icon;
    uint16_t mountClientId = 0;
    uint16_t itemType = 0;
    uint16_t sexId = 0;
    // Head, body, legs, feet.
    std::array<uint8_t, 4> outfit{};
    uint8_t tryOnType = 0;
    uint16_t collection = 0;
    uint16_t popularityScore = 0;
    int32_t stateNewUntil = 0;
    uint8_t userConfiguration = 0;
    uint16_t productsCapacity = 0;
};

struct StoreBanner
{
    std::string image;
    uint8_t bannerType = 0;
    int32_t offerId = 0;
    uint8_t unknownByte1 = 0;
    uint8_t unknownByte2 = 0;
};

// The pages named exactly "Home" and "Search" have keys of their own.
enum class StorePageKind : uint8_t {
    Category,
    Home,
    Search,
};

// One page of offers.
struct StoreData
{
    StorePageKind kind = StorePageKind::Category;
    std::string categoryName;
    int32_t redirectId = 0;
    std::vector<std::string> menuFilter;
    std::vector<std::string> disableReasons;
    // Of a page other than "Home".
    std::vector<StoreOffer> offers;
    // Of "Home" (which carries them only from client version 1291).
    std::vector<StoreHomeOffer> homeOffers;
    std::vector<StoreBanner> banners;
    uint8_t bannerDelay = 0;
    // Of "Search".
    bool tooManyResults = false;
};
