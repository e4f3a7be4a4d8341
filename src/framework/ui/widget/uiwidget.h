/*
 * Holds a widget's state and routes calls to the code that works on it. A write to text, image,
 * CSS box or input goes through part(), which makes that part on first use; a read goes through
 * view(), which falls back to shared defaults. Tree searches and style calls go to helpers that
 * take the widget by reference. Values read in layout and drawing passes stay in the widget's own
 * fields, which friends reach directly. Switches are bits in m_flags; the bits in m_states are
 * derived from them, the tree, focus and input, and are what isVisible() and isEnabled() read.
 */
#pragma once

// This folder holds UIWidget, the base of every element of the interface: a
// front over parts it makes when first written (reads give their defaults
// until then): text (WidgetText), image and icon (WidgetImage), CSS box and
// HTML side (WidgetCssBox), input (WidgetInput); its searches, flags and small
// values; and the small widgets (QR code, particles). The flex layout and the
// style appliers are in layouts/ and styles/.
//
// A widget owns its children and holds its parent strongly; destroy() breaks
// the cycle, after which almost every operation returns at once. Widgets live
// on the logic thread; drawing runs on the task that records the interface
// pool and writes only the drawing caches. Scripts reach a child with an id as
// a field of its parent, and hear of events through its "on..." fields.

#include "edgevalues.h"
#include "widgetflags.h"
#include "widgetimage.h"
#include "widgetinput.h"
#include "widgetlookups.h"
#include "widgetvalues.h"

#include <framework/ui/declarations.h>
#include <framework/ui/html/widgetcssbox.h>
#include <framework/ui/styles/cssvalues.h>
#include <framework/ui/styles/styleapplier.h>
#include <framework/ui/text/widgettext.h>

#include <framework/graphics/gl/declarations.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/lua/luaobject.h>
#include <framework/lua/typenames.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <functional>
#include <optional>
#include <unordered_map>

// A forward declaration is enough here because the class is used through a unique_ptr and a friend
// line. Deleting through that unique_ptr needs the complete type, so the widget's constructor and
// destructor must be defined where UIFlexLayout is complete, not inline in this header.
class UIFlexLayout;

// The friends listed near the end write the fields directly, so a rule about a field is not kept
// by the setters here alone. Before changing what a field means, search the layouts, parts and
// style appliers for it too.
class UIWidget : public LuaObject
{
public:
    UIWidget();
    ~UIWidget() override;
    // A copy could not work: the parts are constructed with a reference to their own widget, and
    // the children point back to one parent. Two widgets sharing those would disagree about who
    // owns what.
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;
    static UIWidgetPtr create();
    // While one lives, native code stands in for script `create`s (nativewidgetcreates).
    class MadeInPlaceOfScriptCreate;

    // Identity and lifetime; destroy() runs the callbacks and "onDestroy", then lets go.
    void setId(std::string_view id);
    const std::string& getId() const { return m_id; }
    const std::string& getSource() const { return m_source; }
    bool hasCustomId() const { return hasFlag(FlagCustomId); }
    // Any non-zero mark is stored as one bit, so the number itself is lost: setStatsMark(5) makes
    // getStatsMark() return 1.
    void setStatsMark(uint8_t mark) { setFlag(FlagStatsMark, mark != 0); }
    uint8_t getStatsMark() const { return hasFlag(FlagStatsMark) ? 1 : 0; }
    // The name is the key: adding a second callback under a name already in use replaces the first
    // without a word. Independent users need different names. The map is unordered, so no callback
    // may rely on running before or after another.
    void addOnDestroyCallback(const std::string& name, std::function<void()> callback) { m_onDestroyCallbacks[name] = std::move(callback); }
    // A name that was not added is ignored, so this may be called without checking first.
    void removeOnDestroyCallback(const std::string& name) { m_onDestroyCallbacks.erase(name); }
    void destroy();
    void destroyChildren();
    // Whoever still holds a pointer keeps the object alive after destroy(), so a pointer that is
    // not null does not mean a live widget. Code that resumes later, such as a deferred callback,
    // has to ask this.
    bool isDestroyed() const { return hasFlag(FlagDestroyed); }

    // The tree: children in drawing order, from 1; bad arguments are logged, and ignored.
    void addChild(const UIWidgetPtr& child);
    void insertChild(int index, const UIWidgetPtr& child);
    void removeChild(const UIWidgetPtr& child);
    void removeChildByIndex(int index);
    void removeChildren();
    void setParent(const UIWidgetPtr& parent);
    bool hasChild(const UIWidgetPtr& child) const;
    int getChildIndex(const UIWidgetPtr& child = nullptr) const;
    UIWidgetPtr getNextWidget() const;
    UIWidgetPtr getPrevWidget() const;
    // The cast makes the count signed, so arithmetic on an empty widget behaves: getChildCount() -
    // 1 is -1 with no children, where the unsigned size would wrap to a huge number.
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    void lowerChild(const UIWidgetPtr& child);
    void raiseChild(const UIWidgetPtr& child);
    void lower();
    void raise();
    void moveChildToIndex(const UIWidgetPtr& child, int index);
    void reorderChildren(const std::vector<UIWidgetPtr>& children);
    void lockChild(const UIWidgetPtr& child);
    void unlockChild(const UIWidgetPtr& child);
    void lock();
    void unlock();
    bool isChildLocked(const UIWidgetPtr& child) const;
    void hideChildren();
    void showChildren();
    // The reference is to the field itself, so it shows the new parent, or none, after a call that
    // moves or destroys the widget. Copy the pointer first if the old parent is needed afterwards
    // or has to stay alive.
    const UIWidgetPtr& getParent() const { return m_parent; }
    // This is the live list. A loop whose body can add, remove, reorder or destroy children, which
    // includes running script handlers, should walk a copy, as a change to the list can invalidate
    // its iterators.
    const UIWidgetList& getChildren() const { return m_children; }
    // Builds a new list on each call, so it is a snapshot that later changes to the tree do not
    // touch. The price is a copy of all the child pointers, which also keep those children alive
    // while the list lives.
    UIWidgetList getReverseChildren() const { return {m_children.rbegin(), m_children.rend()}; }
    bool hasChildren() const { return !m_children.empty(); }
    const UIWidgetList& getLockedChildren() const { return m_lockedChildren; }

