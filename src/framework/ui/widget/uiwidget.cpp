// A widget: its making and destruction, its place in the tree, its
// geometry and box, its anchors, how it looks, its switches and states,
// its input and its drawing, each part of this file headed by what it
// holds. The parts a widget makes when first needed (text, image, CSS
// box, input, flex layout) and the searches and style appliers are
// classes of their own.

#include "uiwidget.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/layouts/uiflexlayout.h>
#include <framework/ui/layouts/uilayout.h>
#include <framework/ui/uimanager.h>

#include <framework/core/cast.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/stats.h>
#include <framework/core/string.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>
#include <framework/resources/zbmlnode.h>
#include <framework/window/platformwindow.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <unordered_set>

// The widget's own helpers, kept out of its header.
struct UIWidget::Detail
{
    static void renumberChildren(UIWidget& widget, size_t from, size_t to);
    static bool canAdopt(const UIWidget& widget, const UIWidgetPtr& child, std::string_view operation);
    static void ensureLayout(UIWidget& widget);
    static void updateChildrenIndexStates(UIWidget& widget);
    static void internalDestroy(UIWidget& widget);
    static void postGeometryEvent(UIWidget& widget, const Rect& oldRect);
    static bool hasLuaField(UIWidget& widget, std::string_view name);
    static void publishChild(UIWidget& widget, const UIWidgetPtr& child);
    static void unpublishChild(UIWidget& widget, const UIWidgetPtr& child);
    static void placeChildNode(UIWidget& widget, const UIWidgetPtr& child);
    static void takeOutChildNode(UIWidget& widget, const UIWidgetPtr& child);
    static void flexChildrenChanged(UIWidget& widget);
    static void refreshFlexParent(UIWidget& widget);
    static std::string findCreatingSource();
    static void prefetchDrawnFields(const UIWidget& widget);
};

// Making a widget and naming the script that made it.

