#pragma once

#include "uiwidget.h"

#include <framework/core/point.h>
#include <framework/graphics/particles/declarations.h>

#include <string_view>
#include <vector>

// A widget that shows running particle effects inside its padding rect,
// drawn from a reference point: fractions of its size, or its centre. The
// particle manager advances the effects; the widget only draws them.
class UIParticles : public UIWidget
{
public:
    ~UIParticles() override;

    // A running effect of the registered type; nothing when there is none.
    void addEffect(std::string_view name);
    void setEffect(std::string_view name);
    void clearEffects();

    void drawSelf(DrawPoolType pool) override;

    const std::vector<ParticleEffectPtr>& getEffects() const { return m_effects; }
    const PointF& getReferencePos() const { return m_referencePos; }
    void setReferencePos(const PointF& position) { m_referencePos = position; }

protected:
    void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode) override;

private:
    std::vector<ParticleEffectPtr> m_effects;
    PointF m_referencePos{-1.0f, -1.0f};
};