    // Searches of the children, the subtree and the ancestors (WidgetLookups).
    UIWidgetPtr getChildById(std::string_view id) const { return WidgetLookups::getChildById(*this, id); }
    UIWidgetPtr getChildByIndex(int index) const { return WidgetLookups::getChildByIndex(*this, index); }
    UIWidgetPtr getChildAfter(const UIWidgetPtr& relativeChild) const { return WidgetLookups::getChildAfter(*this, relativeChild); }
    UIWidgetPtr getChildBefore(const UIWidgetPtr& relativeChild) const { return WidgetLookups::getChildBefore(*this, relativeChild); }
    UIWidgetPtr getRootParent() const { return WidgetLookups::getRootParent(*this); }
    // Indexes count from 1, so this is the bottom child in drawing order, the one drawn before its
    // siblings.
    UIWidgetPtr getFirstChild() const { return getChildByIndex(1); }
    // -1 counts from the end of the list, which gives the child drawn last, on top of its
    // siblings.
    UIWidgetPtr getLastChild() const { return getChildByIndex(-1); }
    UIWidgetPtr getChildByPos(const Point& childPos) const { return WidgetLookups::getChildByPos(*this, childPos); }
    UIWidgetPtr getChildByState(Fw::WidgetState state) const { return WidgetLookups::getChildByState(*this, state); }
    UIWidgetPtr getChildByStyleName(std::string_view styleName) const { return WidgetLookups::getChildByStyleName(*this, styleName); }
    UIWidgetPtr getNearestChild(const Point& point) const { return WidgetLookups::getNearestChild(*this, point); }
    UIWidgetPtr getHoveredChild() const { return WidgetLookups::getHoveredChild(*this); }
    UIWidgetPtr recursiveGetChildById(std::string_view id) const { return WidgetLookups::recursiveGetChildById(*this, id); }
    UIWidgetPtr recursiveGetChildByPos(const Point& childPos, bool wantsPhantom) const;
    UIWidgetPtr recursiveGetChildByState(Fw::WidgetState state, bool wantsPhantom) const;
    UIWidgetList recursiveGetChildren() const { return WidgetLookups::recursiveGetChildren(*this); }
    UIWidgetList recursiveGetChildrenByPos(const Point& childPos) const;
    UIWidgetList recursiveGetChildrenByMarginPos(const Point& childPos) const;
    UIWidgetList recursiveGetChildrenByState(Fw::WidgetState state) const;
    UIWidgetList recursiveGetChildrenByStyleName(std::string_view styleName) const;
    UIWidgetPtr backwardsGetWidgetById(std::string_view id) const { return WidgetLookups::backwardsGetWidgetById(*this, id); }
    Rect getChildrenRect() const { return WidgetLookups::getChildrenRect(*this); }
    // By default this reads just the widget's own hover bit. With includeChildren, a hovered child
    // counts as well, and the search for one runs only when the widget's own bit is clear.
    bool isHovered(bool includeChildren = false) const { return hasState(Fw::HoverState) || (includeChildren && isChildHovered()); }
    bool isChildHovered() const { return getHoveredChild() != nullptr; }

    // Focus among the children.
    void focusChild(const UIWidgetPtr& child, Fw::FocusReason reason);
    void focusNextChild(Fw::FocusReason reason, bool rotate = false);
    void focusPreviousChild(Fw::FocusReason reason, bool rotate = false);
    void focus();
    void recursiveFocus(Fw::FocusReason reason = Fw::MouseFocusReason);
    // Stores the reason and nothing more: it moves no focus and fires no event. The calls that do
    // move it take their reason as an argument, or fix it themselves.
    void setLastFocusReason(Fw::FocusReason reason) { m_focus.lastReason = reason; }
    // Stores the policy alone; the child that has the focus at this moment keeps it.
    void setAutoFocusPolicy(Fw::AutoFocusPolicy policy) { m_focus.autoPolicy = policy; }
    const UIWidgetPtr& getFocusedChild() const { return m_focus.child; }
    Fw::FocusReason getLastFocusReason() const { return m_focus.lastReason; }
    Fw::AutoFocusPolicy getAutoFocusPolicy() const { return m_focus.autoPolicy; }

    // Geometry: setRect keeps the limits (-1 none) and reports once per dispatcher pass.
    bool setRect(const Rect& rect);
    // Takes pixels, unlike setWidth(), which takes a CSS length as text and goes through the CSS
    // box.
    bool setPixelWidth(int width);
    bool setPixelHeight(int height);
    // Keeps the top left corner and moves the right and bottom edges. The result of setRect is
    // dropped, and the limits still apply: asking for a width of 100 with a maximum width of 80
    // does not give 100. Read getSize() afterwards when the real size matters.
    void resize(int width, int height) { setRect(Rect(m_rect.topLeft(), Size(width, height))); }
    void setSize(const Size& size) { resize(size.width, size.height); }
    // Passes the present y along, so setX() followed by setY() makes two moves, with a position in
    // between that matches neither the old nor the new one. Use setPosition() to change both at
    // once.
    void setX(int x) { move(x, m_rect.y1); }
    void setY(int y) { move(m_rect.x1, y); }
    void setPosition(const Point& position) { move(position.x, position.y); }
    void move(int x, int y);
    // Fetches what a layout pass reads (see the fields), for a pass a few widgets on.
    void prefetchLayoutFields() const { __builtin_prefetch(&m_rect), __builtin_prefetch(&m_htmlNode), __builtin_prefetch(&m_cssWidth); }
    void bindRectToParent();
    void setVirtualOffset(const Point& offset);
    void setMinSize(const Size& size);
    void setMaxSize(const Size& size);
    // The four one-axis setters hand the other axis back unchanged, so a limit of -1 there stays
    // unlimited. With a minimum of (-1, 20), setMinWidth(50) asks for (50, 20).
    void setMinWidth(int width) { setMinSize(Size(width, m_minSize.height)); }
    void setMaxWidth(int width) { setMaxSize(Size(width, m_maxSize.height)); }
    void setMinHeight(int height) { setMinSize(Size(m_minSize.width, height)); }
    void setMaxHeight(int height) { setMaxSize(Size(m_maxSize.width, height)); }
    // A reference to the live field: copy it before a call that may move or resize the widget if
    // the old rectangle is still needed, for instance to compare the two.
    const Rect& getRect() const { return m_rect; }
    const Point& getVirtualOffset() const { return m_virtualOffset; }
    const Size& getMinSize() const { return m_minSize; }
    const Size& getMaxSize() const { return m_maxSize; }
    // The four limit getters can return -1, which means no limit and not a size. Test for it
    // before using the value in a minimum, a maximum or a sum.
    int getMinWidth() const { return m_minSize.width; }
    int getMaxWidth() const { return m_maxSize.width; }
    int getMinHeight() const { return m_minSize.height; }
    int getMaxHeight() const { return m_maxSize.height; }
    int getX() const { return m_rect.x(); }
    int getY() const { return m_rect.y(); }
    Point getPosition() const { return m_rect.topLeft(); }
    int getWidth() const { return m_rect.width(); }
    int getHeight() const { return m_rect.height(); }
    Size getSize() const { return m_rect.size(); }
    Point getCenter() const { return m_rect.center(); }
    // A test of geometry alone. Hidden, disabled, phantom or clipped-away widgets contain the
    // point just the same, so code that looks for a receiver of input must check those separately.
    bool containsPoint(const Point& point) const { return m_rect.contains(point); }
    bool containsMarginPoint(const Point& point) const { return getMarginRect().contains(point); }
    bool containsPaddingPoint(const Point& point) const { return getPaddingRect().contains(point); }
    // Compares rectangles and nothing else, so it says nothing about whether the widget is shown.
    // Use the margin or padding form below to widen or narrow the area that counts as the widget.
    bool intersects(const Rect& rect) const { return overlaps(m_rect, rect); }
    bool intersectsMargin(const Rect& rect) const { return overlaps(getMarginRect(), rect); }
    bool intersectsPadding(const Rect& rect) const { return overlaps(getPaddingRect(), rect); }

