/*
 * Keeps one item and draws it with its count, time left and charges. Scripts or style keys change
 * the item through setItemId, setItemCount and setItem, which end by raising "onItemChange";
 * syncShownThing later brings the item's id and colour in line with the widget. Drawing happens in
 * the foreground interface pool alone, the item first and the texts over it. A repeating event
 * repaints that pool while a running duration is shown, and it is cancelled on destroy, in the
 * destructor, or when a tick finds nothing left to count.
 */
#include "uiitem.h"

#include "itemwidgettexts.h"
#include "thingframepass.h"

#include <client/assets/thingtype.h>
#include <client/things/item.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/zbmlnode.h>

namespace {

// The duration is counted in whole seconds, so a faster repaint would show nothing new.
constexpr int kDurationTickMs = 1000;
constexpr int kHighestItemId = 65535;
constexpr std::string_view kStopTickerOnDestroy = "UIItem.durationTicker";

// NOTE: ids are not cut to their low 16 bits: 65537 would show item 1.
uint32_t shownItemId(int id)
{
    // 65535 passes unchanged, while 65536, 0 and -1 all give 0.
    return id >= 1 && id <= kHighestItemId ? static_cast<uint32_t>(id) : 0;
}

// Asks for the same pool that drawSelf draws in; repainting another one would leave the widget's
// old picture standing.
void repaintInterface()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

} // namespace

UIItem::UIItem()
{
    setDraggable(true);
    // A destroyed widget that scripts still hold ticks no more.
    addOnDestroyCallback(std::string(kStopTickerOnDestroy), [this] { stopDurationTicker(); });
}

UIItem::~UIItem()
{
    // Covers a widget that is freed without having been destroyed first; a second stop does
    // nothing, since the event pointer is empty by then.
    stopDurationTicker();
}

// The id is stored as it was given, and the item receives what shownItemId makes of it: 70000
// stays in m_itemId while the item is given 0. An item already held is changed in place, so
// everyone else who shares it sees the new id too.
void UIItem::setItemId(int id)
{
    m_itemId = id;
    // A display count set for the previous item must not be drawn over the new one.
    m_displayCount = -1;
    if (id == 0) {
        m_item.reset();
        stopDurationTicker();
    } else if (m_item) {
        m_item->setId(shownItemId(id));
    } else {
        m_item = Item::create(static_cast<int>(shownItemId(id)));
    }
    // The slot's shader goes onto the item here, which setItem leaves out so that a foreign item
    // keeps its own.
    if (m_item) {
        m_shader.applyTo(*m_item);
        enlistForSync();
    }
    callLuaField("onItemChange");
}

// Without an item the count is dropped and not remembered for a later one, yet the callback is
// still raised.
void UIItem::setItemCount(int count)
{
    if (m_item)
        m_item->setCount(count);
    callLuaField("onItemChange");
}

void UIItem::setItem(const ItemPtr& item)
{
    m_item = item;
    m_displayCount = -1;
    if (m_item) {
        // The widget takes over the item's id, because syncShownThing would otherwise write the
        // previous m_itemId into the new item.
        m_itemId = static_cast<int32_t>(m_item->getId());
        enlistForSync();
    }
    // The new item may have a running duration or none, so this either starts or stops the ticker.
    updateDurationTicker();
    callLuaField("onItemChange");
}

void UIItem::setShowDuration(bool show)
{
    if (show == m_showDuration)
        return;
    m_showDuration = show;
    updateDurationTicker();
    repaintInterface();
}

void UIItem::setShowCharges(bool show)
{
    m_showCharges = show;
    repaintInterface();
}

void UIItem::setDisplayCount(int count)
{
    m_displayCount = count;
    repaintInterface();
}

void UIItem::setFlipDirection(uint8_t flip)
{
    m_flipDirection = flip;
    repaintInterface();
}

// Answers from the item and not from m_itemId, so an id out of range is not reported back as it
// was set.
int UIItem::getItemId() const
{
    return m_item ? static_cast<int>(m_item->getId()) : 0;
}

int UIItem::getItemCount() const
{
    return m_item ? m_item->getCount() : 0;
}

int UIItem::getItemSubType() const
{
    return m_item ? m_item->getSubType() : 0;
}

int UIItem::getItemCountOrSubType() const
{
    return m_item ? m_item->getCountOrSubType() : 0;
}

void UIItem::setShader(std::string_view name)
{
    m_shader.set(name, m_item.get());
}

bool UIItem::hasShader() const
{
    return ThingShaderSlot::isApplied(m_item.get());
}

void UIItem::onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode)
{
    // Keys act in the order they are written: "item-count" needs an item, so it has an effect only
    // after "item-id" has made one, unless the widget already held one.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "item-id") {
            setItemId(node->value<int>());
        } else if (tag == "item-count") {
            setItemCount(node->value<int>());
        } else if (tag == "item-visible") {
            m_itemVisible = node->value<bool>();
        } else if (tag == "virtual") {
            m_virtual = node->value<bool>();
        } else if (tag == "always-show-count") {
            m_showCount = node->value<bool>();
        } else if (tag == "flip-direction") {
            m_flipDirection = static_cast<uint8_t>(node->value<int>());
            repaintInterface();
        }
    }
    UIWidget::onStyleApply(styleName, styleNode);
}

