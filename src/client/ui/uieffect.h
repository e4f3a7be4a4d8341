#pragma once

#include "declarations.h"
#include "uithingwidget.h"

#include <client/things/declarations.h>

// A widget that shows one magic effect playing in place.
class UIEffect : public UIThingWidget
{
public:
    // 0 removes the effect. An id outside 1..65535, or beyond the effect
    // types, shows an effect of id 0, which draws nothing.
    void setEffectId(int id);
    // Shows this effect as it is: its shader stays what it was.
    void setEffect(const EffectPtr& effect) { m_effect = effect; }
    void clearEffect() { m_effect.reset(); }
    void setEffectVisible(bool visible) { setThingVisible(visible); }

    int getEffectId() const;
    const EffectPtr& getEffect() const { return m_effect; }
    bool isEffectVisible() const { return isThingVisible(); }

protected:
    // The effect's keys in the node's order, then the widget's.
    void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode) override;
    Thing* shownThing() const override;

private:
    EffectPtr m_effect;
};