    // Layout, and anchors in the parent's anchor layout (refused without one).
    void setLayout(const UILayoutPtr& layout);
    void updateLayout();
    void updateParentLayout();
    void disableUpdateTemporarily();
    void layoutFlex();
    const UILayoutPtr& getLayout() const { return m_layout; }
    UIAnchorLayoutPtr getAnchoredLayout() const;
    // Asks for the layout afresh and keeps nothing, so the answer holds until the widget's parent
    // or the parent's layout changes.
    bool hasAnchoredLayout() const { return getAnchoredLayout() != nullptr; }
    void addAnchor(Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge);
    void removeAnchor(Fw::AnchorEdge anchoredEdge);
    void fill(std::string_view hookedWidgetId);
    void centerIn(std::string_view hookedWidgetId);
    void breakAnchors();
    void resetAnchors();
    std::vector<Fw::AnchorEdge> getAnchors();
    Fw::AnchorEdge getAnchorType(Fw::AnchorEdge anchoredEdge);
    bool isAnchored() const;

    // Margins and paddings; a margin setter clears that edge's auto mark.
    void setMarginTop(int margin);
    void setMarginRight(int margin);
    void setMarginBottom(int margin);
    void setMarginLeft(int margin);
    void setMargin(int margin);
    void setMarginHorizontal(int margin);
    void setMarginVertical(int margin);
    void setMarginTopAuto();
    void setMarginBottomAuto();
    void setMarginLeftAuto();
    void setMarginRightAuto();
    void setPaddingTop(int padding);
    void setPaddingRight(int padding);
    void setPaddingBottom(int padding);
    void setPaddingLeft(int padding);
    void setPadding(int padding);
    void setPadding(int top, int right, int bottom, int left);
    void setPaddingHorizontal(int padding);
    void setPaddingVertical(int padding);
    Rect getPaddingRect() const;
    Rect getMarginRect() const;
    const EdgeValues<int32_t>& getPadding() const { return m_padding; }
    const EdgeValues<int32_t>& getMargin() const { return m_margin; }
    // The auto marks stand beside the numbers in m_margin and do not replace them. Code that reads
    // getMarginLeft() alone cannot tell an auto margin from a fixed one, and has to look here as
    // well.
    const EdgeValues<bool>& getMarginAuto() const { return m_marginAuto; }
    int getMarginTop() const { return m_margin.top; }
    int getMarginRight() const { return m_margin.right; }
    int getMarginBottom() const { return m_margin.bottom; }
    int getMarginLeft() const { return m_margin.left; }
    int getPaddingTop() const { return m_padding.top; }
    int getPaddingRight() const { return m_padding.right; }
    int getPaddingBottom() const { return m_padding.bottom; }
    int getPaddingLeft() const { return m_padding.left; }

    // Switches: set, not derived.
    void setEnabled(bool enabled);
    // Only turns the argument round for setEnabled(), so both names work on the same switch and
    // the last call wins.
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    void setVisible(bool visible);
    void setFocusable(bool focusable);
    // Turns on the widget's own switch. isVisible() reads the derived state, in which the tree has
    // a say too, so a widget can still be hidden after show(), for example under a hidden parent.
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    void setOn(bool on);
    void setChecked(bool checked);
    void setFixedSize(bool fixed);
    // This setter and the two below write one bit and stop there: no state is derived again, no
    // event fires and no repaint is asked for. Their effect shows when the flag is next read.
    void setPhantom(bool phantom) { setFlag(FlagPhantom, phantom); }
    void setDraggable(bool draggable) { setFlag(FlagDraggable, draggable); }
    void setClipping(bool clipping) { setFlag(FlagClipping, clipping); }
    // The widget's own switch, as it was last set. It can differ from isEnabled(), which reads the
    // derived DisabledState. Use this one to save and restore a setting, and the other to decide
    // how the widget behaves.
    bool isExplicitlyEnabled() const { return hasFlag(FlagEnabled); }
    // The counterpart for visibility: the switch that setVisible() sets, while isVisible() tells
    // the derived result.
    bool isExplicitlyVisible() const { return hasFlag(FlagVisible); }
    bool isFocusable() const { return hasFlag(FlagFocusable); }
    bool isPhantom() const { return hasFlag(FlagPhantom); }
    bool isDraggable() const { return hasFlag(FlagDraggable); }
    bool isFixedSize() const { return hasFlag(FlagFixedSize); }
    // Two ways lead to clipping: the flag on any widget, or an overflow of 2 or 4 on one with an
    // HTML node. Without a node the overflow is ignored here, so overflow 2 alone gives false.
    // Clearing the flag with setClipping(false) does not stop the clipping that comes from the
    // overflow.
    bool isClipping() const { return hasFlag(FlagClipping) || (m_htmlNode && (m_overflow == 2 || m_overflow == 4)); }
    bool isFirstOnStyle() const { return hasFlag(FlagFirstOnStyle); }

    // States, derived from the switches, the tree, the focus and the input.
    void updateState(Fw::WidgetState state, bool htmlStatus = false);
    void updateStates();
    // Tests by mask, so a value made of several state bits gives true as soon as one of them is
    // set, not when all are.
    bool hasState(Fw::WidgetState state) const { return (m_states & state) != 0; }
    uint32_t getStates() const { return m_states; }
    // Disabled and hidden are the stored bits, and enabled and visible are their absence. So
    // m_states at its initial 0 reads as enabled and visible, and a new state bit of this kind
    // should also be chosen so that 0 is the ordinary case.
    bool isEnabled() const { return !hasState(Fw::DisabledState); }
    bool isDisabled() const { return hasState(Fw::DisabledState); }
    bool isVisible() const { return !hasState(Fw::HiddenState); }
    bool isHidden() const { return hasState(Fw::HiddenState); }
    bool isActive() const { return hasState(Fw::ActiveState); }
    bool isFocused() const { return hasState(Fw::FocusState); }
    bool isPressed() const { return hasState(Fw::PressedState); }
    bool isFirst() const { return hasState(Fw::FirstState); }
    bool isMiddle() const { return hasState(Fw::MiddleState); }
    bool isLast() const { return hasState(Fw::LastState); }
    bool isAlternate() const { return hasState(Fw::AlternateState); }
    bool isChecked() const { return hasState(Fw::CheckedState); }
    bool isOn() const { return hasState(Fw::OnState); }
    bool isDragging() const { return hasState(Fw::DraggingState); }

