#include "uieffect.h"

#include <client/assets/thingtypemanager.h>
#include <client/things/effect.h>
#include <framework/resources/zbmlnode.h>

namespace {

bool namesEffectType(int id)
{
    return id > 0 && static_cast<size_t>(id) < g_things.getThingTypes(ThingCategoryEffect).size();
}

} // namespace

void UIEffect::setEffectId(int id)
{
    if (id == 0) {
        m_effect.reset();
        return;
    }
    // An effect keeps its id over one that names no type: so a fresh one
    // stands in, lest the widget name an effect the script replaced.
    if (!m_effect || !namesEffectType(id))
        m_effect = std::make_shared<Effect>();
    if (namesEffectType(id))
        m_effect->setId(static_cast<uint32_t>(id));
    applyShaderTo(*m_effect);
}

int UIEffect::getEffectId() const
{
    return m_effect ? static_cast<int>(m_effect->getId()) : 0;
}

Thing* UIEffect::shownThing() const
{
    return m_effect.get();
}

void UIEffect::onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "effect-id")
            setEffectId(node->value<int>());
        else if (tag == "effect-visible")
            setEffectVisible(node->value<bool>());
        else
            applySharedStyleKey(tag, node);
    }
    UIWidget::onStyleApply(styleName, styleNode);
}