void UIItem::syncShownThing()
{
    if (isDestroyed() || !m_item)
        return;
    // Both values are compared first, so an item that already matches is not written to.
    if (m_item->getId() != shownItemId(m_itemId))
        m_item->setId(shownItemId(m_itemId));
    if (m_item->getColor().rgba() != getColor().rgba())
        m_item->setColor(getColor());
}

// Each part is needed: the switch is on, there is an item, it has time left, and that time is
// running. A paused duration is still drawn but needs no repaint.
bool UIItem::needsDurationTicker() const
{
    return m_showDuration && m_item && m_item->getDurationTime() != 0 && m_item->isDurationRunning();
}

// May be called at any time: it cancels a ticker no longer needed and keeps a running one, so
// there are never two at once.
void UIItem::updateDurationTicker()
{
    if (!needsDurationTicker()) {
        stopDurationTicker();
        return;
    }
    if (m_durationTicker)
        return;
    // The event holds the widget weakly; a shared pointer here would keep the widget alive for as
    // long as the event repeats.
    const std::weak_ptr<UIItem> widget = static_self_cast<UIItem>();
    m_durationTicker = g_dispatcher.cycleEvent(
        [widget] {
            if (const UIItemPtr held = widget.lock(); held && !held->isDestroyed())
                held->onDurationTick();
        },
        kDurationTickMs);
}

void UIItem::stopDurationTicker()
{
    if (m_durationTicker) {
        m_durationTicker->cancel();
        m_durationTicker.reset();
    }
}

// Checks the need again on each tick, so the ticker ends by itself when the time runs out or the
// item goes. After that, setItem or setShowDuration starts it again.
void UIItem::onDurationTick()
{
    if (needsDurationTicker())
        repaintInterface();
    else
        stopDurationTicker();
}

void UIItem::drawSelf(DrawPoolType pool)
{
    // drawShownItem dereferences the current pool, so nothing may be drawn without one.
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    drawBeneathContent();
    if (m_itemVisible && m_item) {
        drawShownItem();
        // The widget's own font stands in until the game's fonts are loaded.
        const BitmapFont* font = g_gameConfig.getItemCountFont() ? g_gameConfig.getItemCountFont().get() : getFontPtr().get();
        if (font) {
            drawCount(*font);
            drawDuration(*font);
            drawCharges(*font);
        }
    }
    drawAboveContent();
}

void UIItem::drawShownItem()
{
    // The pass is sized from the item before drawing; the item is drawn at the point the pass
    // gives, and release then places the result in the padding rectangle with the flip applied.
    ThingFramePass pass(*g_drawPool.getCurrentPool(), m_item->getExactSize(), m_item->getDisplacement());
    m_item->draw(pass.getDrawPoint());
    pass.release(getPaddingRect(), m_flipDirection);
}

void UIItem::drawCount(const BitmapFont& font) const
{
    int count = 0;
    bool drawn = false;
    // A display count replaces the item's own, and even 0 is drawn; m_showCount matters in this
    // case alone.
    if (m_displayCount >= 0) {
        count = m_displayCount;
        drawn = m_showCount;
    } else {
        const ThingType* type = m_item->getThingType();
        const bool chargeable = type && type->isChargeable();
        const bool anyCount = chargeable || m_item->isQuiver();
        if (anyCount || m_item->isStackable())
            count = m_item->getCountOrSubType();
        // Chargeable items and quivers show any count but 0, others only from 2: a stack of 1
        // stays bare, a quiver holding 1 gets its text. An item that is none of these keeps count
        // 0 and draws nothing.
        drawn = anyCount ? count != 0 : count >= 2;
    }
    if (!drawn)
        return;
    const Rect& rect = getRect();
    font.drawText(ItemWidgetTexts::count(count), Rect(rect.topLeft(), Point(rect.x2 - 2, rect.y2 - 1)), ItemWidgetTexts::kCountColor,
        Fw::AlignBottomRight);
}

void UIItem::drawDuration(const BitmapFont& font) const
{
    if (!m_showDuration)
        return;
    const uint32_t seconds = m_item->getDurationTime();
    if (seconds == 0)
        return;
    const Rect& rect = getRect();
    // Below a minute the text is centred, from 60 seconds on it starts at the left: 59 is centred,
    // 60 is not.
    font.drawText(ItemWidgetTexts::duration(seconds), Rect(rect.topLeft(), Point(rect.x2 - 1, rect.y2)),
        ItemWidgetTexts::remaining(seconds, m_item->getMaxDurationTime()), seconds < 60 ? Fw::AlignBottomCenter : Fw::AlignBottomLeft);
}

void UIItem::drawCharges(const BitmapFont& font) const
{
    if (!m_showCharges || !m_item->hasDisplayCharges())
        return;
    // Moving the whole rectangle by 2 pixels sets the top left text that far in from the corner.
    font.drawText(std::to_string(m_item->getCharges()), getRect().translated(2, 2),
        ItemWidgetTexts::remaining(m_item->getCharges(), m_item->getMaxCharges()), Fw::AlignTopLeft);
}