    // Appearance; each change repaints. Draw orders above 4 are taken as 4, and returned.
    void setColor(const Color& color);
    void setBackgroundColor(const Color& color);
    void setBackgroundOffsetX(int x);
    void setBackgroundOffsetY(int y);
    void setBackgroundOffset(const Point& offset);
    void setBackgroundWidth(int width);
    void setBackgroundHeight(int height);
    void setBackgroundSize(const Size& size);
    void setBackgroundRect(const Rect& rect);
    void setBorderWidth(int width);
    void setBorderWidthTop(int width);
    void setBorderWidthRight(int width);
    void setBorderWidthBottom(int width);
    void setBorderWidthLeft(int width);
    void setBorderColor(const Color& color);
    void setBorderColorTop(const Color& color);
    void setBorderColorRight(const Color& color);
    void setBorderColorBottom(const Color& color);
    void setBorderColorLeft(const Color& color);
    void setOpacity(float opacity);
    void setRotation(float degrees);
    uint8_t setBackgroundDrawOrder(int order);
    uint8_t setImageDrawOrder(int order);
    uint8_t setIconDrawOrder(int order);
    uint8_t setTextDrawOrder(int order);
    uint8_t setBorderDrawOrder(int order);
    virtual void setShader(std::string_view name);
    // Looks at m_shader alone. A derived widget that overrides setShader() to keep its shader
    // elsewhere must override this as well, or it will report having none.
    virtual bool hasShader() const { return m_shader != nullptr; }
    const Color& getColor() const { return m_color; }
    const Color& getBackgroundColor() const { return m_backgroundColor; }
    // The background's offset and size share one rectangle: its corner is the offset and its
    // extent the size. setBackgroundRect() therefore sets both together.
    int getBackgroundOffsetX() const { return m_backgroundRect.x1; }
    int getBackgroundOffsetY() const { return m_backgroundRect.y1; }
    Point getBackgroundOffset() const { return m_backgroundRect.topLeft(); }
    int getBackgroundWidth() const { return m_backgroundRect.width(); }
    int getBackgroundHeight() const { return m_backgroundRect.height(); }
    Size getBackgroundSize() const { return m_backgroundRect.size(); }
    const Rect& getBackgroundRect() const { return m_backgroundRect; }
    const Color& getBorderTopColor() const { return m_borderColor.top; }
    const Color& getBorderRightColor() const { return m_borderColor.right; }
    const Color& getBorderBottomColor() const { return m_borderColor.bottom; }
    const Color& getBorderLeftColor() const { return m_borderColor.left; }
    int getBorderTopWidth() const { return m_borderWidth.top; }
    int getBorderRightWidth() const { return m_borderWidth.right; }
    int getBorderBottomWidth() const { return m_borderWidth.bottom; }
    int getBorderLeftWidth() const { return m_borderWidth.left; }
    float getOpacity() const { return m_opacity; }
    float getRotation() const { return m_rotation; }

    // Text (WidgetText); coloured text has "{text, colour}" and "[text-event]" spans.
    void setText(std::string_view text, bool dontFireLuaCall = false) { part(m_textPart).setText(text, dontFireLuaCall); }
    // Goes through setText() with its default second argument, so the script call is not
    // suppressed, as it would be with dontFireLuaCall set to true.
    void clearText() { setText({}); }
    void setColoredText(std::string_view text, bool dontFireLuaCall = false) { part(m_textPart).setColoredText(text, dontFireLuaCall); }
    // Makes the text part if there is none, as any call through part() does, so calling it over a
    // whole tree gives a text part to widgets without text too. Being virtual, it is also the
    // place where a derived widget can step in when its text is laid out again.
    virtual void updateText() { part(m_textPart).update(); }
    bool resizeToText() { return part(m_textPart).resizeToText(); }
    void setFont(std::string_view name) { part(m_textPart).setFont(name); }
    void setTTFFont(std::string_view path, int size, int strokeWidth, const Color& strokeColor);
    void setStroke(int width, const Color& color) { part(m_textPart).setStroke(width, color); }
    void setTextAlign(Fw::AlignmentFlag align) { part(m_textPart).setAlign(align); }
    void setTextOffset(const Point& offset) { part(m_textPart).setOffset(offset); }
    void setTextWrap(bool wrap) { part(m_textPart).setWrap(wrap); }
    void setTextAutoResize(bool autoResize) { part(m_textPart).setAutoResize(autoResize); }
    void setTextHorizontalAutoResize(bool autoResize) { part(m_textPart).setHorizontalAutoResize(autoResize); }
    void setTextVerticalAutoResize(bool autoResize) { part(m_textPart).setVerticalAutoResize(autoResize); }
    void setTextOnlyUpperCase(bool upperCase) { part(m_textPart).setOnlyUpperCase(upperCase); }
    void setFontScale(float scale) { part(m_textPart).setFontScale(scale); }
    void setTextOverflowLength(uint16_t length) { part(m_textPart).setOverflowLength(length); }
    void setTextOverflowCharacter(std::string_view overflow) { part(m_textPart).setOverflowCharacter(overflow); }
    void setTextLanguage(std::string_view language) { part(m_textPart).setLanguage(language); }
    void setTextWrapOptions(const TextWrapOptions& options) { part(m_textPart).setWrapOptions(options); }
    void updateTextCharRects() { part(m_textPart).updateCharRects(); }
    // Reads through view(), so asking a widget that has no text part costs nothing and makes none;
    // the answer then comes from the default part.
    std::string getTextByPos(const Point& point) const { return view(m_textPart).textAt(point); }
    // Text events with listeners: 1 click, 2 hover.
    void setEventListener(uint8_t events) { part(m_textPart).setEventListener(events); }
    void removeEventListener(uint8_t events) { part(m_textPart).removeEventListener(events); }
    bool hasEventListener(uint8_t events) const { return view(m_textPart).hasEventListener(events); }
    const std::string& getText() const { return view(m_textPart).text(); }
    // The text as it is drawn lives in the widget's own fields, next to its font and scale, so
    // that drawing need not visit the part. It is kept apart from getText(), which returns the
    // text the part holds; compare or save that one.
    const std::string& getDrawText() const { return m_drawnText.text; }
    std::string getFont() const;
    const BitmapFontPtr& getFontPtr() const { return m_drawnText.font; }
    Fw::AlignmentFlag getTextAlign() const { return view(m_textPart).align(); }
    const Point& getTextOffset() const { return view(m_textPart).offset(); }
    const Size& getTextSize() const { return view(m_textPart).size(); }
    // The text switches are bits in m_flags although their setters go through the text part. They
    // can thus be read without the part, and storeTextSwitches can write them without starting a
    // text update.
    bool isTextWrap() const { return hasFlag(FlagTextWrap); }
    bool isTextHorizontalAutoResize() const { return hasFlag(FlagTextHorizontalAutoResize); }
    bool isTextVerticalAutoResize() const { return hasFlag(FlagTextVerticalAutoResize); }
    // The text switches as the HTML layer's rules set them: stored only, for
    // the text update that the layer runs after.
    void storeTextSwitches(bool wrap, bool horizontalAutoResize, bool verticalAutoResize);
    float getFontScale() const { return m_drawnText.fontScale; }
    uint16_t getTextOverflowLength() const { return view(m_textPart).overflowLength(); }
    const TextWrapOptions& getTextWrapOptions() const { return view(m_textPart).wrapOptions(); }
    int getStrokeWidth() const { return view(m_textPart).strokeWidth(); }
    const Color& getStrokeColor() const { return view(m_textPart).strokeColor(); }
    const TextColors& getColorSpans() const { return view(m_textPart).colorSpans(); }
    const std::vector<TextEvent>& getTextEvents() const { return view(m_textPart).events(); }
    const std::vector<TextEventArea>& getTextEventAreas() const { return view(m_textPart).eventAreas(); }

