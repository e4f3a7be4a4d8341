#pragma once

#include "declarations.h"
#include "uithingwidget.h"

#include <client/things/declarations.h>
#include <framework/core/direction.h>

// A widget that shows one missile flying in one of the eight directions.
class UIMissile : public UIThingWidget
{
public:
    // 0 removes the missile. Any other id shows a missile flying South; an
    // id outside 1..65535, or beyond the missile types, shows one of id 0,
    // which draws nothing.
    void setMissileId(int id);
    // Shows this missile as it is: its shader stays what it was.
    void setMissile(const MissilePtr& missile) { m_missile = missile; }
    void clearMissile() { m_missile.reset(); }
    void setMissileVisible(bool visible) { setThingVisible(visible); }
    // Without a missile, nothing happens.
    void setDirection(Zmb::Direction direction);

    int getMissileId() const;
    const MissilePtr& getMissile() const { return m_missile; }
    bool isMissileVisible() const { return isThingVisible(); }
    // InvalidDirection without a missile.
    Zmb::Direction getDirection() const;

protected:
    // The missile's keys in the node's order, then the widget's.
    void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode) override;
    Thing* shownThing() const override;

private:
    MissilePtr m_missile;
};