namespace {

// Atomic, so widgets built on different threads still get different numbers. Relaxed order is
// enough, because no other data is published through the counter. The first widget adds 1 to the 0
// it fetched and is called widget1.
std::atomic<uint64_t> g_widgetNumber{0};

// A source inside one of these is a script library, and the widget names
// the script that called into it instead.
constexpr std::array<std::string_view, 4> kLibraryWords = {"corelib", "gamelib", "game_bot/functions/ui", "[C]"};

// The word may stand anywhere in the source, so a path with a corelib folder in it counts as a
// library. An empty source matches none of the words and counts as a script of its own.
bool isLibrarySource(std::string_view source)
{
    for (const std::string_view word : kLibraryWords) {
        if (source.size() >= word.size() && source.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

// The source is looked up during construction, while the script that asked for the widget is still
// on the Lua stack. The generated id is stored directly and not through setId, which is what marks
// an id as custom. Publishing a child in its parent's Lua fields depends on that mark.
UIWidget::UIWidget()
    : m_drawnText(g_fonts.getDefaultWidgetFont()),
      m_id(fmt::format("widget{}", g_widgetNumber.fetch_add(1, std::memory_order_relaxed) + 1)), m_source(Detail::findCreatingSource())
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

std::string UIWidget::Detail::findCreatingSource()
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
    // With a first level of 1, the loop below may look at levels 2 to 6. It stops as soon as the
    // source in hand is not a library.
    const int lastLevel = firstLevel + 5;
    std::string source = g_lua.sourceLocation(firstLevel);
    for (int level = firstLevel + 1; level <= lastLevel && isLibrarySource(source); ++level) {
        std::string next = g_lua.sourceLocation(level);
        // A name of at most three characters, which takes in "[C]" and an empty one, ends the
        // search. The last longer source then stands, even when it is a library.
        if (next.size() <= 3)
            break;
        source = std::move(next);
    }
    return source;
}

// Reads that many parts share, the style a widget was given, and the event
// handlers whose default tells the scripts.

Rect UIWidget::getPaddingRect() const
{
    Rect rect = m_rect;
    // Negative amounts pull the sides inwards, so a left padding of 10 moves the left side 10 to
    // the right. getMarginRect makes the same call with positive amounts to grow the rect.
    rect.expand(-m_padding.top, -m_padding.right, -m_padding.bottom, -m_padding.left);
    return rect;
}

// Tells whether the widget's Lua side holds a value under this name. getField leaves the value on
// top of the Lua stack, where index -1 reads it, and the pop puts the stack back as it was.
bool UIWidget::Detail::hasLuaField(UIWidget& widget, std::string_view name)
{
    if (!g_lua.hasState())
        return false;
    widget.getField(name);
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
    // onGeometryChange passes over hidden children, so an unanchored widget may have missed
    // changes of its parent while it was hidden. Binding it again here catches up before scripts
    // hear of the change.
    if (!isAnchored())
        bindRectToParent();
    callLuaField("onVisibilityChange", visible);
}

// The base step of styling. A class with style nodes of its own overrides this and calls it first,
// as UIParticles does, so the general properties are in place before its own.
void UIWidget::onStyleApply(std::string_view, const ZBMLNodePtr& styleNode)
{
    StyleApplier(*this).applyProperties(styleNode);
}

// An empty hook for the style nodes that belong to one kind of widget, such as the code and border
// of UIQrCode. A plain widget has none.
void UIWidget::applyCustomStyle(const ZBMLNodePtr&) {}

std::string UIWidget::getStyleName() const
{
    return m_style ? std::string(m_style->tag()) : std::string();
}

// Identity, layout ownership and destruction.

void UIWidget::setId(std::string_view id)
{
    if (id == m_id)
        return;
    setFlag(FlagCustomId, true);
    // The parent knows the child by its id in two places, as a Lua field and in m_childrenById.
    // Both entries move while m_id still holds the old id, which is the key needed to take the old
    // ones out.
    if (m_parent) {
        if (g_lua.hasState()) {
            m_parent->clearField(m_id);
            m_parent->setLuaField(id, self());
        }
        m_parent->m_childrenById.erase(m_id);
        m_parent->m_childrenById[std::string(id)] = self();
    }
    m_id = id;
    callLuaField("onIdChange", m_id);
}

void UIWidget::setLayout(const UILayoutPtr& layout)
{
    if (!layout)
        throw stdext::exception("attempt to set a nil layout to a widget");
    const UILayoutPtr oldLayout = m_layout;
    if (oldLayout)
        oldLayout->disableUpdates();
    // Both layouts are held still while the children change hands, so no pass runs over a
    // half-filled one. The new layout gets its parent before its widgets.
    layout->disableUpdates();
    layout->setParent(self());
    // A copy of the list, so the loop does not depend on m_children staying unchanged during the
    // calls into the two layouts.
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children) {
        if (oldLayout)
            oldLayout->removeWidget(child);
        layout->addWidget(child);
    }
    if (oldLayout) {
        oldLayout->enableUpdates();
        oldLayout->setParent(nullptr);
    }
    layout->enableUpdates();
    m_layout = layout;
}

// Asks the widget's own layout to update and the parent's to do so later. It reaches one level up
// and no further; updateParentLayout makes the same call on the parent, and so reaches one level
// higher.
void UIWidget::updateLayout()
{
    if (isDestroyed())
        return;
    if (m_layout)
        m_layout->update();
    // NOTE: the parent's own flex pass sets the rects of its items, which
    // its kept reads do not hold.
    if (m_parent && !m_parent->hasFlag(FlagFlexLayoutRunning)) {
        flexItemChanged();
        if (const UILayoutPtr& parentLayout = m_parent->m_layout)
            parentLayout->updateLater();
    }
}

// For changes that matter to the parent's placing of this widget, such as margins, visibility or
// flex item values. A widget without a parent falls back to updating its own layout.
void UIWidget::updateParentLayout()
{
    flexItemChanged();
    if (isDestroyed())
        return;
    if (m_parent)
        m_parent->updateLayout();
    else
        updateLayout();
}

void UIWidget::layoutFlex()
{
    // Made by the first flex pass and kept for later ones, so widgets that are never laid out this
    // way do not carry one.
    if (!m_flexLayout)
        m_flexLayout = std::make_unique<UIFlexLayout>(*this);
    m_flexLayout->layOut();
}

// The layout that holds this widget's anchors, which is the parent's and not its own. The type is
// asked before the static cast, and null stands for no parent, no layout or another kind of
// layout.
UIAnchorLayoutPtr UIWidget::getAnchoredLayout() const
{
    if (!m_parent || !m_parent->m_layout || !m_parent->m_layout->isUIAnchorLayout())
        return nullptr;
    return std::static_pointer_cast<UIAnchorLayout>(m_parent->m_layout);
}

void UIWidget::destroy()
{
    if (isDestroyed())
        g_logger.warning("Attempt to destroy widget '{}' ({}) two times", m_id, m_source);
    // The parent's list may hold the last reference to this widget, and removeChild drops it. This
    // copy keeps the object alive until the function ends.
    const UIWidgetPtr keepSelf = self();
    // Set before the widget leaves its parent, so removeChild sees a destroyed child and does not
    // work out its states and style once more.
    setFlag(FlagDestroyed, true);
    if (const UIWidgetPtr parent = m_parent)
        parent->removeChild(keepSelf);
    Detail::internalDestroy(*this);
}

// Takes a widget and its whole subtree apart. Children come straight here and not through destroy,
// because the list they were in is already gone and there is nothing to remove them from. For each
// widget, its children are finished before its own callbacks and onDestroy run.
void UIWidget::Detail::internalDestroy(UIWidget& widget)
{
    const UIWidgetPtr keepSelf = widget.self();
    widget.setFlag(FlagEnabled, false);
    widget.setFlag(FlagVisible, false);
    widget.setFlag(FlagDestroyed, true);
    widget.m_focus.child = nullptr;
    // The layout is told that it has no parent before the widget lets go of it, since others may
    // still hold a reference to the layout.
    if (widget.m_layout) {
        widget.m_layout->setParent(nullptr);
        widget.m_layout = nullptr;
    }
    widget.m_parent = nullptr;
    widget.m_lockedChildren.clear();
    widget.m_childrenById.clear();
    // The node leaves its document with its subtree at once, before the
    // children's nodes leave it one by one.
    if (widget.m_htmlNode)
        widget.m_htmlNode->remove();

    // The list is taken out first, so code that runs while the children are being destroyed finds
    // this widget without children, not with half-destroyed ones.
    const UIWidgetList children = std::move(widget.m_children);
    widget.m_children.clear();
    widget.setFlag(FlagFlexItemsKept, false);
    for (const UIWidgetPtr& child : children)
        internalDestroy(*child);

    // Moved to a local, so a callback that adds or removes callbacks on this widget does not
    // change the container being walked.
    auto callbacks = std::move(widget.m_onDestroyCallbacks);
    widget.m_onDestroyCallbacks.clear();
    for (auto& [name, callback] : callbacks) {
        if (callback)
            callback();
    }

    // Scripts hear of the end while the widget's Lua fields still exist. The table is released
    // right after, so swapping the two lines would leave the handler without its fields.
    widget.callLuaField("onDestroy");
    widget.releaseLuaFieldsTable();
    if (widget.m_htmlNode)
        widget.part(widget.m_cssBox).releaseNode();
    g_ui.onWidgetDestroy(keepSelf);
}

void UIWidget::destroyChildren()
{
    // The children's nodes are taken out together here, ahead of the loop that destroys the
    // children.
    if (m_htmlNode)
        part(m_cssBox).takeOutChildNodes();
    // Holds back the widget's layout until the function returns, so that removing many children
    // does not ask for a pass after each one.
    const ScopedLayoutUpdatesDisabled disabled(m_layout);
    m_focus.child = nullptr;
    m_lockedChildren.clear();
    m_childrenById.clear();
    while (!m_children.empty()) {
        const UIWidgetPtr child = m_children.front();
        // Popped before its parent link is cleared. hasChild then fails for it, and setParent
        // clears the link without going through removeChild and its focus and renumbering work.
        // The third of three children, for instance, still has index 3 when the list is already
        // empty.
        m_children.pop_front();
        child->setParent(nullptr);
        if (m_layout)
            m_layout->removeWidget(child);
        child->destroy();
        child->m_childIndex = -1;
        // The id map was cleared at the start, but the fields that scripts read are separate and
        // are removed one by one. Generated ids were not published, so they are passed over.
        if (child->hasCustomId() && Detail::hasLuaField(*this, child->getId()))
            clearField(child->getId());
    }
}

// The tree: children in drawing order with 1-based indexes, the id index,
// focus among the children, locks, and the children published in the
// parent's Lua fields.

namespace {

// The test that both focus walks put to a child before they offer it the focus. focusChild itself
// asks only whether the widget is a child, so a direct call can focus one that fails this test.
bool isFocusCandidate(const UIWidgetPtr& child)
{
    return child->isFocusable() && child->isExplicitlyEnabled() && child->isVisible();
}

} // namespace

std::optional<size_t> UIWidget::findChildPosition(const UIWidgetPtr& child) const
{
    if (!hasChild(child))
        return std::nullopt;
    return static_cast<size_t>(child->m_childIndex - 1);
}

// Turns a script index into a list position without checking its range. With four children, 1
// gives 0, -1 gives 3 and 0 gives 4. Callers must deal with results outside the list: insertChild
// clamps them, while removeChildByIndex ignores them.
int UIWidget::positionOfIndex(int index) const
{
    return index > 0 ? index - 1 : getChildCount() + index;
}

void UIWidget::Detail::renumberChildren(UIWidget& widget, size_t from, size_t to)
{
    // Every insertion, removal and move of a child renumbers the children.
    flexChildrenChanged(widget);
    // The range is half open, from the first position up to but not including the last, and is cut
    // to the list's length. hasChild finds a child through its stored index, so the numbers must
    // be right before code that asks it runs.
    to = std::min(to, widget.m_children.size());
    for (size_t i = from; i < to; ++i)
        widget.m_children[i]->m_childIndex = static_cast<int32_t>(i + 1);
}

// The walk starts at the widget itself, so adding a widget to itself is refused as well as adding
// one of its ancestors. The operation's name is used only for the warning.
bool UIWidget::Detail::canAdopt(const UIWidget& widget, const UIWidgetPtr& child, std::string_view operation)
{
    // A widget inside its own subtree would make drawing and destroying
    // recurse forever.
    for (const UIWidget* ancestor = &widget; ancestor; ancestor = ancestor->m_parent.get()) {
        if (ancestor == child.get()) {
            g_logger.traceWarning(fmt::format("attempt to {} a widget into itself or one of its descendants", operation));
            return false;
        }
    }
    return true;
}

// A widget that gets its first child without a layout is given an anchor layout. One chosen
// earlier through setLayout stays.
void UIWidget::Detail::ensureLayout(UIWidget& widget)
{
    if (!widget.m_layout)
        widget.m_layout = UIAnchorLayout::create(widget.self());
}

void UIWidget::Detail::publishChild(UIWidget& widget, const UIWidgetPtr& child)
{
    // Widgets made by native code alone have no script fields.
    if (!g_lua.hasState())
        return;
    // A field that already exists under the child's id wins, so a child cannot replace a value
    // that a script has stored there. setId, in contrast, writes the field without asking.
    if (child->hasCustomId() && !hasLuaField(widget, child->getId()))
        widget.setLuaField(child->getId(), child);
}

void UIWidget::Detail::unpublishChild(UIWidget& widget, const UIWidgetPtr& child)
{
    if (child->hasCustomId() && hasLuaField(widget, child->getId()))
        widget.clearField(child->getId());
}

void UIWidget::addChild(const UIWidgetPtr& child)
{
    if (!child) {
        g_logger.traceWarning("attempt to add a null child into a UIWidget");
        return;
    }
    if (child->isDestroyed()) {
        g_logger.traceWarning("attempt to add a destroyed child into a UIWidget");
        return;
    }
    if (hasChild(child)) {
        g_logger.traceWarning("attempt to add a child again into a UIWidget");
        return;
    }
    if (!Detail::canAdopt(*this, child, "add"))
        return;

    // Out of its old parent first, which renumbers the child as it goes.
    if (const UIWidgetPtr oldParent = child->m_parent; oldParent && oldParent.get() != this)
        oldParent->removeChild(child);

    // Read before the new child goes in, since afterwards the last child would be the new one.
    const UIWidgetPtr oldLastChild = getLastChild();
    m_children.push_back(child);
    m_childrenById[child->getId()] = child;
    child->m_childIndex = static_cast<int32_t>(m_children.size());
    Detail::flexChildrenChanged(*this);
    // The child already has its place and its index, so setParent finds it in the list and stops
    // there. With the link set first, setParent would call addChild again.
    child->setParent(self());
    Detail::placeChildNode(*this, child);

    // The layout is needed for the next call and may not exist before the first child.
    Detail::ensureLayout(*this);
    m_layout->addWidget(child);

    child->updateStates();
    Detail::publishChild(*this, child);
    // Adding at the end changes the place of one earlier child, the former last, which may now be
    // a middle one. The others keep their first, middle and alternate states, so they are not
    // asked.
    if (oldLastChild) {
        oldLastChild->updateState(Fw::MiddleState);
        oldLastChild->updateState(Fw::LastState);
    }
    g_ui.onWidgetAppearanceChange(child);
}

// Index 1 puts the child first, and a negative index counts from the end: with four children, -1
// gives position 3, just before the last one.
void UIWidget::insertChild(int index, const UIWidgetPtr& child)
{
    if (!child) {
        g_logger.traceWarning("attempt to insert a null child into a UIWidget");
        return;
    }
    if (hasChild(child)) {
        g_logger.traceWarning("attempt to insert a child again into a UIWidget");
        return;
    }
    if (!Detail::canAdopt(*this, child, "insert"))
        return;

    if (const UIWidgetPtr oldParent = child->m_parent; oldParent && oldParent.get() != this)
        oldParent->removeChild(child);

    // A position beyond either end lands on that end. With four children, index 9 gives 8 and is
    // cut to 4, which appends, while -9 gives -5 and is raised to 0.
    const int position = std::clamp(positionOfIndex(index), 0, getChildCount());
    m_children.insert(m_children.begin() + position, child);
    m_childrenById[child->getId()] = child;
    // Numbers the new child and those behind it. This must come before setParent, which relies on
    // the child's index to see that it is already in the list.
    Detail::renumberChildren(*this, static_cast<size_t>(position), m_children.size());
    child->setParent(self());
    Detail::placeChildNode(*this, child);

    Detail::ensureLayout(*this);
    m_layout->addWidget(child);

    if (!child->isDestroyed())
        child->updateStates();
    Detail::updateChildrenIndexStates(*this);
    g_ui.onWidgetAppearanceChange(child);
}

// Takes a child out and leaves it alive without a parent. Focus and locks are given up while it is
// still a child, because the calls for both check that. Then the list, the index, the HTML node,
// the parent link, the layout and the Lua field follow.
void UIWidget::removeChild(const UIWidgetPtr& childEntry)
{
    // A copy: the caller's pointer may be an entry of the child list itself,
    // which the erase below hands to the next child. It also keeps the
    // child alive, which may hold the last reference to this widget, as
    // this one may to the child.
    const UIWidgetPtr child = childEntry;
    if (!hasChild(child)) {
        g_logger.traceError("attempt to remove an unknown child from a UIWidget");
        return;
    }
    const UIWidgetPtr keepSelf = self();

    // Remembered for the end of the function, where the focus may pass on to a sibling. By then
    // m_focus.child no longer tells.
    const bool wasFocused = m_focus.child == child;
    if (wasFocused)
        focusChild(nullptr, Fw::ActiveFocusReason);
    // Unlocking also sets the siblings' enabled switches again, according to the locks that
    // remain. After the removal unlockChild would refuse, as the widget would be no child of this
    // one.
    if (isChildLocked(child))
        unlockChild(child);

    // The focus and lock callbacks may have taken the child out already.
    const std::optional<size_t> found = findChildPosition(child);
    if (!found)
        return;
    const size_t position = *found;
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    m_childrenById.erase(child->getId());
    Detail::renumberChildren(*this, position, m_children.size());
    // With the child out of the list and its index at -1, the setParent call below clears the link
    // without calling back into this function.
    child->m_childIndex = -1;
    Detail::takeOutChildNode(*this, child);

    child->setParent(nullptr);
    if (m_layout)
        m_layout->removeWidget(child);

    Detail::unpublishChild(*this, child);
    if (!child->isDestroyed())
        child->updateStates();
    Detail::updateChildrenIndexStates(*this);

    // A focus callback may have chosen another child in the meantime, and that choice stands.
    // Otherwise the search starts from the last child, as none is focused now.
    if (m_focus.autoPolicy != Fw::AutoFocusNone && wasFocused && !m_focus.child)
        focusPreviousChild(Fw::ActiveFocusReason, true);
    g_ui.onWidgetAppearanceChange(child);
}

void UIWidget::removeChildByIndex(int index)
{
    const int position = positionOfIndex(index);
    if (position >= 0 && position < getChildCount())
        removeChild(m_children[static_cast<size_t>(position)]);
}

// Empties the list one child at a time and leaves the children alive, unlike destroyChildren.
void UIWidget::removeChildren()
{
    const ScopedLayoutUpdatesDisabled disabled(m_layout);
    // Cleared up front, so removeChild does not see a focused child and pass the focus to a
    // sibling that is about to go as well.
    m_focus.child = nullptr;
    m_lockedChildren.clear();
    while (!m_children.empty())
        removeChild(m_children.front());
}

// The other way into the tree, which works together with addChild and removeChild. Each side
// checks with hasChild whether the other has already done its part, and this ends the calls
// between them. A null parent only takes the widget out.
void UIWidget::setParent(const UIWidgetPtr& parent)
{
    if (m_parent == parent)
        return;
    if (parent && !Detail::canAdopt(*parent, self(), "re-parent"))
        return;
    // The old parent may hold the last reference, which removeChild gives up before the new parent
    // takes one.
    const UIWidgetPtr keepSelf = self();
    if (const UIWidgetPtr oldParent = m_parent; oldParent && oldParent->hasChild(keepSelf))
        oldParent->removeChild(keepSelf);
    m_parent = nullptr;
    if (parent) {
        m_parent = parent;
        if (!parent->hasChild(keepSelf))
            parent->addChild(keepSelf);
    }
}

bool UIWidget::hasChild(const UIWidgetPtr& child) const
{
    // The parent link and the child list always agree, so the link answers
    // without a walk over the children.
    return child && child->m_parent.get() == this && child->m_childIndex >= 1 && child->m_childIndex <= getChildCount() &&
        m_children[static_cast<size_t>(child->m_childIndex - 1)] == child;
}

int UIWidget::getChildIndex(const UIWidgetPtr& child) const
{
    // Without a child the question is about this widget itself, and the answer is its index in its
    // own parent. For a widget that is not a child of this one the answer is -1.
    if (!child)
        return m_childIndex;
    return child->m_parent.get() == this ? child->m_childIndex : -1;
}

UIWidgetPtr UIWidget::getNextWidget() const
{
    // The 1-based index of this widget is the position of its next sibling, so the last one, whose
    // index equals the count, has none.
    if (!m_parent || m_childIndex >= m_parent->getChildCount() || m_childIndex < 1)
        return nullptr;
    return m_parent->m_children[static_cast<size_t>(m_childIndex)];
}

UIWidgetPtr UIWidget::getPrevWidget() const
{
    if (!m_parent || m_childIndex < 2)
        return nullptr;
    return m_parent->m_children[static_cast<size_t>(m_childIndex - 2)];
}

// Moves this widget's focus to one of its children, or to none when the child is null. The newly
// focused child hears of it first, then the one that lost it, and last this widget with both.
void UIWidget::focusChild(const UIWidgetPtr& child, Fw::FocusReason reason)
{
    if (isDestroyed() || child == m_focus.child)
        return;
    if (child && !hasChild(child)) {
        g_logger.error("Attempt to focus an unknown child in a UIWidget");
        return;
    }
    const UIWidgetPtr previous = m_focus.child;
    // Set before the states are worked out, because updateState derives the focus and active
    // states from this link.
    m_focus.child = child;
    if (child) {
        child->m_focus.lastReason = reason;
        child->updateState(Fw::FocusState);
        child->updateState(Fw::ActiveState);
        child->onFocusChange(true, reason);
    }
    if (previous) {
        previous->m_focus.lastReason = reason;
        previous->updateState(Fw::FocusState);
        previous->updateState(Fw::ActiveState);
        previous->onFocusChange(false, reason);
    }
    onChildFocusChange(child, previous, reason);
}

void UIWidget::focusNextChild(Fw::FocusReason reason, bool rotate)
{
    if (isDestroyed())
        return;
    // A snapshot: the focus callbacks may change the tree.
    const UIWidgetList children = m_children;
    const auto focused = std::find(children.begin(), children.end(), m_focus.child);
    const size_t count = children.size();
    // The search starts behind the focused child. With five children and the second focused, start
    // is 2. Rotating takes 4 steps, through positions 2, 3, 4 and 0, while without rotation the 3
    // steps end at the last child.
    const size_t start = focused == children.end() ? 0 : static_cast<size_t>(focused - children.begin()) + 1;
    // Without a focused child the circle starts at the first child and
    // takes every one; with one, every child but it.
    const size_t steps = rotate ? (focused == children.end() ? count : count - 1) : count - std::min(start, count);
    // An empty list gives zero steps, so the remainder by count is not reached with a count of 0.
    for (size_t step = 0; step < steps; ++step) {
        const UIWidgetPtr& child = children[(start + step) % count];
        if (isFocusCandidate(child)) {
            focusChild(child, reason);
            return;
        }
    }
}

void UIWidget::focusPreviousChild(Fw::FocusReason reason, bool rotate)
{
    if (isDestroyed())
        return;
    const UIWidgetList children = m_children;
    const size_t count = children.size();
    if (count == 0)
        return;
    const auto focused = std::find(children.begin(), children.end(), m_focus.child);
    const bool hasFocused = focused != children.end();
    const size_t focusedPosition = static_cast<size_t>(focused - children.begin());
    // Positions counted backwards from just before the focused child, or
    // from the last child when none is focused.
    const size_t start = hasFocused ? focusedPosition + count - 1 : count - 1;
    // With five children and the third focused, start is 2 + 5 - 1 = 6, and the steps visit 1, 0,
    // 4 and 3 when rotating, or just 1 and 0 otherwise. Adding the count keeps the unsigned start
    // - step from going below zero.
    const size_t steps = rotate ? (hasFocused ? count - 1 : count) : (hasFocused ? focusedPosition : count);
    for (size_t step = 0; step < steps; ++step) {
        const UIWidgetPtr& child = children[(start - step) % count];
        if (isFocusCandidate(child)) {
            focusChild(child, reason);
            return;
        }
    }
}

void UIWidget::focus()
{
    if (isFocusable() && !isDestroyed() && m_parent)
        m_parent->focusChild(self(), Fw::ActiveFocusReason);
}

// Focuses this widget in its parent, then the parent in its own parent, and so on to the top. The
// active state needs the whole chain, since updateState checks the focus link at each ancestor. A
// widget that is not focusable is passed over, but the climb goes on.
void UIWidget::recursiveFocus(Fw::FocusReason reason)
{
    if (isDestroyed() || !m_parent)
        return;
    const UIWidgetPtr parent = m_parent;
    if (isFocusable())
        parent->focusChild(self(), reason);
    parent->recursiveFocus(reason);
}

// Puts the child at the front of the list. It is then drawn first, beneath its siblings, and is
// the last one that propagateOnMouseEvent asks.
void UIWidget::lowerChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child || (!m_children.empty() && m_children.front() == child))
        return;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        g_logger.traceError("cannot find child");
        return;
    }
    m_children.erase(it);
    m_children.push_front(child);
    Detail::renumberChildren(*this, 0, m_children.size());
    Detail::placeChildNode(*this, child);
    Detail::updateChildrenIndexStates(*this);
}