    // Image (WidgetImage). "base64" takes the source as the image file's bytes in base64.
    void setImageSource(std::string_view source, bool base64 = false) { part(m_imagePart).setSource(source, base64); }
    void setImageClip(const Rect& clip) { part(m_imagePart).setClip(clip); }
    void setImageOffsetX(int x) { part(m_imagePart).setOffsetX(x); }
    void setImageOffsetY(int y) { part(m_imagePart).setOffsetY(y); }
    void setImageOffset(const Point& offset) { part(m_imagePart).setOffset(offset); }
    void setImageWidth(int width) { part(m_imagePart).setWidth(width); }
    void setImageHeight(int height) { part(m_imagePart).setHeight(height); }
    void setImageSize(const Size& size) { part(m_imagePart).setSize(size); }
    void setImageRect(const Rect& rect) { part(m_imagePart).setRect(rect); }
    void setImageColor(const Color& color) { part(m_imagePart).setColor(color); }
    void setImageFixedRatio(bool fixedRatio) { part(m_imagePart).setFixedRatio(fixedRatio); }
    void setImageRepeated(bool repeated) { part(m_imagePart).setRepeated(repeated); }
    // Smoothing, auto resize and individual animation are plain flags: unlike their neighbours,
    // these setters make no image part. They do not load, resize or repaint from here either, so
    // the flag counts from the next time it is read.
    void setImageSmooth(bool smooth) { setFlag(FlagImageSmooth, smooth); }
    void setImageAutoResize(bool autoResize) { setFlag(FlagImageAutoResize, autoResize); }
    void setImageIndividualAnimation(bool individual) { setFlag(FlagImageIndividualAnimation, individual); }
    void setImageBorderTop(int border) { part(m_imagePart).setBorderTop(border); }
    void setImageBorderRight(int border) { part(m_imagePart).setBorderRight(border); }
    void setImageBorderBottom(int border) { part(m_imagePart).setBorderBottom(border); }
    void setImageBorderLeft(int border) { part(m_imagePart).setBorderLeft(border); }
    void setImageBorder(int border) { part(m_imagePart).setBorder(border); }
    const std::string& getImageSource() const { return view(m_imagePart).source(); }
    // Kept in the widget and not in the image part, because the drawing walk reads it. Null means
    // there is no texture at present, which can be so even when getImageSource() is not empty, so
    // check before using it.
    const TexturePtr& getImageTexture() const { return m_imageTexture; }
    const Rect& getImageClip() const { return view(m_imagePart).clip(); }
    // As with the background, the image's offset and size are the corner and the extent of one
    // rectangle.
    int getImageOffsetX() const { return view(m_imagePart).rect().x1; }
    int getImageOffsetY() const { return view(m_imagePart).rect().y1; }
    Point getImageOffset() const { return view(m_imagePart).rect().topLeft(); }
    int getImageWidth() const { return view(m_imagePart).rect().width(); }
    int getImageHeight() const { return view(m_imagePart).rect().height(); }
    Size getImageSize() const { return view(m_imagePart).rect().size(); }
    const Rect& getImageRect() const { return view(m_imagePart).rect(); }
    const Color& getImageColor() const { return view(m_imagePart).color(); }
    bool isImageFixedRatio() const { return hasFlag(FlagImageFixedRatio); }
    bool isImageSmooth() const { return hasFlag(FlagImageSmooth); }
    bool isImageAutoResize() const { return hasFlag(FlagImageAutoResize); }
    int getImageBorderTop() const { return view(m_imagePart).border().top; }
    int getImageBorderRight() const { return view(m_imagePart).border().right; }
    int getImageBorderBottom() const { return view(m_imagePart).border().bottom; }
    int getImageBorderLeft() const { return view(m_imagePart).border().left; }
    int getImageTextureWidth() const;
    int getImageTextureHeight() const;

    // Icon (WidgetImage); setIcon loads it one dispatcher pass later.
    void setIcon(const std::string& iconFile);
    void setIconColor(const Color& color) { part(m_imagePart).setIconColor(color); }
    void setIconOffsetX(int x) { part(m_imagePart).setIconOffsetX(x); }
    void setIconOffsetY(int y) { part(m_imagePart).setIconOffsetY(y); }
    void setIconOffset(const Point& offset) { part(m_imagePart).setIconOffset(offset); }
    void setIconWidth(int width) { part(m_imagePart).setIconWidth(width); }
    void setIconHeight(int height) { part(m_imagePart).setIconHeight(height); }
    void setIconSize(const Size& size) { part(m_imagePart).setIconSize(size); }
    void setIconRect(const Rect& rect) { part(m_imagePart).setIconRect(rect); }
    void setIconClip(const Rect& rect) { part(m_imagePart).setIconClip(rect); }
    void setIconAlign(Fw::AlignmentFlag align);
    const Color& getIconColor() const { return view(m_imagePart).iconColor(); }
    // Unlike the image's, the icon's offset is a point of its own. It is not the corner of
    // getIconRect(), so a reader that needs both has to fetch both.
    int getIconOffsetX() const { return view(m_imagePart).iconOffset().x; }
    int getIconOffsetY() const { return view(m_imagePart).iconOffset().y; }
    const Point& getIconOffset() const { return view(m_imagePart).iconOffset(); }
    int getIconWidth() const { return view(m_imagePart).iconRect().width(); }
    int getIconHeight() const { return view(m_imagePart).iconRect().height(); }
    Size getIconSize() const { return view(m_imagePart).iconRect().size(); }
    const Rect& getIconRect() const { return view(m_imagePart).iconRect(); }
    const Rect& getIconClip() const { return view(m_imagePart).iconClip(); }
    // Read from the widget's own field, so it works without an image part; Fw::AlignNone is the
    // value until an alignment is set.
    Fw::AlignmentFlag getIconAlign() const { return m_iconAlign; }
    const TexturePtr& getIconTexture() const { return m_icon; }

