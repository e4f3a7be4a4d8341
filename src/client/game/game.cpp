#include <client/game/game.h>

#include <stdexcept>

namespace {

size_t checkedFeatureBit(Zmb::GameFeature feature)
{
    if (feature >= Zmb::LastGameFeature)
        throw std::out_of_range("invalid bitset position");
    return feature;
}

}

bool Game::getFeature(Zmb::GameFeature feature) const
{
    return m_features[checkedFeatureBit(feature)];
}

void Game::setFeature(Zmb::GameFeature feature, bool enabled)
{
    m_features[checkedFeatureBit(feature)] = enabled;
}