void UIWidget::raiseChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child)
        return;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        g_logger.traceError("cannot find child");
        return;
    }
    const size_t position = static_cast<size_t>(it - m_children.begin());
    m_children.erase(it);
    m_children.push_back(child);
    // The children before the old position keep their numbers, so the renumbering starts there.
    // lowerChild, which moves a child to the very front, renumbers the whole list.
    Detail::renumberChildren(*this, position, m_children.size());
    Detail::placeChildNode(*this, child);
    Detail::updateChildrenIndexStates(*this);
}

void UIWidget::lower()
{
    if (!isDestroyed() && m_parent)
        m_parent->lowerChild(self());
}

void UIWidget::raise()
{
    if (!isDestroyed() && m_parent)
        m_parent->raiseChild(self());
}

void UIWidget::moveChildToIndex(const UIWidgetPtr& childEntry, int index)
{
    // A copy, as in removeChild: the erase below moves the list's entries.
    const UIWidgetPtr child = childEntry;
    if (isDestroyed() || !child || index == child->m_childIndex)
        return;
    if (index < 1 || index > getChildCount()) {
        g_logger.traceError(fmt::format("moving {} to index {} on {}", child->getId(), index, m_id));
        return;
    }
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        g_logger.traceError("cannot find child");
        return;
    }
    const size_t oldPosition = static_cast<size_t>(it - m_children.begin());
    // The index is the one the child has afterwards, so it applies to the list without the child.
    // Moving A to 3 in A, B, C, D leaves B, C, D, and inserting at position 2 gives B, C, A, D.
    const size_t newPosition = static_cast<size_t>(index - 1);
    m_children.erase(it);
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(newPosition), child);
    // Only the children between the two places have changed their numbers. In a move from position
    // 0 to 2 these are 0, 1 and 2, and the added 1 makes the end of the range exclusive.
    Detail::renumberChildren(*this, std::min(oldPosition, newPosition), std::max(oldPosition, newPosition) + 1);
    Detail::placeChildNode(*this, child);
    Detail::updateChildrenIndexStates(*this);
    updateLayout();
}

void UIWidget::reorderChildren(const std::vector<UIWidgetPtr>& children)
{
    // Only a permutation of the current children: anything else would
    // drop or duplicate children and leave their parents pointing here.
    bool isPermutation = children.size() == m_children.size();
    if (isPermutation) {
        std::unordered_set<const UIWidget*> seen;
        for (const UIWidgetPtr& child : children) {
            // Equal length, this parent for each entry and no entry twice together prove that the
            // list holds the same children in another order.
            if (!child || child->m_parent.get() != this || !seen.insert(child.get()).second) {
                isPermutation = false;
                break;
            }
        }
    }
    if (!isPermutation) {
        g_logger.error("Invalid parameter for reorderChildren");
        return;
    }
    m_children.assign(children.begin(), children.end());
    Detail::renumberChildren(*this, 0, m_children.size());
    if (m_htmlNode)
        part(m_cssBox).reorderChildNodes();
    Detail::updateChildrenIndexStates(*this);
    updateLayout();
}

// Makes one child the only enabled one, as a modal window needs. Locks form a stack with the
// newest at the front, and unlockChild falls back to the one below it.
void UIWidget::lockChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child)
        return;
    if (!hasChild(child)) {
        g_logger.traceError("cannot find child");
        return;
    }
    // A child that is locked already is taken out first, so it moves to the top of the stack and
    // does not stand in it twice.
    if (isChildLocked(child))
        unlockChild(child);
    // A copy of the list, because setEnabled calls scripts, and they may add or remove children.
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& other : children)
        other->setEnabled(other == child);
    m_lockedChildren.push_front(child);
    if (child->isFocusable())
        focusChild(child, Fw::ActiveFocusReason);
}

void UIWidget::unlockChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child)
        return;
    if (!hasChild(child)) {
        g_logger.traceError("cannot find child");
        return;
    }
    const auto it = std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child);
    if (it == m_lockedChildren.end())
        return;
    m_lockedChildren.erase(it);

    // If A and then B were locked, unlocking B leaves A as the one enabled child. Unlocking A
    // first changes nothing visible, since B is still at the front. When the last lock goes, the
    // loop enables the children.
    const UIWidgetPtr stillLocked = m_lockedChildren.empty() ? nullptr : m_lockedChildren.front();
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& other : children)
        other->setEnabled(!stillLocked || other == stillLocked);
    if (stillLocked && stillLocked->isFocusable())
        focusChild(stillLocked, Fw::ActiveFocusReason);
}