    // The CSS box and HTML side (WidgetCssBox): lengths, display, position, HTML node.
    void setWidth(const std::string& width) { part(m_cssBox).setSize(true, width); }
    // The first argument of setSize picks the axis: true for the width, false for the height.
    void setHeight(const std::string& height) { part(m_cssBox).setSize(false, height); }
    void setLineHeight(const std::string& lineHeight) { part(m_cssBox).setLineHeight(lineHeight); }
    // The display value lives in m_display, so the work is done by a static function that gets the
    // widget, and this call makes no CSS box by itself.
    void setDisplay(DisplayType display) { WidgetCssBox::setDisplay(*this, display); }
    void setConditionIf(bool condition) { part(m_cssBox).setConditionIf(condition); }
    // Scroll (2) also gives the box a vertical scroll bar beside it.
    void setOverflow(uint8_t overflow);
    void setPlacement(const std::string& placement) { part(m_cssBox).setPlacement(placement); }
    void setPositionType(uint8_t positionType) { part(m_cssBox).setPositionType(positionType); }
    void setCssFloat(uint8_t cssFloat) { part(m_cssBox).setFloat(cssFloat); }
    void setJustifyItems(uint8_t justifyItems) { part(m_cssBox).setJustifyItems(justifyItems); }
    void setCssClear(uint8_t cssClear) { part(m_cssBox).setClear(cssClear); }
    // Stores the value alone. No layout is asked for, so a caller that changes it on a widget
    // already laid out must see to that itself.
    void setHtmlFlow(bool htmlFlow) { m_htmlFlow = htmlFlow; }
    void setCssOffset(Fw::AnchorEdge edge, CssLength::Unit unit, int value) { part(m_cssBox).setOffset(edge, unit, value); }
    // The four setters from here on take a bare number and differ just in the edge they name. Use
    // setCssOffset() when the unit matters.
    void setTop(int value) { part(m_cssBox).setPositionOffset(Fw::AnchorTop, value); }
    void setRight(int value) { part(m_cssBox).setPositionOffset(Fw::AnchorRight, value); }
    void setBottom(int value) { part(m_cssBox).setPositionOffset(Fw::AnchorBottom, value); }
    void setLeft(int value) { part(m_cssBox).setPositionOffset(Fw::AnchorLeft, value); }
    // The CSS length as specified, with its unit and the state of its resolving, not the present
    // width in pixels, which is getWidth(). The two differ, for instance, while a length still
    // waits for the layout.
    const CssLength& getCssWidth() const { return m_cssWidth; }
    const CssLength& getCssHeight() const { return m_cssHeight; }
    // The line height is kept in the CSS box, while width and height are widget fields because
    // layout reads them for many widgets. All three setters still go through the box.
    const CssLength& getCssLineHeight() const { return view(m_cssBox).lineHeight(); }
    DisplayType getDisplay() const { return m_display; }
    uint8_t getOverflow() const { return m_overflow; }
    uint8_t getPositionType() const { return m_positionType; }
    uint8_t getCssFloat() const { return m_cssFloat; }
    uint8_t getJustifyItems() const { return view(m_cssBox).justifyItems(); }
    uint8_t getCssClear() const { return view(m_cssBox).clear(); }
    Fw::AlignmentFlag getPlacement() const { return static_cast<Fw::AlignmentFlag>(view(m_cssBox).placement()); }
    bool isHtmlFlow() const { return m_htmlFlow; }
    const CssLength& getCssOffset(Fw::AnchorEdge edge) const { return view(m_cssBox).offset(edge); }
    UIWidgetPtr getContainingBlock() const;
    // False only when both hold: the hidden state is set and the display is none. A widget that is
    // hidden while its display is DisplayInline still counts, and so does one with DisplayNone
    // whose hidden state is clear. Use isVisible() to ask whether it is shown.
    bool isEffectivelyVisible() const { return !(hasState(Fw::HiddenState) && m_display == DisplayNone); }
    void setHtmlNode(HtmlNodePtr node);
    const HtmlNodePtr& getHtmlNode() const { return m_htmlNode; }
    bool isOnHtml() const { return m_htmlNode != nullptr; }
    const std::string& getHtmlId() const { return view(m_cssBox).htmlId(); }
    void assignHtmlId()
    {
        // Without a node this does nothing. The test comes before part() so that a widget outside
        // HTML does not get a CSS box made for it.
        if (m_htmlNode)
            part(m_cssBox).assignHtmlId();
    }
    void setHtmlDocumentId(int documentId) { part(m_cssBox).setDocumentId(documentId); }
    int getHtmlDocumentId() const { return view(m_cssBox).documentId(); }
    void setPendingInsertIndex(int index) { part(m_cssBox).setPendingInsertIndex(index); }
    int getPendingInsertIndex() const { return view(m_cssBox).pendingInsertIndex(); }
    // The deferred HTML pass, and the document operations (outside one: null or 0).
    static constexpr uint32_t kHtmlAlignRefresh = 0x4000000, kHtmlBoxLayoutRefresh = 0x8000000;
    // The flags are single bits, 0x4000000 being bit 26 and 0x8000000 bit 27, so one call can
    // carry both joined with |. A new flag needs a bit of its own that no other refresh flag uses.
    void queueDeferredRefresh(uint32_t flags);
    void runHtmlRefresh() { part(m_cssBox).runRefresh(); }
    void updateAutoSizeAncestors(bool markSiblings);
    void invalidateAutoHeightAncestors();
    // The selector calls are static functions given the widget, so searching makes no CSS box on
    // it.
    UIWidgetPtr querySelector(std::string_view selector) const { return WidgetCssBox::querySelector(*this, selector); }
    UIWidgetList querySelectorAll(std::string_view selectorList) const { return WidgetCssBox::querySelectorAll(*this, selectorList); }
    // Untrusted text (a server's, a player's) runs no script code.
    UIWidgetPtr insert(int index, std::string_view html, bool untrusted = false)
    {
        // The node is tested before part() is called, so outside a document the answer is null and
        // no CSS box is made. Callers must therefore be ready for null.
        return m_htmlNode ? part(m_cssBox).insert(index, html, untrusted) : nullptr;
    }
    UIWidgetPtr append(std::string_view html, bool untrusted = false)
    {
        return m_htmlNode ? part(m_cssBox).append(html, untrusted) : nullptr;
    }
    // Index 1 is the first place, as child indexes count from 1. The check for a node is left to
    // insert().
    UIWidgetPtr prepend(std::string_view html, bool untrusted = false) { return insert(1, html, untrusted); }
    UIWidgetPtr html(std::string_view html, bool untrusted = false) { return m_htmlNode ? part(m_cssBox).html(html, untrusted) : nullptr; }
    // The deferred pass's placement of the widget in its flow (text alignment).
    void queueHtmlAlignRefresh() { queueDeferredRefresh(kHtmlAlignRefresh); }
    // Places the child's node among the nodes of its siblings as the child
    // stands among them, as adding it would have had it had its node then.
    void placeHtmlChildNode(const UIWidgetPtr& child);
    // Takes a selector, unlike removeChild() and its relatives, which take a child or an index and
    // know nothing of HTML.
    int remove(std::string_view selectorList) { return WidgetCssBox::remove(*this, selectorList); }
    // What the HTML layer's box layout reads and keeps of the widget beyond
    // its CSS values. The state of a CSS width or height is the unit it is
    // measured as, its last resolved size, the pass that resolved it and
    // whether it waits for the layout; its number stays as the style gave it.
    void setCssSizeState(bool width, CssLength::Unit unit, int32_t computed, uint32_t stamp, bool needsComputing);
    const Size& getNaturalTextSize() const { return view(m_textPart).naturalSize(); }
    bool isFlexLayoutRunning() const { return hasFlag(FlagFlexLayoutRunning); }
    const OffsetMargins& getOffsetMargins() const { return view(m_cssBox).offsetMargins(); }
    void setOffsetMargins(const OffsetMargins& margins) { part(m_cssBox).setOffsetMargins(margins); }

    // The flex values, as a container and as an item; each change lays out again.
    void setFlexDirection(uint8_t direction);
    void setFlexWrap(uint8_t wrap);
    void setJustifyContent(uint8_t justify);
    void setAlignItems(uint8_t align);
    void setAlignContent(uint8_t align);
    void setRowGap(int gap);
    void setColumnGap(int gap);
    void setGap(int rowGap, int columnGap);
    void setFlexOrder(int order);
    void setFlexGrow(float grow);
    void setFlexShrink(float shrink);
    void setFlexBasis(uint8_t unit, float value);
    void setAlignSelf(uint8_t align);
    void setFlex(std::string_view text);
    uint8_t getFlexDirection() const { return m_flex.direction; }
    uint8_t getFlexWrap() const { return m_flex.wrap; }
    uint8_t getJustifyContent() const { return m_flex.justifyContent; }
    uint8_t getAlignItems() const { return m_flex.alignItems; }
    uint8_t getAlignContent() const { return m_flex.alignContent; }
    int getRowGap() const { return m_flex.rowGap; }
    int getColumnGap() const { return m_flex.columnGap; }
    int getFlexOrder() const { return m_flex.order; }
    float getFlexGrow() const { return m_flex.grow; }
    float getFlexShrink() const { return m_flex.shrink; }
    const FlexBasis& getFlexBasis() const { return m_flex.basis; }
    uint8_t getAlignSelf() const { return m_flex.alignSelf; }

