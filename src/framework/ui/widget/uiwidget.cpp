#include "uiwidget.h"

#include <framework/ui/layouts/uiflexlayout.h>

#include <framework/core/stats.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmlnode.h>

#include <fmt/format.h>

#include <array>
#include <atomic>

namespace {

std::atomic<uint64_t> g_widgetNumber{0};

// A source inside one of these is a script library, and the widget names
// the script that called into it instead.
constexpr std::array<std::string_view, 4> kLibraryWords = {"corelib", "gamelib", "game_bot/functions/ui", "[C]"};

bool isLibrarySource(std::string_view source)
{
    for (const std::string_view word : kLibraryWords) {
        if (source.size() >= word.size() && source.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

UIWidget::UIWidget()
    : m_drawnText(g_fonts.getDefaultWidgetFont()),
      m_id(fmt::format("widget{}", g_widgetNumber.fetch_add(1, std::memory_order_relaxed) + 1)), m_source(findCreatingSource())
{
    g_stats.addWidget(this);
}

UIWidget::~UIWidget()
{
    g_stats.removeWidget(this);
}

UIWidgetPtr UIWidget::create()
{
    return std::make_shared<UIWidget>();
}

std::string UIWidget::findCreatingSource()
{
    // Native code (a test, a benchmark, the manager's root) may build
    // widgets with no script running.
    if (!g_lua.hasState() || !g_lua.isInLuaThread())
        return {};
    // Level 0 is the native function that builds the widget, level 1 the
    // script that called it; the next five levels are looked through for
    // the first script outside the libraries. In place of that native
    // function, level 0 is its caller.
    const int firstLevel = s_inPlaceOfScriptCreate > 0 ? 0 : 1;
    const int lastLevel = firstLevel + 5;
    std::string source = g_lua.sourceLocation(firstLevel);
    for (int level = firstLevel + 1; level <= lastLevel && isLibrarySource(source); ++level) {
        std::string next = g_lua.sourceLocation(level);
        if (next.size() <= 3)
            break;
        source = std::move(next);
    }
    return source;
}

Rect UIWidget::getPaddingRect() const
{
    Rect rect = m_rect;
    rect.expand(-m_padding.top, -m_padding.right, -m_padding.bottom, -m_padding.left);
    return rect;
}

bool UIWidget::hasLuaField(std::string_view name)
{
    if (!g_lua.hasState())
        return false;
    getField(name);
    const bool present = !g_lua.isNil(-1);
    g_lua.pop();
    return present;
}

std::string UIWidget::getFont() const
{
    return m_drawnText.font ? m_drawnText.font->getName() : std::string();
}

void UIWidget::onTextChange(const std::string& text, const std::string& oldText)
{
    callLuaField("onTextChange", text, oldText);
}

void UIWidget::onFontChange(const std::string& font)
{
    callLuaField("onFontChange", font);
}

void UIWidget::onLayoutUpdate()
{
    callLuaField("onLayoutUpdate");
}

void UIWidget::onFocusChange(bool focused, Fw::FocusReason reason)
{
    callLuaField("onFocusChange", focused, reason);
}

void UIWidget::onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild, Fw::FocusReason reason)
{
    callLuaField("onChildFocusChange", focusedChild, unfocusedChild, reason);
}

void UIWidget::onVisibilityChange(bool visible)
{
    if (!isAnchored())
        bindRectToParent();
    callLuaField("onVisibilityChange", visible);
}

void UIWidget::onStyleApply(std::string_view, const ZBMLNodePtr& styleNode)
{
    StyleApplier(*this).applyProperties(styleNode);
}

void UIWidget::applyCustomStyle(const ZBMLNodePtr&) {}

std::string UIWidget::getStyleName() const
{
    return m_style ? std::string(m_style->tag()) : std::string();
}
