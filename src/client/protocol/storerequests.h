#pragma once

// The client messages of the player's store and market requests. Each is a
// fresh message, its opcode first and its fields after it in order
// (integers little-endian, strings with a 16-bit length); the protocol sends
// it framed. Fields that depend on the game version, or on whether an item
// type is classified (it exists and has an upgrade classification), are
// chosen when the message is made. A count or amount that does not fit its
// field gives no message: null (see clientmessage.h).

#include <framework/net/declarations.h>

#include <cstdint>
#include <string_view>

namespace StoreRequests {

// The kind and the text only with feature 75.
OutputMessagePtr openStore(uint8_t kind, std::string_view text);
// The store's pages, told apart by their first byte (0 to 5).
OutputMessagePtr requestStoreHome();
OutputMessagePtr requestStorePremiumBoost();
OutputMessagePtr requestStoreOffers(std::string_view text, std::string_view secondText, uint8_t firstOption, uint8_t secondOption);
OutputMessagePtr requestUsefulThings(uint8_t value);
OutputMessagePtr requestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption);
OutputMessagePtr requestStoreSearch(std::string_view text, uint8_t firstOption, uint8_t secondOption);
// Kinds 1 to 5 name a text, 3 and 5 an option, 5 a second text.
OutputMessagePtr buyStoreOffer(uint32_t offerId, uint8_t kind, std::string_view text, uint8_t option, std::string_view secondText);
OutputMessagePtr openTransactionHistory(uint32_t count);
// Up to client version 1096 a 16-bit page and a 32-bit count; from 1097 a
// 32-bit page and a one-byte count.
OutputMessagePtr requestTransactionHistory(uint32_t page, uint32_t count);
OutputMessagePtr transferCoins(std::string_view recipient, uint32_t amount);

OutputMessagePtr marketLeave();
// Below client version 1251 the item id alone; from 1251 the browse type,
// the item id unless it is 0, and for type 3 the tier of a classified item.
OutputMessagePtr marketBrowse(uint8_t browseType, uint16_t itemId, uint8_t tier);
// The tier only for a classified item.
OutputMessagePtr marketCreateOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag);
OutputMessagePtr marketCancelOffer(uint32_t timestamp, uint16_t counter);
OutputMessagePtr marketAcceptOffer(uint32_t timestamp, uint16_t counter, uint32_t amount);

}
