// Applying style nodes, and the "$" state styles that follow the states.

#include "styleapplier.h"

#include "basestyleapplier.h"
#include "imagestyleapplier.h"
#include "resolvedstyle.h"
#include "stylechunkname.h"
#include "textstyleapplier.h"

#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/logger.h>
#include <framework/core/string.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/luazbmlcasts.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, Fw::WidgetState>, 14> kStateNames = {{
    {"active", Fw::ActiveState},
    {"focus", Fw::FocusState},
    {"hover", Fw::HoverState},
    {"pressed", Fw::PressedState},
    {"disabled", Fw::DisabledState},
    {"checked", Fw::CheckedState},
    {"on", Fw::OnState},
    {"first", Fw::FirstState},
    {"middle", Fw::MiddleState},
    {"last", Fw::LastState},
    {"alternate", Fw::AlternateState},
    {"dragging", Fw::DraggingState},
    {"hidden", Fw::HiddenState},
    {"mobile", Fw::MobileState},
}};

Fw::WidgetState stateOfName(std::string_view name)
{
    for (const auto& [word, state] : kStateNames) {
        if (word == name)
            return state;
    }
    return Fw::InvalidState;
}

// Whether the words after "$" hold for the states: each word names a state
// that must be set, or with "!" one that must not; a word that names no
// state never holds.
bool conditionHolds(std::string_view condition, uint32_t states)
{
    // For "hover !disabled" with hover set and disabled clear, the first word has negated false
    // and set true, the second negated true and set false. Both pairs differ, so the condition
    // holds. The words are joined by "and": one word with equal values ends the test.
    for (std::string word : stdext::split(condition, " ")) {
        const bool negated = word.starts_with('!');
        if (negated)
            word.erase(0, 1);
        stdext::tolower(word);
        stdext::trim(word);
        const Fw::WidgetState state = stateOfName(word);
        const bool set = state != Fw::InvalidState && (states & static_cast<uint32_t>(state)) != 0;
        if (set == negated)
            return false;
    }
    return true;
}

} // namespace

void StyleApplier::apply(const ZBMLNodePtr& styleNode)
{
    if (m_widget.isDestroyed() || !styleNode || !styleNode->hasChildren())
        return;
    // Handlers and scripts run below and may drop other references to the widget; this one keeps
    // it alive until the flag is cleared.
    const UIWidgetPtr keepSelf = m_widget.self();
    m_widget.setFlag(UIWidget::FlagStyleApplying, true);
    try {
        // Expressions are evaluated before the handlers see the style. "!width" with the value "10
        // + 5" runs tostring(10 + 5), and the node becomes "width" with "15". The node itself is
        // rewritten, so a further application of it finds a plain value.
        for (const ZBMLNodePtr& node : styleNode->childList()) {
            if (node->isNull() || !node->tag().starts_with('!'))
                continue;
            g_lua.evaluateExpression(fmt::format("tostring({})", node->value()), styleChunkName(*node));
            node->setValue(g_lua.popString());
            node->setTag(node->tag().substr(1));
        }

        m_widget.onStyleApply(styleNode->tag(), styleNode);
        m_widget.callLuaField("onStyleApply", styleNode->tag(), styleNode);

        // Reached just when the handlers did not throw, so after a failed first application the
        // next one makes this focus choice.
        if (m_widget.hasFlag(UIWidget::FlagFirstOnStyle)) {
            if (m_widget.m_parent && m_widget.isFocusable() && m_widget.isExplicitlyVisible() && m_widget.isExplicitlyEnabled()) {
                const Fw::AutoFocusPolicy policy = m_widget.m_parent->getAutoFocusPolicy();
                if (policy == Fw::AutoFocusLast || (policy == Fw::AutoFocusFirst && !m_widget.m_parent->getFocusedChild()))
                    m_widget.focus();
            }
            m_widget.setFlag(UIWidget::FlagFirstOnStyle, false);
        }
    } catch (const std::exception& e) {
        // The error ends here, so callers go on as after a success: set still keeps the style, and
        // properties applied before the error remain.
        g_logger.traceError(fmt::format("failed to apply style to widget '{}': {}", m_widget.m_id, e.what()));
    }
    m_widget.setFlag(UIWidget::FlagStyleApplying, false);
}

