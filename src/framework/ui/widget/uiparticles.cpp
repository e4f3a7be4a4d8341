/*
 * Keeps a list of particle effects made by the particle manager and draws them in a frame of their
 * own. Effects enter the list by name, from code or from style nodes, and leave the manager when
 * the list is cleared. Drawing moves the pool's origin to the reference point for the effects and
 * puts back both the transform and the clip it found.
 */
#include "uiparticles.h"

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/particles/particleeffect.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/resources/zbmlnode.h>

UIParticles::~UIParticles() = default;

void UIParticles::addEffect(std::string_view name)
{
    if (ParticleEffectPtr effect = g_particles.createEffect(name))
        m_effects.push_back(std::move(effect));
}

void UIParticles::setEffect(std::string_view name)
{
    clearEffects();
    addEffect(name);
}

void UIParticles::clearEffects()
{
    // The manager is told of each effect while the list still holds the pointers that name them.
    for (const ParticleEffectPtr& effect : m_effects)
        g_particles.removeEffect(effect);
    m_effects.clear();
}

void UIParticles::drawSelf(DrawPoolType poolType)
{
    if (poolType != DrawPoolType::ForegroundUI)
        return;
    UIWidget::drawSelf(poolType);
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;

    const Rect& rect = getRect();
    const Rect savedClip = pool->getClipRect();
    pool->setClipRect(getPaddingRect());
    pool->pushTransformMatrix();
    // A reference position gives fractions of the widget's size: 0.5 across a widget 200 wide at x
    // 100 starts the effects at x 200. The initial -1, -1 selects the centre.
    if (m_referencePos.x >= 0 || m_referencePos.y >= 0)
        pool->translate(static_cast<float>(rect.x1) + static_cast<float>(rect.width()) * m_referencePos.x,
            static_cast<float>(rect.y1) + static_cast<float>(rect.height()) * m_referencePos.y);
    else
        pool->translate(static_cast<float>((rect.x1 + rect.x2) / 2), static_cast<float>((rect.y1 + rect.y2) / 2));
    for (const ParticleEffectPtr& effect : m_effects)
        effect->draw();
    pool->popTransformMatrix();
    pool->setClipRect(savedClip);
}

void UIParticles::onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode)
{
    // The general properties go first, then the widget's own nodes. Repeated effect nodes add up,
    // because addEffect does not clear.
    UIWidget::onStyleApply(styleName, styleNode);
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        if (node->tag() == "effect")
            addEffect(node->value<std::string>());
        else if (node->tag() == "reference-pos")
            m_referencePos = node->value<PointF>();
    }
}