    // Styles (StyleApplier): a node's children are properties, "$" children state styles.
    void applyStyle(const ZBMLNodePtr& styleNode) { StyleApplier(*this).apply(styleNode); }
    // The StyleApplier is a temporary that lives for this one call. What has to last from one
    // style call to the next must be kept in the widget, not in the applier.
    void setStyle(std::string_view name) { StyleApplier(*this).set(name); }
    void setStyleFromNode(const ZBMLNodePtr& styleNode) { StyleApplier(*this).setFromNode(styleNode); }
    void mergeStyle(const ZBMLNodePtr& styleNode) { StyleApplier(*this).merge(styleNode); }
    std::string getStyleName() const;
    // NOTE: its child nodes may be shared: replace them, never change them.
    const ZBMLNodePtr& getStyle() const { return m_style; }

    // Input as the UI manager delivers it; sounds by kind, 1 click and 2 display.
    bool propagateOnKeyText(const std::string& keyText);
    bool propagateOnKeyDown(uint8_t keyCode, int keyboardModifiers);
    bool propagateOnKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks);
    bool propagateOnKeyUp(uint8_t keyCode, int keyboardModifiers);
    // The mouse's receivers at the position: topmost branch first, deepest first.
    bool propagateOnMouseEvent(const Point& mousePos, UIWidgetList& widgets, bool checkContainsPoint = true);
    bool propagateOnMouseMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgets);
    void grabMouse();
    void ungrabMouse();
    void grabKeyboard();
    void ungrabKeyboard();
    void setAutoRepeatDelay(int delay) { part(m_inputPart).setAutoRepeatDelay(delay); }
    int getAutoRepeatDelay() const { return view(m_inputPart).autoRepeatDelay(); }
    const Point& getLastClickPosition() const { return view(m_inputPart).lastClickPosition(); }
    void addSound(int kind, int soundId) { part(m_inputPart).addSound(kind, soundId); }
    void removeSound(int kind) { part(m_inputPart).removeSound(kind); }
    // Kind 1 is the click sound, so getSound(1) reads back what this sets and removeSound(1) takes
    // it away.
    void setClickSound(int soundId) { addSound(1, soundId); }
    int getSound(int kind) const { return view(m_inputPart).sound(kind); }
    void playSound(int kind) const;

    // Drawing, while the interface pool records (see the class comment).
    virtual void drawSelf(DrawPoolType pool);
    virtual void draw(const Rect& visibleRect, DrawPoolType pool);
    virtual void drawChildren(const Rect& visibleRect, DrawPoolType pool);

protected:
    using enum UIWidgetFlag;
    // Reads the bit from m_flags through widgetFlagBit(), so callers name the flag and do not deal
    // with its mask.
    bool hasFlag(UIWidgetFlag flag) const { return (m_flags & widgetFlagBit(flag)) != 0; }
    // Changes one bit and leaves the others alone, without notice to anybody. It reads, alters and
    // writes the whole word and is not atomic: two threads setting different flags at once could
    // lose one of the changes, so flags are for the logic thread to write.
    void setFlag(UIWidgetFlag flag, bool on) { m_flags = on ? m_flags | widgetFlagBit(flag) : m_flags & ~widgetFlagBit(flag); }

    // Event operations; the base class tells scripts.
    virtual void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode);
    // The last step of a style application, for the keys of derived widgets.
    virtual void applyCustomStyle(const ZBMLNodePtr& styleNode);
    // Since the base versions of these operations are what tells the scripts, an override that
    // does not call the base version silences the matching "on..." field for its widgets.
    virtual void onGeometryChange(const Rect& oldRect, const Rect& newRect);
    virtual void onLayoutUpdate();
    virtual void onFocusChange(bool focused, Fw::FocusReason reason);
    virtual void onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild, Fw::FocusReason reason);
    virtual void onVisibilityChange(bool visible);
    virtual void onHoverChange(bool hovered);
    virtual bool onDragEnter(const Point& mousePos);
    virtual bool onDragLeave(const UIWidgetPtr& droppedWidget, const Point& mousePos);
    virtual bool onDragMove(const Point& mousePos, const Point& mouseMoved);
    virtual bool onDrop(const UIWidgetPtr& draggedWidget, const Point& mousePos);
    virtual bool onKeyText(const std::string& keyText);
    virtual bool onKeyDown(uint8_t keyCode, int keyboardModifiers);
    virtual bool onKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks);
    virtual bool onKeyUp(uint8_t keyCode, int keyboardModifiers);
    virtual bool onMousePress(const Point& mousePos, Fw::MouseButton button);
    virtual bool onMouseRelease(const Point& mousePos, Fw::MouseButton button);
    virtual bool onMouseMove(const Point& mousePos, const Point& mouseMoved);
    virtual bool onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction);
    virtual bool onClick(const Point& mousePos);
    virtual bool onDoubleClick(const Point& mousePos);
    virtual void onTextHoverChange(const std::string& text, bool hovered);
    virtual void onTextChange(const std::string& text, const std::string& oldText);
    virtual void onFontChange(const std::string& font);
    // Lets code that holds a plain UIWidget ask whether it is a text editor without a cast; an
    // editor class overrides it to return true.
    virtual bool isTextEdit() const { return false; }
    // The truth of the script handler's last returned value; false without one.
    template<typename... T>
    bool askScript(const std::string& field, const T&... args)
    {
        return callLuaField<bool>(field, args...);
    }

    // The parts of drawSelf, each at its own draw order.
    void drawBackground(const Rect& screenRect);
    void drawImage(const Rect& screenRect);
    void drawIcon(const Rect& screenRect);
    // Static, with the widget as its argument, so that drawing works from the widget's fields and
    // does not make a text part on the way.
    void drawText(const Rect& screenRect) { WidgetText::draw(*this, screenRect); }
    void drawBorder(const Rect& screenRect);
    bool hasBorder() const;
    // Textures the widget made itself, used as loaded ones.
    void setImageTexture(const TexturePtr& texture) { part(m_imagePart).setTexture(texture); }
    void setIconTexture(const TexturePtr& texture) { part(m_imagePart).setIconTexture(texture); }

