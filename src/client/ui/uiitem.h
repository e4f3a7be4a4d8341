#pragma once

#include "declarations.h"
#include "thingshaderslot.h"
#include "thingwidgetsync.h"
#include "uigamewidget.h"

#include <client/things/declarations.h>
#include <framework/events/declarations.h>

#include <cstdint>
#include <string_view>

class BitmapFont;

// A widget that shows one item: the item scaled into the padding rectangle
// (see ThingFramePass) and over it up to three small texts, its count, the
// time left on a timed item and its charges. Scripts hear of each change of
// the shown item through "onItemChange".
//
// The widget owns its item, which may also lie on the map: its id and the
// widget's colour reach the item on the logic thread (ThingWidgetSync),
// never while it is drawn. While a running duration is shown, a ticker
// repaints the interface once a second.
class UIItem : public UIGameWidget, public ThingWidgetSync
{
public:
    UIItem();
    ~UIItem() override;

    void drawSelf(DrawPoolType pool) override;
    // The shader of the item, not of the widget.
    void setShader(std::string_view name) override;
    bool hasShader() const override;

    // 0 removes the item. An id outside 1..65535, or beyond the item types,
    // is kept by the widget but shows no item.
    void setItemId(int id);
    // The count, or the subtype of fluids: one field of the item.
    void setItemCount(int count);
    void setItemSubType(int subType) { setItemCount(subType); }
    // Shows this item as it is: its shader stays what it was.
    void setItem(const ItemPtr& item);
    void clearItem() { setItemId(0); }
    void setItemVisible(bool visible) { m_itemVisible = visible; }
    void setVirtual(bool isVirtual) { m_virtual = isVirtual; }
    // Whether a display count is drawn.
    void setShowCount(bool show) { m_showCount = show; }
    void setShowDuration(bool show);
    void setShowCharges(bool show);
    // Shown in place of the item's own count; -1 for none.
    void setDisplayCount(int count);
    void clearDisplayCount() { setDisplayCount(-1); }
    // 1 mirrors the item left to right, 2 upside down, other values not.
    void setFlipDirection(uint8_t flip);

    int getItemId() const;
    int getItemCount() const;
    int getItemSubType() const;
    int getItemCountOrSubType() const;
    const ItemPtr& getItem() const { return m_item; }
    bool isVirtual() const { return m_virtual; }
    bool isItemVisible() const { return m_itemVisible; }
    uint8_t getFlipDirection() const { return m_flipDirection; }

protected:
    // The item's keys in the node's order, then the widget's.
    void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode) override;
    void syncShownThing() override;

private:
    void enlistForSync() { enlist(static_self_cast<UIItem>()); }
    bool needsDurationTicker() const;
    void updateDurationTicker();
    void stopDurationTicker();
    void onDurationTick();

    void drawShownItem();
    void drawCount(const BitmapFont& font) const;
    void drawDuration(const BitmapFont& font) const;
    void drawCharges(const BitmapFont& font) const;

    ThingShaderSlot m_shader;
    ItemPtr m_item;
    int32_t m_itemId = 0;
    bool m_virtual = false;
    bool m_itemVisible = true;
    bool m_showCount = true;
    bool m_showDuration = false;
    bool m_showCharges = false;
    int32_t m_displayCount = -1;
    uint8_t m_flipDirection = 0;
    ScheduledEventPtr m_durationTicker;
};
