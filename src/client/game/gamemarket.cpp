// The store and the market: the player's requests. The server's offers,
// balances and market pages come back as messages.

#include "game.h"

#include "gamecallbacks.h"

void Game::buyStoreOffer(uint32_t offerId, uint8_t kind, const std::string& text, uint8_t option, const std::string& secondText)
{
    // The game state guards m_protocol here as in the rest of the store and market requests. When
    // it fails, the request is dropped and not queued for later.
    if (canPerformGameAction())
        m_protocol->sendBuyStoreOffer(offerId, kind, text, option, secondText);
}

void Game::sendRequestStoreSearch(const std::string& text, uint8_t firstOption, uint8_t secondOption)
{
    if (canPerformGameAction())
        m_protocol->sendRequestStoreSearch(text, firstOption, secondOption);
}

void Game::sendRequestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption)
{
    if (canPerformGameAction())
        m_protocol->sendRequestStoreOfferById(offerId, firstOption, secondOption);
}

void Game::sendRequestStorePremiumBoost()
{
    if (canPerformGameAction())
        m_protocol->sendRequestStorePremiumBoost();
}

void Game::sendRequestUsefulThings(uint8_t value)
{
    if (canPerformGameAction())
        m_protocol->sendRequestUsefulThings(value);
}

void Game::sendRequestStoreHome()
{
    if (canPerformGameAction())
        m_protocol->sendRequestStoreHome();
}

void Game::requestTransactionHistory(uint32_t page, uint32_t count)
{
    // The page comes before the count, and both are 32 bits wide, so swapped arguments would
    // compile unnoticed. openTransactionHistory takes a count alone.
    if (canPerformGameAction())
        m_protocol->sendRequestTransactionHistory(page, count);
}

void Game::requestStoreOffers(const std::string& text, const std::string& secondText, uint8_t firstOption, uint8_t secondOption)
{
    if (canPerformGameAction())
        m_protocol->sendRequestStoreOffers(text, secondText, firstOption, secondOption);
}

void Game::openStore(uint8_t kind, const std::string& text)
{
    if (canPerformGameAction())
        m_protocol->sendOpenStore(kind, text);
}

void Game::transferCoins(const std::string& recipient, uint32_t amount)
{
    // Recipient and amount are passed on unchanged, an empty name or an amount of 0 included.
    if (canPerformGameAction())
        m_protocol->sendTransferCoins(recipient, amount);
}

void Game::openTransactionHistory(uint32_t count)
{
    if (canPerformGameAction())
        m_protocol->sendOpenTransactionHistory(count);
}

void Game::leaveMarket()
{
    // Returns before the callback as well, so outside the game the scripts hear nothing of the
    // market closing.
    if (!canPerformGameAction())
        return;
    // Sent before the callback is raised, because a handler can run arbitrary script code and the
    // session may no longer be there afterwards. The callback does not wait for the server's
    // answer.
    m_protocol->sendMarketLeave();
    raiseGameCallback("onMarketLeave");
}

void Game::browseMarket(uint8_t browseType, uint16_t itemId, uint8_t tier)
{
    if (canPerformGameAction())
        m_protocol->sendMarketBrowse(browseType, itemId, tier);
}

void Game::createMarketOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag)
{
    // The price has 64 bits and the amount 32, so a price above 4294967295 is kept whole.
    if (canPerformGameAction())
        m_protocol->sendMarketCreateOffer(type, itemId, tier, amount, price, flag);
}

void Game::cancelMarketOffer(uint32_t timestamp, uint16_t counter)
{
    // An offer is named by its timestamp and counter together; acceptMarketOffer uses the same
    // pair and adds the amount to take.
    if (canPerformGameAction())
        m_protocol->sendMarketCancelOffer(timestamp, counter);
}

void Game::acceptMarketOffer(uint32_t timestamp, uint16_t counter, uint32_t amount)
{
    if (canPerformGameAction())
        m_protocol->sendMarketAcceptOffer(timestamp, counter, amount);
}