void UIWidget::lock()
{
    if (!isDestroyed() && m_parent)
        m_parent->lockChild(self());
}

void UIWidget::unlock()
{
    if (!isDestroyed() && m_parent)
        m_parent->unlockChild(self());
}

bool UIWidget::isChildLocked(const UIWidgetPtr& child) const
{
    return std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child) != m_lockedChildren.end();
}

void UIWidget::hideChildren()
{
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children)
        child->setVisible(false);
}

void UIWidget::showChildren()
{
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children)
        child->setVisible(true);
}

UIWidgetPtr UIWidget::recursiveGetChildByPos(const Point& childPos, bool wantsPhantom) const
{
    return WidgetLookups::recursiveGetChildByPos(*this, childPos, wantsPhantom);
}

UIWidgetPtr UIWidget::recursiveGetChildByState(Fw::WidgetState state, bool wantsPhantom) const
{
    return WidgetLookups::recursiveGetChildByState(*this, state, wantsPhantom);
}

UIWidgetList UIWidget::recursiveGetChildrenByPos(const Point& childPos) const
{
    return WidgetLookups::recursiveGetChildrenByPos(*this, childPos);
}

UIWidgetList UIWidget::recursiveGetChildrenByMarginPos(const Point& childPos) const
{
    return WidgetLookups::recursiveGetChildrenByMarginPos(*this, childPos);
}

UIWidgetList UIWidget::recursiveGetChildrenByState(Fw::WidgetState state) const
{
    return WidgetLookups::recursiveGetChildrenByState(*this, state);
}

UIWidgetList UIWidget::recursiveGetChildrenByStyleName(std::string_view styleName) const
{
    return WidgetLookups::recursiveGetChildrenByStyleName(*this, styleName);
}

// The corners belong to their rects, so sharing one column is enough: x 0 to 9 overlaps x 9 to 20,
// but not x 10 to 20.
bool UIWidget::overlaps(const Rect& own, const Rect& other)
{
    return !(other.x2 < own.x1 || other.x1 > own.x2 || other.y2 < own.y1 || other.y1 > own.y2);
}

// Placing and sizing a widget, and the one geometry event per pass.

namespace {

constexpr int64_t kMaxExtent = std::numeric_limits<int32_t>::max();

// The far corner of a side that starts at `start`, computed in 64 bits and
// kept within the integer range: scripts may pass any coordinates.
int farCorner(int start, int64_t extent)
{
    // Corners are inclusive, so a start of 10 and an extent of 5 end at 14. An extent of 0 ends
    // one before the start, which makes an empty side.
    const int64_t corner = static_cast<int64_t>(start) + extent - 1;
    return static_cast<int>(std::clamp<int64_t>(corner, std::numeric_limits<int32_t>::min(), kMaxExtent));
}

// A negative minimum counts as 0 and a negative maximum as no limit. The maximum is applied last
// and wins when the two contradict: an extent of 50 with a minimum of 80 and a maximum of 60 gives
// 60.
int64_t limitExtent(int64_t extent, int minimum, int maximum)
{
    const int64_t lower = std::max(minimum, 0);
    const int64_t upper = maximum >= 0 ? maximum : kMaxExtent;
    return std::min(std::max(extent, lower), upper);
}

} // namespace

// The common way to change a widget's rectangle. It applies the size limits, stores the result,
// asks for layout and arranges one geometry event for the pass. The answer tells whether the
// rectangle changed, after the limits.
bool UIWidget::setRect(const Rect& requested)
{
    Rect rect = requested;
    const bool limited = m_minSize != Size(-1, -1) || m_maxSize != Size(-1, -1);
    if (limited) {
        const int64_t width = static_cast<int64_t>(requested.x2) - requested.x1 + 1;
        const int64_t height = static_cast<int64_t>(requested.y2) - requested.y1 + 1;
        rect.x2 = farCorner(rect.x1, limitExtent(width, m_minSize.width, m_maxSize.width));
        rect.y2 = farCorner(rect.y1, limitExtent(height, m_minSize.height, m_maxSize.height));
    }

    // Outside an HTML document a size set from code also becomes the CSS size where that is given
    // in pixels. This comes before the comparison below, so it happens even when the rectangle
    // stays the same.
    if (!m_htmlNode) {
        if (m_cssWidth.unit == CssLength::Pixels)
            m_cssWidth.specified = rect.width();
        if (m_cssHeight.unit == CssLength::Pixels)
            m_cssHeight.specified = rect.height();
    }

    if (rect == m_rect)
        return false;
    const Rect oldRect = m_rect;
    m_rect = rect;

    updateLayout();
    // The first change of a pass posts the event with the rectangle from before it. Later changes
    // find the flag set and post nothing, so handlers see one step from the first old rectangle to
    // the final one.
    if (!hasFlag(FlagGeometryEventPending))
        Detail::postGeometryEvent(*this, oldRect);
    return true;
}

void UIWidget::Detail::postGeometryEvent(UIWidget& widget, const Rect& oldRect)
{
    widget.setFlag(FlagGeometryEventPending, true);
    g_dispatcher.deferEvent([self = widget.self(), oldRect] {
        // Cleared before the handlers run, so that one of them changing the rectangle again gets a
        // new event for it.
        self->setFlag(FlagGeometryEventPending, false);
        const Rect newRect = self->m_rect;
        // The widget may have returned to where it started within the same pass, and then there is
        // nothing to tell.
        if (newRect == oldRect)
            return;
        // The widget may have come to lie under a resting mouse, which sends no event of its own
        // for that.
        if (newRect.contains(g_ui.getWindow().getMousePosition()))
            g_ui.updateHoveredWidget();
        if (oldRect.width() != newRect.width())
            self->callLuaField("onWidthChange", newRect.width(), oldRect.width());
        if (oldRect.height() != newRect.height())
            self->callLuaField("onHeightChange", newRect.height(), oldRect.height());
        self->callLuaField("onResize", oldRect, newRect);
        self->onGeometryChange(oldRect, newRect);
    });
}

bool UIWidget::setPixelWidth(int width)
{
    Rect rect = m_rect;
    rect.x2 = farCorner(rect.x1, width);
    return setRect(rect);
}

bool UIWidget::setPixelHeight(int height)
{
    Rect rect = m_rect;
    rect.y2 = farCorner(rect.y1, height);
    return setRect(rect);
}

void UIWidget::bindRectToParent()
{
    if (isDestroyed())
        return;
    Rect rect = m_rect;
    if (m_parent)
        rect.bind(m_parent->getPaddingRect());
    setRect(rect);
}

void UIWidget::setVirtualOffset(const Point& offset)
{
    m_virtualOffset = offset;
    if (m_layout && m_layout->getParentWidget() && !m_layout->isUpdateDisabled()) {
        // A layout in the middle of its pass must not be entered again, so it is asked for another
        // one afterwards.
        if (m_layout->isUpdating())
            m_layout->updateLater();
        else
            m_layout->updateNow();
    }
}

void UIWidget::setMinSize(const Size& size)
{
    m_minSize = size;
    flexItemChanged();
    // Passing the current rectangle through setRect applies the new limit to it. When it already
    // fits, setRect finds no difference and nothing is laid out.
    setRect(m_rect);
}

void UIWidget::setMaxSize(const Size& size)
{
    m_maxSize = size;
    flexItemChanged();
    setRect(m_rect);
}

bool UIWidget::isAnchored() const
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    return layout && layout->hasAnchors(std::const_pointer_cast<UIWidget>(std::static_pointer_cast<const UIWidget>(shared_from_this())));
}

void UIWidget::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    const WidgetText& text = view(m_textPart);
    // Wrapped text depends on the widget's width. It is updated when the size has changed or when
    // its last wrapping was made for another width, unless it is already laid out for this size.
    if (hasFlag(FlagTextWrap) && !text.isLaidOutFor(newRect.size()) &&
        (oldRect.width() != newRect.width() || oldRect.height() != newRect.height() || text.wrapWidth() != newRect.width()))
        updateText();
    const UIAnchorLayoutPtr anchors =
        m_layout && m_layout->isUIAnchorLayout() ? std::static_pointer_cast<UIAnchorLayout>(m_layout) : nullptr;
    const UIWidgetList children = m_children;
    // Anchored children are left to the anchor layout. Hidden ones are passed over too and are
    // bound when they are shown, in onVisibilityChange.
    for (const UIWidgetPtr& child : children) {
        if ((!anchors || !anchors->hasAnchors(child)) && !child->isHidden())
            child->bindRectToParent();
    }
    // Scripts get the new rectangle first here, the reverse of this function's own parameters and
    // of onResize. Script handlers depend on that order.
    callLuaField("onGeometryChange", newRect, oldRect);
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

// Margins, paddings and the CSS position values, with the layout updates
// each change owes.

