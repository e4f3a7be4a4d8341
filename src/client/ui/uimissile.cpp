/*
 * Holds the one missile that the widget shows and lets ids, directions and style keys change it.
 * Without a missile the readers fall back to 0 and InvalidDirection, and shownThing() gives null.
 */
#include "uimissile.h"

#include <client/things/missile.h>
#include <framework/resources/zbmlnode.h>

void UIMissile::setMissileId(int id)
{
    if (id == 0) {
        m_missile.reset();
        return;
    }
    // A missile already held is changed in place, so one given through setMissile changes for its
    // other holders too.
    if (!m_missile)
        m_missile = std::make_shared<Missile>();
    // NOTE: not cut to the low 16 bits, which would show another missile;
    // the missile itself stores 0 for an id beyond its types.
    m_missile->setId(id > 0 ? static_cast<uint32_t>(id) : 0);
    // Each nonzero id turns the missile South again, so a direction has to be set after the id, in
    // styles as well.
    m_missile->setDirection(Zmb::South);
    applyShaderTo(*m_missile);
}

void UIMissile::setDirection(Zmb::Direction direction)
{
    if (m_missile)
        m_missile->setDirection(direction);
}

int UIMissile::getMissileId() const
{
    return m_missile ? static_cast<int>(m_missile->getId()) : 0;
}

Zmb::Direction UIMissile::getDirection() const
{
    return m_missile ? m_missile->getDirection() : Zmb::InvalidDirection;
}

Thing* UIMissile::shownThing() const
{
    return m_missile.get();
}

void UIMissile::onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "missile-id")
            setMissileId(node->value<int>());
        else if (tag == "missile-visible")
            setMissileVisible(node->value<bool>());
        else if (tag == "direction")
            setDirection(static_cast<Zmb::Direction>(node->value<int>()));
        else
            applySharedStyleKey(tag, node);
    }
    UIWidget::onStyleApply(styleName, styleNode);
}