void StyleApplier::applyProperties(const ZBMLNodePtr& styleNode)
{
    if (m_widget.isDestroyed())
        return;
    // A style that many widgets apply has its values read already, and
    // knows when the id and the image and text passes would find nothing.
    const ResolvedStyle* resolved = ResolvedStyle::of(*styleNode);
    // Without a resolved form nothing is known about the keys, so the id lookup and both passes
    // below run.
    if (!resolved || resolved->hasId()) {
        if (const ZBMLNodePtr idNode = styleNode->get("id"))
            m_widget.setId(idNode->value<std::string>());
    }
    BaseStyleApplier(m_widget).apply(styleNode, resolved);
    if (!resolved || resolved->hasImageProperties())
        ImageStyleApplier(m_widget).apply(styleNode);
    if (!resolved || resolved->hasTextProperties())
        TextStyleApplier(m_widget).apply(styleNode);
    m_widget.applyCustomStyle(styleNode);
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

void StyleApplier::set(std::string_view name)
{
    const ZBMLNodePtr style = g_ui.getStyle(name);
    if (!style) {
        g_logger.traceError(fmt::format("unable to retrieve style '{}': not a defined style", name));
        return;
    }
    // The widget gets its own copy because merge later changes the kept node in place, which would
    // otherwise alter the stored style.
    const ZBMLNodePtr copy = style->clone();
    apply(copy);
    // Stored before updateStateStyle, which reads from m_style both the "$" children and the
    // values to go back to.
    m_widget.m_style = copy;
    updateStateStyle();
}

void StyleApplier::setFromNode(const ZBMLNodePtr& styleNode)
{
    // The node is kept itself, not a copy. With null, apply returns at once and the widget is left
    // without a style.
    apply(styleNode);
    m_widget.m_style = styleNode;
    updateStateStyle();
}

void StyleApplier::merge(const ZBMLNodePtr& styleNode)
{
    apply(styleNode);
    if (!styleNode)
        return;
    if (!m_widget.m_style) {
        m_widget.m_style = styleNode;
    } else {
        // Copied out before the merge and put back after it, so that the style goes on carrying
        // its own tag and source.
        const std::string tag(m_widget.m_style->tag());
        const std::string source = m_widget.m_style->source();
        m_widget.m_style->merge(styleNode);
        m_widget.m_style->setTag(tag);
        m_widget.m_style->setSource(source);
    }
    updateStateStyle();
}

void StyleApplier::updateStateStyle()
{
    if (m_widget.isDestroyed())
        return;
    if (m_widget.hasFlag(UIWidget::FlagStyleApplying) && !m_widget.hasFlag(UIWidget::FlagStateStyleUpdatePending)) {
        m_widget.setFlag(UIWidget::FlagStateStyleUpdatePending, true);
        // The event holds the widget, not this applier, which may be gone by then. It clears the
        // pending flag first so that a later change can be deferred again; a widget destroyed
        // meanwhile is left alone by the check at the top.
        g_dispatcher.deferEvent([self = m_widget.self()] {
            self->setFlag(UIWidget::FlagStateStyleUpdatePending, false);
            StyleApplier(*self).updateStateStyle();
        });
        return;
    }
    if (!m_widget.m_style)
        return;
    // Nothing to undo and no state style: nothing to apply. (The common
    // case, which so allocates no empty state style per widget.)
    if (!m_widget.m_stateStyle &&
        std::none_of(m_widget.m_style->childList().begin(), m_widget.m_style->childList().end(),
            [](const ZBMLNodePtr& child) { return !child->isNull() && child->tag().starts_with('$'); }))
        return;

    // Example: the base has color white and "$hover" has color red. Entering hover merges red. On
    // leaving, the last state style still lists color, so a clone of white is added, no condition
    // holds, and white is applied.
    const ZBMLNodePtr newStateStyle = ZBMLNode::create();
    // What the last state style changed goes back to the base style's value;
    // a property the base style does not declare keeps the state's value.
    if (m_widget.m_stateStyle) {
        for (const ZBMLNodePtr& changed : m_widget.m_stateStyle->childList()) {
            if (changed->isNull())
                continue;
            // Cloned because the merges below change newStateStyle, and must not reach the base
            // style's own child.
            if (const ZBMLNodePtr base = m_widget.m_style->get(changed->tag()))
                newStateStyle->addChild(base->clone());
        }
    }
    for (const ZBMLNodePtr& child : m_widget.m_style->childList()) {
        const std::string_view tag = child->tag();
        if (!child->isNull() && tag.starts_with('$') && conditionHolds(std::string_view(tag).substr(1), m_widget.m_states))
            newStateStyle->merge(child);
    }
    apply(newStateStyle);
    m_widget.m_stateStyle = newStateStyle;
}