void UIWidget::setMarginTop(int margin)
{
    m_margin.top = margin;
    // A number ends the auto margin of that side. In the other direction the auto setters leave
    // the stored number alone and only set the switch.
    m_marginAuto.top = false;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginRight(int margin)
{
    m_margin.right = margin;
    m_marginAuto.right = false;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginBottom(int margin)
{
    m_margin.bottom = margin;
    m_marginAuto.bottom = false;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginLeft(int margin)
{
    m_margin.left = margin;
    m_marginAuto.left = false;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMargin(int margin)
{
    // The values stand in the order of EdgeValues: top, right, bottom, left.
    m_margin = {margin, margin, margin, margin};
    m_marginAuto = {};
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginHorizontal(int margin)
{
    m_margin.left = m_margin.right = margin;
    m_marginAuto.left = m_marginAuto.right = false;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginVertical(int margin)
{
    m_margin.top = m_margin.bottom = margin;
    m_marginAuto.top = m_marginAuto.bottom = false;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginTopAuto()
{
    m_marginAuto.top = true;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginBottomAuto()
{
    m_marginAuto.bottom = true;
    updateParentLayout();
    Detail::refreshFlexParent(*this);
}

void UIWidget::setMarginLeftAuto()
{
    m_marginAuto.left = true;
    updateParentLayout();
}

void UIWidget::setMarginRightAuto()
{
    m_marginAuto.right = true;
    updateParentLayout();
}

void UIWidget::setPaddingTop(int padding)
{
    // Kept because paddingChanged hands the old paddings on to the CSS box, which cannot get them
    // from the widget once they are overwritten.
    const EdgeValues<int32_t> before = m_padding;
    m_padding.top = padding;
    paddingChanged(before);
}

void UIWidget::setPaddingRight(int padding)
{
    const EdgeValues<int32_t> before = m_padding;
    m_padding.right = padding;
    paddingChanged(before);
}

void UIWidget::setPaddingBottom(int padding)
{
    const EdgeValues<int32_t> before = m_padding;
    m_padding.bottom = padding;
    paddingChanged(before);
}

void UIWidget::setPaddingLeft(int padding)
{
    const EdgeValues<int32_t> before = m_padding;
    m_padding.left = padding;
    paddingChanged(before);
}

void UIWidget::setPadding(int padding)
{
    setPadding(padding, padding, padding, padding);
}

void UIWidget::setPaddingHorizontal(int padding)
{
    const EdgeValues<int32_t> before = m_padding;
    m_padding.left = m_padding.right = padding;
    paddingChanged(before);
}

void UIWidget::setPaddingVertical(int padding)
{
    const EdgeValues<int32_t> before = m_padding;
    m_padding.top = m_padding.bottom = padding;
    paddingChanged(before);
}

void UIWidget::setPadding(int top, int right, int bottom, int left)
{
    const EdgeValues<int32_t> before = m_padding;
    m_padding = {top, right, bottom, left};
    paddingChanged(before);
}

// The common end of the padding setters. The CSS box of an HTML widget learns the old values, the
// text drops its layout because its room has changed, and then the layouts are asked to run with
// both up to date.
void UIWidget::paddingChanged(const EdgeValues<int32_t>& before)
{
    if (m_htmlNode)
        part(m_cssBox).paddingChanged(before);
    if (m_textPart)
        m_textPart->forgetLayout();
    updateLayout();
}

Rect UIWidget::getMarginRect() const
{
    Rect rect = m_rect;
    rect.expand(m_margin.top, m_margin.right, m_margin.bottom, m_margin.left);
    return rect;
}

// The widget that this one is placed against. For position type 1 the climb passes ancestors of
// type 0 and stops at the first of another type, or at the top of the tree. For other types it is
// the parent. Without a parent the answer is null.
UIWidgetPtr UIWidget::getContainingBlock() const
{
    if (m_positionType != 1)
        return m_parent;
    UIWidgetPtr ancestor = m_parent;
    while (ancestor && ancestor->m_positionType == 0 && ancestor->m_parent)
        ancestor = ancestor->m_parent;
    return ancestor;
}

void UIWidget::setOverflow(uint8_t overflow)
{
    if (overflow == m_overflow)
        return;
    m_overflow = overflow;
    // Each change to scroll makes a bar; one made earlier stays.
    if (overflow == 2)
        WidgetCssBox::addVerticalScrollBar(*this);
}

void UIWidget::setCssSizeState(bool width, CssLength::Unit unit, int32_t computed, uint32_t stamp, bool needsComputing)
{
    CssLength& length = width ? m_cssWidth : m_cssHeight;
    // Compared before the new unit is stored. A new computed size alone does not count as a change
    // of the flex item, so the parent's kept reads survive it.
    if (length.unit != unit)
        flexItemChanged();
    length.unit = unit;
    length.computed = computed;
    length.stamp = stamp;
    length.needsComputing = needsComputing;
}

void UIWidget::storeTextSwitches(bool wrap, bool horizontalAutoResize, bool verticalAutoResize)
{
    // Worked out before the flags are overwritten. The text drops its layout only if one of the
    // three switches really changed.
    const bool changed = wrap != hasFlag(FlagTextWrap) || horizontalAutoResize != hasFlag(FlagTextHorizontalAutoResize) ||
        verticalAutoResize != hasFlag(FlagTextVerticalAutoResize);
    setFlag(FlagTextWrap, wrap);
    setFlag(FlagTextHorizontalAutoResize, horizontalAutoResize);
    setFlag(FlagTextVerticalAutoResize, verticalAutoResize);
    if (changed && m_textPart)
        m_textPart->forgetLayout();
}

void UIWidget::setHtmlNode(HtmlNodePtr node)
{
    m_htmlNode = std::move(node);
    flexItemChanged();
}

void UIWidget::queueDeferredRefresh(uint32_t flags)
{
    if (m_htmlNode)
        part(m_cssBox).queueRefresh(flags);
}

void UIWidget::updateAutoSizeAncestors(bool markSiblings)
{
    if (m_htmlNode)
        part(m_cssBox).updateAutoSizeAncestors(markSiblings);
}

void UIWidget::invalidateAutoHeightAncestors()
{
    // Asks for the parent's HTML node and not for this widget's own, so a widget without a node
    // inside an HTML parent still passes the change on. The two functions above look at the
    // widget's own node.
    if (m_parent && m_parent->m_htmlNode)
        part(m_cssBox).invalidateAutoHeightAncestors();
}

// Only a parent of an HTML document refreshes its flex layout.
void UIWidget::Detail::refreshFlexParent(UIWidget& widget)
{
    if (widget.m_parent && widget.m_parent->m_htmlNode)
        widget.part(widget.m_cssBox).refreshFlexParent();
}

// The list of children changed: this widget's flex pass reads them again,
// and so does its parent's, which reads whether it has any.
void UIWidget::Detail::flexChildrenChanged(UIWidget& widget)
{
    widget.setFlag(FlagFlexItemsKept, false);
    widget.flexItemChanged();
}

// The child operations repeated on the HTML nodes (WidgetCssBox), when this
// widget and the child have one.
void UIWidget::Detail::placeChildNode(UIWidget& widget, const UIWidgetPtr& child)
{
    if (widget.m_htmlNode && child->m_htmlNode)
        widget.part(widget.m_cssBox).placeChildNode(child);
}

void UIWidget::placeHtmlChildNode(const UIWidgetPtr& child)
{
    // The parent link is checked, so a call with some other widget's child or with null does
    // nothing.
    if (child && child->m_parent.get() == this)
        Detail::placeChildNode(*this, child);
}

void UIWidget::Detail::takeOutChildNode(UIWidget& widget, const UIWidgetPtr& child)
{
    if (widget.m_htmlNode && child->m_htmlNode)
        widget.part(widget.m_cssBox).takeOutChildNode(child);
}

// A widget's entry points into its parent's anchor layout.

namespace {

void logNoAnchorLayout(const std::string& id)
{
    g_logger.traceError(fmt::format("cannot add anchors to widget '{}': the parent doesn't use anchors layout", id));
}

} // namespace

void UIWidget::addAnchor(Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->addAnchor(self(), anchoredEdge, hookedWidgetId, hookedEdge);
    else
        logNoAnchorLayout(m_id);
}

void UIWidget::removeAnchor(Fw::AnchorEdge anchoredEdge)
{
    // Hooks the edge to no edge at all, and so passes through the same checks as adding an anchor,
    // with the same message when the parent has no anchor layout.
    addAnchor(anchoredEdge, "none", Fw::AnchorNone);
}

void UIWidget::fill(std::string_view hookedWidgetId)
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->fill(self(), hookedWidgetId);
    else
        logNoAnchorLayout(m_id);
}

void UIWidget::centerIn(std::string_view hookedWidgetId)
{
    if (isDestroyed())
        return;
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->centerIn(self(), hookedWidgetId);
    else
        logNoAnchorLayout(m_id);
}

void UIWidget::breakAnchors()
{
    if (isDestroyed())
        return;
    // A parent without an anchor layout holds no anchors to break, so nothing is logged here,
    // unlike when anchors are added.
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->removeAnchors(self());
}

void UIWidget::resetAnchors()
{
    if (const UIAnchorLayoutPtr layout = getAnchoredLayout())
        layout->resetAnchors(self());
}

std::vector<Fw::AnchorEdge> UIWidget::getAnchors()
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    return layout ? layout->getAnchors(self()) : std::vector<Fw::AnchorEdge>{};
}

Fw::AnchorEdge UIWidget::getAnchorType(Fw::AnchorEdge anchoredEdge)
{
    const UIAnchorLayoutPtr layout = getAnchoredLayout();
    return layout ? layout->getAnchorType(self(), anchoredEdge) : Fw::AnchorNone;
}

// The setters of how a widget looks, its CSS sizes and its flex values,
// with the repaints and layouts each change owes.

namespace {

// Flex numbers closer together than this count as equal, so rounding differences do not cause a
// layout.
constexpr float kFlexEpsilon = 0.000001f;

void repaint()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

DrawOrder toDrawOrder(int order)
{
    // Orders 0 to 4 pass unchanged and larger ones become 4, as 7 does. The conversion to eight
    // bits comes first, so -1 turns into 255 and also ends as 4.
    return static_cast<DrawOrder>(std::min<uint8_t>(static_cast<uint8_t>(order), 4));
}

} // namespace

void UIWidget::setOpacity(float opacity)
{
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
    repaint();
}

void UIWidget::setRotation(float degrees)
{
    m_rotation = degrees;
    repaint();
}

void UIWidget::setColor(const Color& color)
{
    if (color == m_color)
        return;
    // The spans of a coloured text that took the widget colour follow it.
    if (m_textPart)
        m_textPart->followColor(color);
    m_color = color;
    repaint();
}

void UIWidget::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    repaint();
}

void UIWidget::setBackgroundOffsetX(int x)
{
    m_backgroundRect.setLeft(x);
    repaint();
}

void UIWidget::setBackgroundOffsetY(int y)
{
    m_backgroundRect.setTop(y);
    repaint();
}

void UIWidget::setBackgroundOffset(const Point& offset)
{
    m_backgroundRect.moveTopLeft(offset);
    repaint();
}

void UIWidget::setBackgroundWidth(int width)
{
    m_backgroundRect.setWidth(width);
    repaint();
}

void UIWidget::setBackgroundHeight(int height)
{
    m_backgroundRect.setHeight(height);
    repaint();
}

void UIWidget::setBackgroundSize(const Size& size)
{
    m_backgroundRect.resize(size);
    repaint();
}

void UIWidget::setBackgroundRect(const Rect& rect)
{
    m_backgroundRect = rect;
    repaint();
}

void UIWidget::setIcon(const std::string& iconFile)
{
    // The texture is fetched in a later event, so the icon does not change before this call
    // returns. The event keeps the widget alive and holds its own copy of the name. The widget may
    // still have been destroyed by then, which is why the event asks.
    g_dispatcher.addEventEx("Event", [self = self(), iconFile] {
        if (self->isDestroyed())
            return;
        self->setIconTexture(iconFile.empty() ? nullptr : g_textures.getTexture(iconFile));
    });
}

void UIWidget::setIconAlign(Fw::AlignmentFlag align)
{
    m_iconAlign = align;
    repaint();
}

void UIWidget::setBorderWidth(int width)
{
    flexItemChanged();
    m_borderWidth = {width, width, width, width};
    updateLayout();
}

void UIWidget::setBorderWidthTop(int width)
{
    flexItemChanged();
    m_borderWidth.top = width;
    repaint();
}

void UIWidget::setBorderWidthRight(int width)
{
    flexItemChanged();
    m_borderWidth.right = width;
    repaint();
}

void UIWidget::setBorderWidthBottom(int width)
{
    flexItemChanged();
    m_borderWidth.bottom = width;
    repaint();
}

void UIWidget::setBorderWidthLeft(int width)
{
    flexItemChanged();
    m_borderWidth.left = width;
    repaint();
}

void UIWidget::setBorderColor(const Color& color)
{
    m_borderColor = {color, color, color, color};
    updateLayout();
}

void UIWidget::setBorderColorTop(const Color& color)
{
    m_borderColor.top = color;
    repaint();
}

void UIWidget::setBorderColorRight(const Color& color)
{
    m_borderColor.right = color;
    repaint();
}

void UIWidget::setBorderColorBottom(const Color& color)
{
    m_borderColor.bottom = color;
    repaint();
}

void UIWidget::setBorderColorLeft(const Color& color)
{
    m_borderColor.left = color;
    repaint();
}

// Returns the order that was stored, which differs from the one passed when that was out of range.
// The other four draw order setters do the same.
uint8_t UIWidget::setBackgroundDrawOrder(int order)
{
    m_drawOrders.background = toDrawOrder(order);
    return static_cast<uint8_t>(m_drawOrders.background);
}

uint8_t UIWidget::setImageDrawOrder(int order)
{
    m_drawOrders.image = toDrawOrder(order);
    return static_cast<uint8_t>(m_drawOrders.image);
}

uint8_t UIWidget::setIconDrawOrder(int order)
{
    m_drawOrders.icon = toDrawOrder(order);
    return static_cast<uint8_t>(m_drawOrders.icon);
}

uint8_t UIWidget::setTextDrawOrder(int order)
{
    m_drawOrders.text = toDrawOrder(order);
    return static_cast<uint8_t>(m_drawOrders.text);
}

uint8_t UIWidget::setBorderDrawOrder(int order)
{
    m_drawOrders.border = toDrawOrder(order);
    return static_cast<uint8_t>(m_drawOrders.border);
}

int UIWidget::getImageTextureWidth() const
{
    return m_imageTexture ? m_imageTexture->getWidth() : 0;
}

int UIWidget::getImageTextureHeight() const
{
    return m_imageTexture ? m_imageTexture->getHeight() : 0;
}

void UIWidget::setFlexDirection(uint8_t direction)
{
    // std::exchange stores the new value and hands back the old one, so the comparison tells
    // whether it changed. These container values govern how this widget lays out its own children,
    // hence updateLayout.
    if (std::exchange(m_flex.direction, direction) != direction)
        updateLayout();
}

void UIWidget::setFlexWrap(uint8_t wrap)
{
    if (std::exchange(m_flex.wrap, wrap) != wrap)
        updateLayout();
}

void UIWidget::setJustifyContent(uint8_t justify)
{
    if (std::exchange(m_flex.justifyContent, justify) != justify)
        updateLayout();
}

void UIWidget::setAlignItems(uint8_t align)
{
    if (std::exchange(m_flex.alignItems, align) != align)
        updateLayout();
}

void UIWidget::setAlignContent(uint8_t align)
{
    if (std::exchange(m_flex.alignContent, align) != align)
        updateLayout();
}

void UIWidget::setRowGap(int gap)
{
    // Raised to 0 before the comparison, so a negative gap on a widget whose gap is already 0
    // counts as no change.
    gap = std::max(gap, 0);
    if (std::exchange(m_flex.rowGap, gap) != gap)
        updateLayout();
}

void UIWidget::setColumnGap(int gap)
{
    gap = std::max(gap, 0);
    if (std::exchange(m_flex.columnGap, gap) != gap)
        updateLayout();
}

void UIWidget::setGap(int rowGap, int columnGap)
{
    rowGap = std::max(rowGap, 0);
    columnGap = std::max(columnGap, 0);
    // Both gaps are compared and stored together, so changing the two costs one layout request and
    // not two.
    const bool changed = rowGap != m_flex.rowGap || columnGap != m_flex.columnGap;
    m_flex.rowGap = rowGap;
    m_flex.columnGap = columnGap;
    if (changed)
        updateLayout();
}

void UIWidget::setFlexOrder(int order)
{
    // From here on the values describe this widget as an item in its parent, so it is the parent
    // that is laid out again.
    if (std::exchange(m_flex.order, order) != order)
        updateParentLayout();
}

void UIWidget::setFlexGrow(float grow)
{
    grow = std::max(grow, 0.0f);
    if (std::abs(grow - m_flex.grow) < kFlexEpsilon)
        return;
    m_flex.grow = grow;
    updateParentLayout();
}

void UIWidget::setFlexShrink(float shrink)
{
    shrink = std::max(shrink, 0.0f);
    if (std::abs(shrink - m_flex.shrink) < kFlexEpsilon)
        return;
    m_flex.shrink = shrink;
    updateParentLayout();
}

void UIWidget::setFlexBasis(uint8_t unit, float value)
{
    if (unit == m_flex.basis.unit && std::abs(value - m_flex.basis.value) < kFlexEpsilon)
        return;
    m_flex.basis = {static_cast<FlexBasis::Unit>(unit), value};
    updateParentLayout();
}

void UIWidget::setAlignSelf(uint8_t align)
{
    if (std::exchange(m_flex.alignSelf, align) != align)
        updateParentLayout();
}

void UIWidget::setFlex(std::string_view text)
{
    // Reads up to three parts: grow, shrink and basis. "2" gives grow 2 and keeps shrink 1 and a
    // basis of 0 pixels, while "1 0 50px" sets all three. A blank text leaves the values as they
    // are.
    std::vector<std::string> parts = stdext::split(text, " ");
    for (std::string& part : parts)
        stdext::trim(part);
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    if (parts.empty())
        return;
    float grow = 0;
    float shrink = 1;
    FlexBasis basis{FlexBasis::Pixels, 0};
    std::string first = parts[0];
    stdext::tolower(first);
    // As a single word, auto stands for grow 1 and shrink 1, and none for 0 and 0, both with an
    // automatic basis. Case does not matter for these two words.
    if (parts.size() == 1 && (first == "auto" || first == "none")) {
        grow = shrink = first == "auto" ? 1.0f : 0.0f;
        basis = {FlexBasis::Auto, 0};
    } else {
        size_t k = 0;
        if (const auto number = stdext::parseWholeFloat(parts[k])) {
            grow = static_cast<float>(*number);
            ++k;
        }
        // A part that is not a number is left for the next reading, so the shrink may be omitted
        // and the basis may follow the grow directly.
        if (k < parts.size()) {
            if (const auto number = stdext::parseWholeFloat(parts[k])) {
                shrink = static_cast<float>(*number);
                ++k;
            }
        }
        if (k < parts.size())
            basis = Fw::parseFlexBasis(parts[k]);
    }
    // Through the setters, which raise negative numbers to 0 and ask for a layout only where a
    // value differs.
    setFlexGrow(grow);
    setFlexShrink(shrink);
    setFlexBasis(basis.unit, basis.value);
}

void UIWidget::setTTFFont(std::string_view path, int size, int strokeWidth, const Color& strokeColor)
{
    part(m_textPart).setTTFFont(path, size, strokeWidth, strokeColor);
}

// The switches that are set rather than derived, sounds, input grabs, and
// the deferred move, update suspension and shader change.

void UIWidget::setOn(bool on)
{
    if (isOn() == on)
        return;
    // This switch lives in the same bits as the derived states. updateState leaves it alone, so it
    // changes just here.
    m_states = on ? (m_states | Fw::OnState) : (m_states & ~static_cast<uint32_t>(Fw::OnState));
    updateStyle();
}

void UIWidget::setChecked(bool checked)
{
    if (isChecked() == checked)
        return;
    m_states = checked ? (m_states | Fw::CheckedState) : (m_states & ~static_cast<uint32_t>(Fw::CheckedState));
    updateStyle();
    callLuaField("onCheckChange", checked);
}

void UIWidget::setFixedSize(bool fixed)
{
    setFlag(FlagFixedSize, fixed);
    updateParentLayout();
}

void UIWidget::playSound(int kind) const
{
    // Kinds start at 1, and a sound id of 0 or less means silence. In this file a click plays kind
    // 1 and showing the widget plays kind 2.
    const int soundId = kind > 0 ? getSound(kind) : 0;
    if (soundId > 0)
        g_ui.playSound(soundId);
}

void UIWidget::grabMouse()
{
    if (!isDestroyed())
        g_ui.setMouseReceiver(self());
}

void UIWidget::ungrabMouse()
{
    // Another widget may have grabbed the mouse since, and its grab must stand. Otherwise the root
    // takes over as the receiver. The keyboard follows the same rule.
    if (g_ui.getMouseReceiver().get() == this)
        g_ui.setMouseReceiver(g_ui.getRootWidget());
}

void UIWidget::grabKeyboard()
{
    if (!isDestroyed())
        g_ui.setKeyboardReceiver(self());
}

void UIWidget::ungrabKeyboard()
{
    if (g_ui.getKeyboardReceiver().get() == this)
        g_ui.setKeyboardReceiver(g_ui.getRootWidget());
}

void UIWidget::move(int x, int y)
{
    if (m_rect.topLeft() == Point(x, y))
        return;
    // The rectangle moves at once, so code that reads the position right after the call sees the
    // new one. Layout and events wait for the deferred part.
    m_rect.moveTo(x, y);
    if (hasFlag(FlagMovePending))
        return;
    setFlag(FlagMovePending, true);
    // The whole rect-change path runs once, at the end of the pass, for
    // however many moves came before it.
    g_dispatcher.deferEvent([self = self()] {
        const Rect rect = self->m_rect;
        // The rectangle already holds the target, and setRect returns early when nothing differs.
        // Emptying it first makes the change visible to setRect.
        self->m_rect = Rect();
        self->setRect(rect);
        self->setFlag(FlagMovePending, false);
    });
}

void UIWidget::disableUpdateTemporarily()
{
    // The flag allows one pending suspension at a time, so each disableUpdates made here is
    // matched by a single enableUpdates at the end of the pass.
    if (!m_layout || hasFlag(FlagUpdateTemporarilyDisabled))
        return;
    setFlag(FlagUpdateTemporarilyDisabled, true);
    m_layout->disableUpdates();
    g_dispatcher.deferEvent([self = self()] {
        if (self->m_layout) {
            // Enabled before the layout is asked to run, since the request would otherwise meet a
            // layout that is still switched off.
            self->m_layout->enableUpdates();
            self->updateLayout();
        }
        self->setFlag(FlagUpdateTemporarilyDisabled, false);
    });
}

void UIWidget::setShader(std::string_view name)
{
    if (name.empty()) {
        m_shader = nullptr;
        return;
    }
    // Shaders are looked up by the logic thread's next pass, after the main
    // thread may have built them.
    g_dispatcher.addEventEx("Event", [self = self(), name = std::string(name)] { self->m_shader = g_shaders.getShader(name); });
}

// The derived states of a widget and the switches that feed them.

namespace {

// The states an ancestor hands down: a change reaches the descendants first.
constexpr uint32_t kInheritedStates = Fw::ActiveState | Fw::DisabledState | Fw::HiddenState;

} // namespace

// Works out one state afresh from the flags, links and focus of the tree, stores its bit and
// restyles the widget if the bit changed. Callers change the underlying flag or link first and
// then call this. htmlStatus is used for the hover and pressed states of widgets with an HTML
// node, which take it as given.
void UIWidget::updateState(Fw::WidgetState state, bool htmlStatus)
{
    if (isDestroyed() || state == Fw::InvalidState)
        return;

    const bool oldStatus = hasState(state);
    bool newStatus = false;
    switch (state) {
    case Fw::ActiveState: {
        newStatus = true;
        // Active means that the path to the top is unbroken: each widget on it is enabled and is
        // the focused child of its parent. The topmost has no parent and needs only to be enabled.
        for (const UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
            const UIWidget* parent = widget->m_parent.get();
            if (!widget->isExplicitlyEnabled() || (parent && parent->m_focus.child.get() != widget)) {
                newStatus = false;
                break;
            }
        }
        break;
    }
    case Fw::FocusState: newStatus = m_parent && m_parent->m_focus.child.get() == this; break;
    case Fw::HoverState: newStatus = m_htmlNode ? htmlStatus : g_ui.getHoveredWidget().get() == this && isEnabled(); break;
    case Fw::PressedState: newStatus = m_htmlNode ? htmlStatus : g_ui.getPressedWidget().get() == this; break;
    case Fw::DisabledState:
        // Stops at the first disabled widget on the way up, as one is enough to disable everything
        // below it.
        for (const UIWidget* widget = this; widget && !newStatus; widget = widget->m_parent.get())
            newStatus = !widget->isExplicitlyEnabled();
        break;
    case Fw::FirstState: newStatus = m_parent && m_childIndex == 1; break;
    case Fw::LastState: newStatus = m_parent && m_childIndex == m_parent->getChildCount(); break;
    // An only child is both first and last, and so not middle. A widget without a parent is
    // neither of them and counts as middle.
    case Fw::MiddleState: newStatus = !(m_parent && m_childIndex == 1) && !(m_parent && m_childIndex == m_parent->getChildCount()); break;
    // Odd indexes are the alternate ones: the first child, the third, the fifth.
    case Fw::AlternateState: newStatus = m_parent && m_parent->getChildIndex(self()) % 2 == 1; break;
    case Fw::DraggingState: newStatus = g_ui.getDraggingWidget().get() == this; break;
    case Fw::HiddenState:
        for (const UIWidget* widget = this; widget && !newStatus; widget = widget->m_parent.get())
            newStatus = !widget->isExplicitlyVisible();
        break;
    case Fw::MobileState: newStatus = g_platform.isMobile(); break;
    default:
        // Checked and on are set, never derived.
        return;
    }

    if ((state & kInheritedStates) != 0 && newStatus != oldStatus) {
        // The descendants read their ancestors' flags and focus links, not the state bits, so they
        // get the right answer although this widget's own bit is written further down.
        const UIWidgetList children = m_children;
        for (const UIWidgetPtr& child : children)
            child->updateState(state);
    }

    const uint32_t oldStates = m_states;
    if (newStatus)
        m_states |= state;
    else
        m_states &= ~static_cast<uint32_t>(state);
    // Restyling is the costly part, so it is kept for real changes. The handlers below are not
    // called without one either.
    if (m_states == oldStates)
        return;

    updateStyle();

    if (state == Fw::DisabledState && !newStatus && hasState(Fw::HoverState))
        g_ui.updateHoveredWidget();
    else if (state == Fw::HiddenState)
        onVisibilityChange(!newStatus);
}

void UIWidget::updateStates()
{
    if (isDestroyed())
        return;
    // States are single bits, so shifting left goes from one to the next. The walk ends before
    // LastWidgetState, and the set switches among them fall through updateState untouched.
    for (int32_t state = Fw::ActiveState; state != Fw::LastWidgetState; state <<= 1)
        updateState(static_cast<Fw::WidgetState>(state));
}

void UIWidget::Detail::updateChildrenIndexStates(UIWidget& widget)
{
    if (widget.isDestroyed() || widget.hasFlag(FlagChildrenIndexStatesPending))
        return;
    // Many children may be added, moved and removed in one pass. The flag lets the first change
    // queue the walk over the children, which then reads the final order.
    widget.setFlag(FlagChildrenIndexStatesPending, true);
    g_dispatcher.deferEvent([self = widget.self()] {
        const UIWidgetList children = self->m_children;
        for (const UIWidgetPtr& child : children) {
            child->updateState(Fw::FirstState);
            child->updateState(Fw::MiddleState);
            child->updateState(Fw::LastState);
            child->updateState(Fw::AlternateState);
        }
        self->setFlag(FlagChildrenIndexStatesPending, false);
    });
}

void UIWidget::setEnabled(bool enabled)
{
    if (isExplicitlyEnabled() == enabled)
        return;
    // The flag comes first, because updateState reads it for this widget and for its descendants.
    // Both states depend on it: a disabled widget cannot be active.
    setFlag(FlagEnabled, enabled);
    updateState(Fw::DisabledState);
    updateState(Fw::ActiveState);
    callLuaField("onEnabled", enabled);
}

void UIWidget::setVisible(bool visible)
{
    if (isExplicitlyVisible() == visible)
        return;
    setFlag(FlagVisible, visible);
    // A hidden widget gives its focus to a sibling, searching backwards and then around the end.
    // If none qualifies, the focus stays where it is.
    if (!visible && isFocused() && m_parent)
        m_parent->focusPreviousChild(Fw::ActiveFocusReason, true);
    updateParentLayout();
    updateState(Fw::ActiveState);
    updateState(Fw::HiddenState);
    if (visible)
        playSound(2);
    g_ui.onWidgetAppearanceChange(self());
}

void UIWidget::setFocusable(bool focusable)
{
    if (isFocusable() == focusable)
        return;
    setFlag(FlagFocusable, focusable);
    if (!m_parent)
        return;
    // A widget that becomes focusable takes the focus if the parent has no focused child and its
    // policy allows automatic focus. One that stops being focusable hands it on to a sibling.
    if (focusable && !m_parent->m_focus.child && m_parent->m_focus.autoPolicy != Fw::AutoFocusNone)
        focus();
    else if (!focusable && isFocused())
        m_parent->focusPreviousChild(Fw::ActiveFocusReason, true);
}

// The input events of a widget: what scripts answer, double clicks and
// text clicks, and how key and mouse events travel through the tree.

namespace {

// The children that take part in a key's focus chain, as a snapshot.
UIWidgetList focusChain(const UIWidgetList& children)
{
    UIWidgetList chain;
    for (const UIWidgetPtr& child : children) {
        if (child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->isFocused())
            chain.push_back(child);
    }
    return chain;
}

} // namespace

void UIWidget::onHoverChange(bool hovered)
{
    callLuaField("onHoverChange", hovered);
}

bool UIWidget::onDragEnter(const Point& mousePos)
{
    return askScript("onDragEnter", mousePos);
}

bool UIWidget::onDragLeave(const UIWidgetPtr& droppedWidget, const Point& mousePos)
{
    return askScript("onDragLeave", droppedWidget, mousePos);
}

bool UIWidget::onDragMove(const Point& mousePos, const Point& mouseMoved)
{
    return askScript("onDragMove", mousePos, mouseMoved);
}

bool UIWidget::onDrop(const UIWidgetPtr& draggedWidget, const Point& mousePos)
{
    return askScript("onDrop", draggedWidget, mousePos);
}

bool UIWidget::onKeyText(const std::string& keyText)
{
    return askScript("onKeyText", keyText);
}

bool UIWidget::onKeyDown(uint8_t keyCode, int keyboardModifiers)
{
    return askScript("onKeyDown", keyCode, keyboardModifiers);
}

bool UIWidget::onKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    return askScript("onKeyPress", keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::onKeyUp(uint8_t keyCode, int keyboardModifiers)
{
    return askScript("onKeyUp", keyCode, keyboardModifiers);
}

bool UIWidget::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    // The widget's own input part sees a left press first. If it answers, the press ends there and
    // the script handler is not asked. Other buttons go straight to the script.
    if (button == Fw::MouseLeftButton && part(m_inputPart).pressLeft(mousePos))
        return true;
    return askScript("onMousePress", mousePos, button);
}

bool UIWidget::onMouseRelease(const Point& mousePos, Fw::MouseButton button)
{
    return askScript("onMouseRelease", mousePos, button);
}

bool UIWidget::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    return askScript("onMouseMove", mousePos, mouseMoved);
}

bool UIWidget::onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction)
{
    return askScript("onMouseWheel", mousePos, direction);
}

bool UIWidget::onClick(const Point& mousePos)
{
    playSound(1);
    // The first text area under the mouse gets its click, and its answer is dropped, so onClick
    // follows in either case. The areas are gathered only when the widget has the listener for
    // them.
    if (hasEventListener(1)) {
        for (const TextEventArea& event : getTextEventAreas()) {
            if (event.rect.contains(mousePos)) {
                askScript("onTextClick", event.text, mousePos);
                break;
            }
        }
    }
    return askScript("onClick", mousePos);
}

bool UIWidget::onDoubleClick(const Point& mousePos)
{
    return askScript("onDoubleClick", mousePos);
}

void UIWidget::onTextHoverChange(const std::string& text, bool hovered)
{
    callLuaField("onTextHoverChange", text, hovered);
}

// Goes down the focused children first and asks this widget's own handler on the way back, so the
// deepest focused widget answers first. The first true ends the walk. Key down and key up travel
// in the same way.
bool UIWidget::propagateOnKeyText(const std::string& keyText)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyText(keyText))
            return true;
    }
    return onKeyText(keyText);
}

