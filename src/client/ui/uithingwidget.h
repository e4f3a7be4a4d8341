#pragma once

#include "thingshaderslot.h"
#include "uigamewidget.h"

class Thing;

// A draggable widget that shows one animated thing (an effect, a missile)
// scaled into its padding rectangle (see ThingFramePass). Its shader is the
// thing's; its "virtual" mark is for scripts alone.
class UIThingWidget : public UIGameWidget
{
public:
    UIThingWidget();

    void drawSelf(DrawPoolType pool) override;
    // The shader of the shown thing, not of the widget.
    void setShader(std::string_view name) override;
    bool hasShader() const override;

    void setVirtual(bool isVirtual) { m_virtual = isVirtual; }
    bool isVirtual() const { return m_virtual; }

protected:
    virtual Thing* shownThing() const = 0;
    void applyShaderTo(Thing& thing) const { m_shader.applyTo(thing); }
    void setThingVisible(bool visible) { m_thingVisible = visible; }
    bool isThingVisible() const { return m_thingVisible; }

    // The keys both kinds share; false for any other.
    bool applySharedStyleKey(std::string_view tag, const ZBMLNodePtr& node);

private:
    ThingShaderSlot m_shader;
    bool m_virtual = false;
    bool m_thingVisible = true;
};