private:
    // The layouts, the editor, the parts and the style appliers work on its fields.
    friend class UILayout;
    friend class UIWidgetInputAccess;
    friend class UITextEdit;
    friend class UIFlexLayout;
    friend class FlexPass;
    friend class WidgetText;
    friend class WidgetImage;
    friend class WidgetCssBox;
    friend class WidgetInput;
    friend class WidgetLookups;
    friend class StyleApplier;
    friend class BaseStyleApplier;
    friend class ImageStyleApplier;
    friend class TextStyleApplier;

    // The padding moved from `before`: layout, and a fixed HTML size again.
    void paddingChanged(const EdgeValues<int32_t>& before);

    // Gives a strong pointer to this widget. Hold one across callbacks and script calls, which may
    // drop the other owners: without it the widget could be freed while one of its own methods is
    // still running.
    UIWidgetPtr self() { return static_self_cast<UIWidget>(); }
    // The parts, made when first written; until then, reads see the defaults.
    template<typename Part>
    Part& part(std::unique_ptr<Part>& slot)
    {
        // The assignment gives back the slot, which is then dereferenced, so the first call and
        // later ones return the same object and its state lasts. The part lives on the heap, so
        // the reference stays good while the slot keeps it. There is no lock: two threads making
        // the first call at once could each make a part, and one would be lost.
        return slot ? *slot : *(slot = std::make_unique<Part>(*this));
    }
    // Returns a const reference because the fallback is shared by widgets that lack the part, and
    // a change to it would show in all of them. A reference taken before the part exists goes on
    // showing the defaults once the part is made, so call the getter again after a write instead
    // of keeping its result.
    template<typename Part>
    static const Part& view(const std::unique_ptr<Part>& slot)
    {
        return slot ? *slot : Part::none();
    }

    // Static and free of widget state, so the plain, margin and padding tests above share one rule
    // for what counts as overlapping.
    static bool overlaps(const Rect& own, const Rect& other);
    struct Detail; // the widget's own helpers, in its source file
    // What a flex pass reads of the widget changed: the parent's reads it again.
    void flexItemChanged()
    {
        // A root widget has no parent and nothing to tell. Otherwise this just clears the parent's
        // mark that its flex items may be reused; it starts no layout. A change to a value the
        // flex pass reads must come through here, or the next pass would work with the old item.
        if (m_parent)
            m_parent->setFlag(FlagFlexItemsKept, false);
    }
    // A position for an index from 1 (from the end when 0 or below); -1 out of range.
    int positionOfIndex(int index) const;
    // An empty optional means that the widget is not a child of this one. That differs from
    // positionOfIndex(), which answers -1, so the two results cannot be checked in the same way.
    std::optional<size_t> findChildPosition(const UIWidgetPtr& child) const;
    // Refreshes the part of the style that depends on the states. It is not a full application of
    // the style, for which applyStyle() is there.
    void updateStyle() { StyleApplier(*this).updateStateStyle(); }
    // One number for the whole program, not one for each widget, and a plain int without a lock,
    // so it may be touched on the logic thread alone.
    static inline int s_inPlaceOfScriptCreate = 0;

    // What a layout pass and the drawing walk read of every widget, 64 bytes a group.
    // NOTE: not aligned to a line: an over-aligned widget is allocated apart, slower.
    Rect m_rect;
    // -1 means no limit, for each axis on its own: (50, -1) limits the width and leaves the height
    // free. 0 is a real limit, so it cannot serve as the empty value.
    Size m_minSize{-1, -1};
    Size m_maxSize{-1, -1};
    EdgeValues<int32_t> m_margin;
    // Starts from kNewWidgetFlags and not from 0, so a flag that should be on in a new widget
    // belongs in that constant.
    uint64_t m_flags = kNewWidgetFlags;
    // NOTE: 32 bits, not 16: a widget may hold more than 32767 children.
    int32_t m_childIndex = -1;
    // With this field at one byte, the four small fields here close the first group: 16 for the
    // rectangle, 8 and 8 for the limits, 16 for the margins, 8 for the flags, 4 for the index and
    // 4 for these make 64. A field added before them pushes the later ones into the next group.
    DisplayType m_display = DisplayInline;
    uint8_t m_positionType = 0;
    uint8_t m_cssFloat = 0;
    bool m_htmlFlow = true;

    // Null for a widget outside HTML, which is what isOnHtml(), isClipping() and the document
    // operations test. It is also one of the three addresses that prefetchLayoutFields() fetches,
    // so moving it away from its neighbours makes that call less useful.
    HtmlNodePtr m_htmlNode;
    UILayoutPtr m_layout;
    UIWidgetPtr m_parent;
    Point m_virtualOffset;

    // The third address that prefetchLayoutFields() fetches. The CSS sizes are kept here and not
    // in the CSS box so that a layout pass can read them without following another pointer.
    CssLength m_cssWidth;
    CssLength m_cssHeight;
    EdgeValues<int32_t> m_padding;

    EdgeValues<int32_t> m_borderWidth;
    EdgeValues<bool> m_marginAuto;
    // Holds the values both as a container and as an item. A change to an item value concerns the
    // parent's layout, which is why flexItemChanged() goes to the parent.
    FlexValues m_flex;
    // The list itself counts from 0 while the public calls count from 1, so index 1 is the first
    // element here. positionOfIndex() turns one into the other.
    UIWidgetList m_children;

    // What the drawing walk reads of every widget, in its order.
    float m_opacity = 1.0f;
    float m_rotation = 0.0f;
    // Null means no shader, which is what hasShader() tests.
    PainterShaderProgramPtr m_shader;
    Color m_backgroundColor = Color::transparent;
    TexturePtr m_imageTexture;
    TexturePtr m_icon;
    std::unique_ptr<WidgetImage> m_imagePart;
    Color m_color = Color::white;
    WidgetDrawOrders m_drawOrders;
    // The initial 1 is neither 2 nor 4, so an HTML widget does not clip until its overflow or its
    // flag is set.
    uint8_t m_overflow = 1;
    Fw::AlignmentFlag m_iconAlign = Fw::AlignNone;
    // What is needed to draw the text, held apart from the text part. Whoever changes the text,
    // the font or the scale has to bring this up to date, or the old text stays on the screen.
    DrawnText m_drawnText;

    std::string m_id;
    ZBMLNodePtr m_style;
    ZBMLNodePtr m_stateStyle;
    std::string m_source;
    // A child can be held by strong pointers in several places: m_children, this list,
    // m_focus.child and m_childrenById. Removing a child has to clear it from all of them, or it
    // stays alive and can still be found after it has left the tree.
    UIWidgetList m_lockedChildren;
    WidgetFocusState m_focus;
    // A map has room for one child under an id, while m_children can hold several with the same
    // one. The key is a copy of the id, so a child whose m_id changes must be entered again under
    // the new one; writing m_id directly would leave the old key behind.
    boost::unordered_flat_map<std::string, UIWidgetPtr> m_childrenById;
    std::unique_ptr<UIFlexLayout> m_flexLayout;
    // Keyed by name, so that a callback can be replaced or removed later without comparing
    // functions, which std::function does not allow.
    std::unordered_map<std::string, std::function<void()>> m_onDestroyCallbacks;
    // Derived bits: a value written here by hand lasts until the state is next worked out. To
    // change a state for good, change the switch, the tree or the focus it comes from.
    uint32_t m_states = 0;
    Rect m_backgroundRect;
    EdgeValues<Color> m_borderColor{Color::black, Color::black, Color::black, Color::black};

    // The parts, beside the image's above and the flex layout (its first pass).
    std::unique_ptr<WidgetText> m_textPart;
    std::unique_ptr<WidgetCssBox> m_cssBox;
    // Members are destroyed in reverse order, so these three parts go first, while the widget's
    // other fields still exist. The image part goes later, after m_drawnText and the lists but
    // before the two textures. Keep this in mind when a part's destructor is to read a field of
    // the widget.
    std::unique_ptr<WidgetInput> m_inputPart;
};