bool UIWidget::propagateOnKeyDown(uint8_t keyCode, int keyboardModifiers)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyDown(keyCode, keyboardModifiers))
            return true;
    }
    return onKeyDown(keyCode, keyboardModifiers);
}

// The first press arrives with 0 ticks and passes at once. Each widget applies its own delay, so
// at 300 ticks a child that waits 500 answers false and a parent that waits 100 still gets the
// press.
bool UIWidget::propagateOnKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyPress(keyCode, keyboardModifiers, autoRepeatTicks))
            return true;
    }
    // Repeats come only once the key was held for the widget's delay.
    if (autoRepeatTicks != 0 && autoRepeatTicks < view(m_inputPart).autoRepeatDelay())
        return false;
    return onKeyPress(keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::propagateOnKeyUp(uint8_t keyCode, int keyboardModifiers)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyUp(keyCode, keyboardModifiers))
            return true;
    }
    return onKeyUp(keyCode, keyboardModifiers);
}

// Collects the widgets that should receive a mouse event, the topmost and innermost first, and
// leaves calling them to the caller. The answer is true once a widget has been found that keeps
// the event from those beneath it.
bool UIWidget::propagateOnMouseEvent(const Point& mousePos, UIWidgetList& widgets, bool checkContainsPoint)
{
    // The children of a clipping widget are not drawn outside its padding rectangle, so a point
    // there reaches neither them nor the widget itself.
    if (isClipping() && !getPaddingRect().contains(mousePos))
        return false;
    bool found = false;
    // From the back of the list, because the last child is drawn on top. A phantom child may have
    // put itself on the list and still answer false, and then the walk goes on to the siblings
    // beneath it.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->propagateOnMouseEvent(mousePos, widgets, true)) {
            found = true;
            break;
        }
    }
    // A caller that passes false has this widget included even when the point lies outside its
    // rectangle. Children are always tested.
    if (checkContainsPoint && !m_rect.contains(mousePos))
        return found;
    widgets.push_back(self());
    // Phantom and HTML widgets let the widgets below them receive it too.
    if (isDraggable() || (!isPhantom() && !m_htmlNode))
        return true;
    return found;
}

// Unlike the walk for other mouse events, this one visits all the enabled and visible children
// under the mouse, not just the topmost. Each widget follows its children on the list, and a
// widget that is called is added wherever the mouse is.
bool UIWidget::propagateOnMouseMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgets)
{
    if (getPaddingRect().contains(mousePos)) {
        for (const UIWidgetPtr& child : m_children) {
            if (child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->m_rect.contains(mousePos))
                child->propagateOnMouseMove(mousePos, mouseMoved, widgets);
        }
    }
    widgets.push_back(self());
    return true;
}

// The drawing walk: clipping, rotation and opacity around each widget, the
// parts of a widget in their order, and the debug boxes.

namespace {

// Just below 1/255, about 0.0039, which is the smallest step of an eight-bit alpha. The faintest
// real colour is therefore still drawn and a fully clear one is not.
constexpr float kMinDrawnAlpha = 0.003f;
constexpr double kRadiansPerDegree = 0.017453292519943295;

constexpr Color kFocusedBoxColor(255, 255, 0);
constexpr Color kBoxColor(0, 255, 0);

} // namespace

// Draws a widget and then its subtree. Clip and transform are put back at the end to what they
// were, because the siblings drawn next use the same pool.
void UIWidget::draw(const Rect& visibleRect, DrawPoolType pool)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const bool clipping = isClipping();
    Rect savedClip;
    if (clipping) {
        savedClip = current->getClipRect();
        current->setClipRect(visibleRect);
    }
    const bool rotated = m_rotation != 0.0f;
    if (rotated) {
        // Pushed before the widget's own parts and popped after the children, so the whole subtree
        // turns about this widget's centre.
        current->pushTransformMatrix();
        const Point center((m_rect.x1 + m_rect.x2) / 2, (m_rect.y1 + m_rect.y2) / 2);
        g_drawPool.rotate(center, static_cast<float>(m_rotation * kRadiansPerDegree));
    }

    drawSelf(pool);

    if (!m_children.empty()) {
        // The widget's own background and border may fill its visible rectangle, while its
        // children are confined to the padding rectangle inside it.
        if (clipping)
            current->setClipRect(visibleRect.intersection(getPaddingRect()));
        drawChildren(visibleRect, pool);
    }

    if (rotated)
        current->popTransformMatrix();
    if (clipping)
        current->setClipRect(savedClip);
}

// Draws the widget's own parts in a fixed sequence: background, image, icon, text, border. Passes
// for other pools than the interface one draw nothing here. Overriding classes such as UIParticles
// call this first and add their own drawing.
void UIWidget::drawSelf(DrawPoolType pool)
{
    if (pool != DrawPoolType::ForegroundUI)
        return;
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    if (m_shader)
        current->setShaderProgram(m_shader.get());
    // Each part is asked first whether it draws anything: most widgets draw
    // one or two of the five, and the walk passes every widget each frame.
    if (m_backgroundColor.aF() > kMinDrawnAlpha)
        drawBackground(m_rect);
    if (m_imageTexture)
        drawImage(m_rect);
    if (m_icon)
        drawIcon(m_rect);
    if (!m_drawnText.text.empty())
        drawText(m_rect);
    if (hasBorder())
        drawBorder(m_rect);
    // Taken off again, or the children and the next widget would be drawn with this widget's
    // shader.
    if (m_shader)
        current->resetShaderProgram();
}

void UIWidget::Detail::prefetchDrawnFields(const UIWidget& widget)
{
    // Every line the walk reads of a steady widget: those of the first group
    // and the children it tests, then the drawing group's. The pool's copies
    // of the quads between two widgets push them out of the cache.
    __builtin_prefetch(&widget.m_rect);
    __builtin_prefetch(&widget.m_htmlNode);
    __builtin_prefetch(&widget.m_borderWidth);
    __builtin_prefetch(&widget.m_children);
    __builtin_prefetch(&widget.m_opacity);
    __builtin_prefetch(&widget.m_drawnText.font);
    __builtin_prefetch(&widget.m_drawnText.coordsBuffer);
}

void UIWidget::drawChildren(const Rect& visibleRect, DrawPoolType pool)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const bool debugBoxes = pool == DrawPoolType::ForegroundUI && g_ui.isDrawingDebugBoxes();
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        const UIWidgetPtr& child = *it;
        // Children are separate allocations that the walk touches in turn:
        // fetching the next one's fields while this one draws hides the miss.
        if (const auto next = std::next(it); next != m_children.end() && *next)
            Detail::prefetchDrawnFields(**next);
        // Cheap tests first. A child that is skipped here takes its whole subtree with it, so a
        // nearly transparent parent hides its children as well.
        if (!child || !child->isExplicitlyVisible() || child->m_opacity <= kMinDrawnAlpha || child->m_display == DisplayNone)
            continue;
        if (!child->m_rect.isValid() && !child->m_htmlNode)
            continue;

        Rect childVisibleRect = child->m_rect.intersection(visibleRect);
        if (!childVisibleRect.isValid()) {
            // A child outside the visible area is dropped when this widget's overflow is not 0.
            // Otherwise it is drawn with the whole visible rectangle, as its own children may
            // reach back into view.
            if (m_overflow != 0)
                continue;
            childVisibleRect = visibleRect;
        }

        const float savedOpacity = current->getOpacity();
        // The smaller opacity wins and the two are not multiplied: under 0.5 a child of 0.8 is
        // drawn at 0.5, and a child of 0.3 at 0.3.
        if (child->m_opacity < savedOpacity)
            current->setOpacity(child->m_opacity);
        child->draw(childVisibleRect, pool);
        // NOTE: compared, not assumed: a child's drawing may leave another
        // opacity behind, which must not pass to its next sibling.
        if (current->getOpacity() != savedOpacity)
            current->setOpacity(savedOpacity);

        if (debugBoxes)
            g_drawPool.addBoundingRect(child->m_rect, child->isFocused() ? kFocusedBoxColor : kBoxColor, 1);
    }
}

void UIWidget::drawBackground(const Rect& screenRect)
{
    if (m_backgroundColor.aF() <= 0.0f)
        return;
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    // The background rectangle is relative to the widget. For a widget starting at x 100, a
    // background from 10 to 29 covers x 110 to 129. Without a valid size, the widget's whole
    // rectangle is used, shifted by the offset.
    Rect rect = screenRect.translated(m_backgroundRect.topLeft());
    if (m_backgroundRect.isValid()) {
        rect.x2 = screenRect.x1 + m_backgroundRect.x2;
        rect.y2 = screenRect.y1 + m_backgroundRect.y2;
    }
    current->setDrawOrder(m_drawOrders.background);
    g_drawPool.addFilledRect(rect, m_backgroundColor);
    // The order belongs to the pool and not to this call, so it goes back to the first for
    // whatever is drawn next. The border does the same on both of its ways out.
    current->setDrawOrder(DrawOrder::First);
}

void UIWidget::drawBorder(const Rect& screenRect)
{
    DrawPool* const current = g_drawPool.getCurrentPool();
    if (!current)
        return;
    const Rect& r = screenRect;
    const EdgeValues<int32_t>& width = m_borderWidth;
    if (!hasBorder())
        return;
    current->setDrawOrder(m_drawOrders.border);
    // One opaque colour all round paints the same pixels as a frame of that
    // width, in one draw.
    const bool uniform = width.top == width.right && width.top == width.bottom && width.top == width.left &&
        m_borderColor.top == m_borderColor.right && m_borderColor.top == m_borderColor.bottom && m_borderColor.top == m_borderColor.left &&
        m_borderColor.top.a() == 255 && width.top * 2 <= std::min(r.width(), r.height());
    // The frame is used only for opaque colours because the separate sides below overlap at the
    // corners, where a translucent colour would be laid on twice.
    if (uniform) {
        g_drawPool.addBoundingRect(r, m_borderColor.top, static_cast<uint16_t>(width.top));
        current->setDrawOrder(DrawOrder::First);
        return;
    }
    if (m_borderWidth.top > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x1, r.y1), Point(r.x2, r.y1 + m_borderWidth.top - 1)), m_borderColor.top);
    // Corners are inclusive, hence the added 1: a right border of 3 on a widget ending at x 99
    // covers 97 to 99. Sides drawn later cover the corners of earlier ones, so the left colour
    // shows at both left corners.
    if (m_borderWidth.right > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x2 - m_borderWidth.right + 1, r.y1), Point(r.x2, r.y2)), m_borderColor.right);
    if (m_borderWidth.bottom > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x1, r.y2 - m_borderWidth.bottom + 1), Point(r.x2, r.y2)), m_borderColor.bottom);
    if (m_borderWidth.left > 0)
        g_drawPool.addFilledRect(Rect(Point(r.x1, r.y1), Point(r.x1 + m_borderWidth.left - 1, r.y2)), m_borderColor.left);
    current->setDrawOrder(DrawOrder::First);
}

void UIWidget::drawImage(const Rect& screenRect)
{
    // The image part draws both the image and the icon. Without one there is nothing to draw, even
    // though drawSelf has already seen a texture.
    if (m_imagePart)
        m_imagePart->draw(screenRect);
}

void UIWidget::drawIcon(const Rect& screenRect)
{
    if (m_imagePart)
        m_imagePart->drawIcon(screenRect);
}

bool UIWidget::hasBorder() const
{
    // One side with a positive width is enough. Colours are not looked at, so a border in a clear
    // colour counts too.
    return m_borderWidth.top > 0 || m_borderWidth.right > 0 || m_borderWidth.bottom > 0 || m_borderWidth.left > 0;
}
