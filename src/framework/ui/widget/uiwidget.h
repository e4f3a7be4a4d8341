#pragma once

// The base of every element of the interface. A widget owns its children
// and holds its parent by a strong pointer too; the cycle is broken by
// destroy(), after which the object stays valid for whoever still holds it
// but almost every operation returns at once.
//
// Widgets are made, changed and destroyed on the logic thread. Drawing runs
// on the task that records the interface pool: it reads the fields and
// writes only the drawing caches.
//
// Scripts reach a child with an explicit id as a field of its parent, and
// hear of events through the widget's "on..." fields.

#include "edgevalues.h"
#include "widgetimage.h"
#include "widgetinput.h"
#include "widgetlookups.h"

#include <framework/ui/declarations.h>
#include <framework/ui/html/widgetcssbox.h>
#include <framework/ui/styles/cssvalues.h>
#include <framework/ui/styles/styleapplier.h>
#include <framework/ui/text/widgettext.h>

#include <framework/core/color.h>
#include <framework/core/const.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/drawpool/drawpooltype.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/graphics/text/textwrapoptions.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/lua/luaobject.h>
#include <framework/lua/typenames.h>
#include <framework/resources/zbmldeclarations.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct AtlasRegion;
class UIFlexLayout;

class UIWidget : public LuaObject
{
public:
    using DestroyCallbacks = std::unordered_map<std::string, std::function<void()>>;

    UIWidget();
    ~UIWidget() override;
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    // A new widget in one shared allocation.
    static UIWidgetPtr create();

    // While one lives, widgets are made by native code in place of their
    // class's script `create` (see nativewidgetcreates.h). The script that
    // makes them is then one call level nearer than from inside that Lua
    // function, and the source names the same script.
    class MadeInPlaceOfScriptCreate
    {
    public:
        MadeInPlaceOfScriptCreate() { ++s_inPlaceOfScriptCreate; }
        ~MadeInPlaceOfScriptCreate() { --s_inPlaceOfScriptCreate; }
        MadeInPlaceOfScriptCreate(const MadeInPlaceOfScriptCreate&) = delete;
        MadeInPlaceOfScriptCreate& operator=(const MadeInPlaceOfScriptCreate&) = delete;
    };

    // Drawing, while the interface pool records (see the class comment).
    virtual void drawSelf(DrawPoolType pool);
    virtual void draw(const Rect& visibleRect, DrawPoolType pool);
    virtual void drawChildren(const Rect& visibleRect, DrawPoolType pool);

    // The tree. Bad arguments are logged and change nothing.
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
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    void focusChild(const UIWidgetPtr& child, Fw::FocusReason reason);
    void focusNextChild(Fw::FocusReason reason, bool rotate = false);
    void focusPreviousChild(Fw::FocusReason reason, bool rotate = false);
    void focus();
    void recursiveFocus(Fw::FocusReason reason = Fw::MouseFocusReason);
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

    // Lookups.
    UIWidgetPtr getChildById(std::string_view id) const { return WidgetLookups::getChildById(*this, id); }
    UIWidgetPtr getChildByIndex(int index) const { return WidgetLookups::getChildByIndex(*this, index); }
    UIWidgetPtr getChildAfter(const UIWidgetPtr& relativeChild) const { return WidgetLookups::getChildAfter(*this, relativeChild); }
    UIWidgetPtr getChildBefore(const UIWidgetPtr& relativeChild) const { return WidgetLookups::getChildBefore(*this, relativeChild); }
    UIWidgetPtr getRootParent() const { return WidgetLookups::getRootParent(*this); }
    UIWidgetPtr getFirstChild() const { return getChildByIndex(1); }
    UIWidgetPtr getLastChild() const { return getChildByIndex(-1); }

    // Geometry. setRect keeps the size within the limits (-1 is none) and
    // reports a change once per dispatcher pass, from the first old
    // rectangle to the last.
    bool setRect(const Rect& rect);
    bool setPixelWidth(int width);
    bool setPixelHeight(int height);
    void resize(int width, int height) { setRect(Rect(m_rect.topLeft(), Size(width, height))); }
    void setSize(const Size& size) { resize(size.width, size.height); }
    // Starts fetching what a layout pass reads of the widget (see the
    // fields' order), for a pass that will reach it a few widgets later.
    void prefetchLayoutFields() const
    {
        __builtin_prefetch(&m_rect);
        __builtin_prefetch(&m_htmlNode);
        __builtin_prefetch(&m_cssWidth);
    }
    void bindRectToParent();
    void setVirtualOffset(const Point& offset);
    void setMinSize(const Size& size);
    void setMaxSize(const Size& size);
    void setMinWidth(int width) { setMinSize(Size(width, m_minSize.height)); }
    void setMaxWidth(int width) { setMaxSize(Size(width, m_maxSize.height)); }
    void setMinHeight(int height) { setMinSize(Size(m_minSize.width, height)); }
    void setMaxHeight(int height) { setMaxSize(Size(m_maxSize.width, height)); }
    const Size& getMinSize() const { return m_minSize; }
    const Size& getMaxSize() const { return m_maxSize; }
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

    // Layout.
    void setLayout(const UILayoutPtr& layout);
    void updateLayout();
    void updateParentLayout();
    UIAnchorLayoutPtr getAnchoredLayout() const;
    bool hasAnchoredLayout() const { return getAnchoredLayout() != nullptr; }
    // Anchors in the parent's anchor layout; without one they are refused
    // with an error.
    void addAnchor(Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge);
    void removeAnchor(Fw::AnchorEdge anchoredEdge);
    void fill(std::string_view hookedWidgetId);
    void centerIn(std::string_view hookedWidgetId);
    void breakAnchors();
    void resetAnchors();
    std::vector<Fw::AnchorEdge> getAnchors();
    Fw::AnchorEdge getAnchorType(Fw::AnchorEdge anchoredEdge);
    // Whether the parent's anchor layout holds anchors for this widget.
    bool isAnchored() const;

    // Switches and identity.
    void setId(std::string_view id);
    void setEnabled(bool enabled);
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    void setVisible(bool visible);
    void setFocusable(bool focusable);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    void setOn(bool on);
    void setChecked(bool checked);
    void setFixedSize(bool fixed);
    void setPhantom(bool phantom) { setFlag(FlagPhantom, phantom); }
    void setDraggable(bool draggable) { setFlag(FlagDraggable, draggable); }
    void setClipping(bool clipping) { setFlag(FlagClipping, clipping); }
    void setOpacity(float opacity);
    void setRotation(float degrees);
    // None hides the widget, leaving none shows it again.
    void setDisplay(DisplayType display) { cssBox().setDisplay(display); }
    void setOverflow(uint8_t overflow) { m_overflow = overflow; }
    // Hides the widget (display none) while the condition is false and
    // brings its display back when it holds again.
    void setConditionIf(bool condition) { cssBox().setConditionIf(condition); }

    // Appearance; each change asks for a repaint of the interface pool.
    void setColor(const Color& color);
    void setBackgroundColor(const Color& color);
    void setBackgroundOffsetX(int x);
    void setBackgroundOffsetY(int y);
    void setBackgroundOffset(const Point& offset);
    void setBackgroundWidth(int width);
    void setBackgroundHeight(int height);
    void setBackgroundSize(const Size& size);
    void setBackgroundRect(const Rect& rect);
    // Loads the icon one dispatcher pass later.
    void setIcon(const std::string& iconFile);
    void setIconColor(const Color& color) { imagePart().setIconColor(color); }
    void setIconOffsetX(int x) { imagePart().setIconOffsetX(x); }
    void setIconOffsetY(int y) { imagePart().setIconOffsetY(y); }
    void setIconOffset(const Point& offset) { imagePart().setIconOffset(offset); }
    void setIconWidth(int width) { imagePart().setIconWidth(width); }
    void setIconHeight(int height) { imagePart().setIconHeight(height); }
    void setIconSize(const Size& size) { imagePart().setIconSize(size); }
    void setIconRect(const Rect& rect) { imagePart().setIconRect(rect); }
    void setIconClip(const Rect& rect) { imagePart().setIconClip(rect); }
    void setIconAlign(Fw::AlignmentFlag align) { imagePart().setIconAlign(align); }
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
    // As a byte, values above 4 taken as 4; the stored value comes back.
    uint8_t setBackgroundDrawOrder(int order);
    uint8_t setImageDrawOrder(int order);
    uint8_t setIconDrawOrder(int order);
    uint8_t setTextDrawOrder(int order);
    uint8_t setBorderDrawOrder(int order);
    void setPlacement(const std::string& placement) { cssBox().setPlacement(placement); }
    void setX(int x) { move(x, m_rect.y1); }
    void setY(int y) { move(m_rect.x1, y); }
    void setPosition(const Point& position) { move(position.x, position.y); }
    // A CSS length ("auto", "fit-content", pixels, "em" or "%") for the width
    // or the height; a plain widget takes pixel lengths at once.
    void setWidth(const std::string& width) { setCssSize(true, width); }
    void setHeight(const std::string& height) { setCssSize(false, height); }
    void setCssSize(bool width, std::string_view text) { cssBox().setSize(width, text); }
    // Applies a CSS width or height; also re-applies a stored one.
    void applyCssSize(bool width, CssLength::Unit unit, int value) { cssBox().applySize(width, unit, value); }
    void setLineHeight(const std::string& lineHeight) { cssBox().setLineHeight(lineHeight); }

    // The flex values; each change lays out again.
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
    // Box values; a margin setter clears that edge's auto mark.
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
    void setPaddingHorizontal(int padding);
    void setPaddingVertical(int padding);
    void setPadding(int top, int right, int bottom, int left);
    void setTextAlign(Fw::AlignmentFlag align) { textPart().setAlign(align); }
    // The CSS values that the HTML flow and the flex layout read.
    void setPositionType(uint8_t positionType) { cssBox().setPositionType(positionType); }
    void setCssFloat(uint8_t cssFloat) { cssBox().setFloat(cssFloat); }
    void setJustifyItems(uint8_t justifyItems) { cssBox().setJustifyItems(justifyItems); }
    void setHtmlFlow(bool flow) { m_htmlFlow = flow; }
    void setCssOffset(Fw::AnchorEdge edge, CssLength::Unit unit, int value) { cssBox().setOffset(edge, unit, value); }
    void setTop(int value) { cssBox().setPositionOffset(Fw::AnchorTop, value); }
    void setRight(int value) { cssBox().setPositionOffset(Fw::AnchorRight, value); }
    void setBottom(int value) { cssBox().setPositionOffset(Fw::AnchorBottom, value); }
    void setLeft(int value) { cssBox().setPositionOffset(Fw::AnchorLeft, value); }
    void setLineHeightLength(const CssLength& length) { cssBox().setLineHeightLength(length); }
    // Marks the widget of an HTML document for the deferred HTML pass.
    void queueDeferredRefresh(uint32_t flags)
    {
        if (m_htmlNode)
            cssBox().queueRefresh(flags);
    }
    // The HTML layer's node for this widget; a widget with one is an HTML widget.
    void setHtmlNode(HtmlNodePtr node)
    {
        m_htmlNode = std::move(node);
        flexItemChanged();
    }
    void setHtmlDocumentId(int documentId) { cssBox().setDocumentId(documentId); }
    int getHtmlDocumentId() const { return cssBoxView().documentId(); }
    // Runs the deferred HTML work the refresh pass found marked: the box
    // layout, then the flow placement.
    void runHtmlRefresh() { cssBox().runRefresh(); }
    // Re-applies the CSS size of the outermost content-sized ancestors of an
    // HTML widget, and queues the placement of its siblings when asked.
    void updateAutoSizeAncestors(bool markSiblings)
    {
        if (m_htmlNode)
            cssBox().updateAutoSizeAncestors(markSiblings);
    }
    // Marks the content-sized heights of the HTML ancestors for measuring.
    void invalidateAutoHeightAncestors()
    {
        if (m_parent && m_parent->m_htmlNode)
            cssBox().invalidateAutoHeightAncestors();
    }
    // Lays the children out by the CSS flexible box rules (UIFlexLayout).
    void layoutFlex();

    // The HTML document operations; outside a document (no HTML node) each
    // gives null, an empty list or 0.
    UIWidgetPtr querySelector(std::string_view selector) const { return WidgetCssBox::querySelector(*this, selector); }
    UIWidgetList querySelectorAll(std::string_view selectorList) const { return WidgetCssBox::querySelectorAll(*this, selectorList); }
    UIWidgetPtr insert(int index, std::string_view html) { return m_htmlNode ? cssBox().insert(index, html) : nullptr; }
    UIWidgetPtr append(std::string_view html) { return m_htmlNode ? cssBox().append(html) : nullptr; }
    UIWidgetPtr prepend(std::string_view html) { return insert(1, html); }
    UIWidgetPtr html(std::string_view html) { return m_htmlNode ? cssBox().html(html) : nullptr; }
    int remove(std::string_view selectorList) { return WidgetCssBox::remove(*this, selectorList); }
    void setLastFocusReason(Fw::FocusReason reason) { m_focus.lastReason = reason; }
    void setAutoFocusPolicy(Fw::AutoFocusPolicy policy) { m_focus.autoPolicy = policy; }
    void setStatsMark(uint8_t mark) { setFlag(FlagStatsMark, mark != 0); }
    // Where the next child made from markup is inserted; -1 appends.
    void setPendingInsertIndex(int index) { cssBox().setPendingInsertIndex(index); }
    int getPendingInsertIndex() const { return cssBoxView().pendingInsertIndex(); }

    // Text. Each change lays the text out again (updateText) and asks for
    // a repaint; the Lua callbacks are "onTextChange" and "onFontChange".
    void setText(std::string_view text, bool dontFireLuaCall = false) { textPart().setText(text, dontFireLuaCall); }
    void clearText() { setText({}); }
    // "{text, colour}" spans coloured and "[text-event]" spans marked; the
    // rest in the widget colour.
    void setColoredText(std::string_view text, bool dontFireLuaCall = false) { textPart().setColoredText(text, dontFireLuaCall); }
    virtual void updateText() { textPart().update(); }
    bool resizeToText() { return textPart().resizeToText(); }
    void setFont(std::string_view name) { textPart().setFont(name); }
    void setTTFFont(std::string_view path, int size, int strokeWidth, const Color& strokeColor)
    {
        textPart().setTTFFont(path, size, strokeWidth, strokeColor);
    }
    void setStroke(int width, const Color& color) { textPart().setStroke(width, color); }
    void setTextOffset(const Point& offset) { textPart().setOffset(offset); }
    void setTextWrap(bool wrap) { textPart().setWrap(wrap); }
    void setTextAutoResize(bool autoResize) { textPart().setAutoResize(autoResize); }
    void setTextHorizontalAutoResize(bool autoResize) { textPart().setHorizontalAutoResize(autoResize); }
    void setTextVerticalAutoResize(bool autoResize) { textPart().setVerticalAutoResize(autoResize); }
    void setTextOnlyUpperCase(bool upperCase) { textPart().setOnlyUpperCase(upperCase); }
    void setFontScale(float scale) { textPart().setFontScale(scale); }
    void setTextOverflowLength(uint16_t length) { textPart().setOverflowLength(length); }
    void setTextOverflowCharacter(std::string_view overflow) { textPart().setOverflowCharacter(overflow); }
    void setTextLanguage(std::string_view language) { textPart().setLanguage(language); }
    void setTextWrapOptions(const TextWrapOptions& options) { textPart().setWrapOptions(options); }
    // For an HTML widget: the whole text's size, laid out unwrapped.
    void computeNaturalTextSize() { textPart().computeNaturalSize(); }
    // The text of the first text-event area holding the point, or "".
    std::string getTextByPos(const Point& point) const { return textView().textAt(point); }
    // Lays the draw text out per byte and rebuilds the text-event areas.
    void updateTextCharRects() { textPart().updateCharRects(); }

    // Image. "base64" takes the source as the image file's bytes in base64.
    void setImageSource(std::string_view source, bool base64 = false) { imagePart().setSource(source, base64); }
    void setImageClip(const Rect& clip) { imagePart().setClip(clip); }
    void setImageOffsetX(int x) { imagePart().setOffsetX(x); }
    void setImageOffsetY(int y) { imagePart().setOffsetY(y); }
    void setImageOffset(const Point& offset) { imagePart().setOffset(offset); }
    void setImageWidth(int width) { imagePart().setWidth(width); }
    void setImageHeight(int height) { imagePart().setHeight(height); }
    void setImageSize(const Size& size) { imagePart().setSize(size); }
    void setImageRect(const Rect& rect) { imagePart().setRect(rect); }
    void setImageColor(const Color& color) { imagePart().setColor(color); }
    void setImageFixedRatio(bool fixedRatio) { imagePart().setFixedRatio(fixedRatio); }
    void setImageRepeated(bool repeated) { imagePart().setRepeated(repeated); }
    void setImageSmooth(bool smooth) { setFlag(FlagImageSmooth, smooth); }
    void setImageAutoResize(bool autoResize) { setFlag(FlagImageAutoResize, autoResize); }
    void setImageIndividualAnimation(bool individual) { setFlag(FlagImageIndividualAnimation, individual); }
    void setImageBorderTop(int border) { imagePart().setBorderTop(border); }
    void setImageBorderRight(int border) { imagePart().setBorderRight(border); }
    void setImageBorderBottom(int border) { imagePart().setBorderBottom(border); }
    void setImageBorderLeft(int border) { imagePart().setBorderLeft(border); }
    void setImageBorder(int border) { imagePart().setBorder(border); }

    // The id the widget's HTML element carries; empty outside a document.
    const std::string& getHtmlId() const { return cssBoxView().htmlId(); }

    // Sounds by kind (1 click, 2 display); an id of 0 or less removes one.
    void addSound(int kind, int soundId) { inputPart().addSound(kind, soundId); }
    void removeSound(int kind) { inputPart().removeSound(kind); }
    void setClickSound(int soundId) { addSound(1, soundId); }
    int getSound(int kind) const { return inputView().sound(kind); }

    // The UI manager's receivers of the mouse and the keyboard.
    void grabMouse();
    void ungrabMouse();
    void grabKeyboard();
    void ungrabKeyboard();

    // Moves the rect at once and runs the rect change at the end of the pass.
    void move(int x, int y);
    // Holds the layout's updates until the end of the pass, then updates.
    void disableUpdateTemporarily();
    // The shader of that name from the next pass on; an empty name clears it.
    virtual void setShader(std::string_view name);
    virtual bool hasShader() const { return m_shader != nullptr; }

    // Styles: a node's children are properties, "$" children state styles.
    void applyStyle(const ZBMLNodePtr& styleNode) { StyleApplier(*this).apply(styleNode); }
    void setStyle(std::string_view name) { StyleApplier(*this).set(name); }
    void setStyleFromNode(const ZBMLNodePtr& styleNode) { StyleApplier(*this).setFromNode(styleNode); }
    void mergeStyle(const ZBMLNodePtr& styleNode) { StyleApplier(*this).merge(styleNode); }
    std::string getStyleName() const;

    void addOnDestroyCallback(const std::string& name, std::function<void()> callback) { m_onDestroyCallbacks[name] = std::move(callback); }
    void removeOnDestroyCallback(const std::string& name) { m_onDestroyCallbacks.erase(name); }

    // Destroys the widget and its descendants: callbacks, "onDestroy", and
    // the release of every reference the widget holds.
    void destroy();
    void destroyChildren();

    // States.
    void updateState(Fw::WidgetState state, bool htmlStatus = false);
    void updateStates();
    bool hasState(Fw::WidgetState state) const { return (m_states & state) != 0; }
    uint32_t getStates() const { return m_states; }

    // Plain readers.
    const std::string& getId() const { return m_id; }
    const std::string& getSource() const { return m_source; }
    uint8_t getStatsMark() const { return hasFlag(FlagStatsMark) ? 1 : 0; }
    const UIWidgetPtr& getParent() const { return m_parent; }
    const UIWidgetList& getChildren() const { return m_children; }
    UIWidgetList getReverseChildren() const { return {m_children.rbegin(), m_children.rend()}; }
    bool hasChildren() const { return !m_children.empty(); }
    const UIWidgetPtr& getFocusedChild() const { return m_focus.child; }
    const UIWidgetList& getLockedChildren() const { return m_lockedChildren; }
    const UILayoutPtr& getLayout() const { return m_layout; }
    // NOTE: its child nodes may be shared with the stored style and other
    // widgets: replace them, never change them in place.
    const ZBMLNodePtr& getStyle() const { return m_style; }
    const HtmlNodePtr& getHtmlNode() const { return m_htmlNode; }
    const Rect& getRect() const { return m_rect; }
    Rect getPaddingRect() const;
    const Point& getVirtualOffset() const { return m_virtualOffset; }
    const EdgeValues<int32_t>& getPadding() const { return m_padding; }
    const EdgeValues<int32_t>& getMargin() const { return m_margin; }
    const EdgeValues<bool>& getMarginAuto() const { return m_marginAuto; }
    int getMarginTop() const { return m_margin.top; }
    int getMarginRight() const { return m_margin.right; }
    int getMarginBottom() const { return m_margin.bottom; }
    int getMarginLeft() const { return m_margin.left; }
    int getPaddingTop() const { return m_padding.top; }
    int getPaddingRight() const { return m_padding.right; }
    int getPaddingBottom() const { return m_padding.bottom; }
    int getPaddingLeft() const { return m_padding.left; }
    Rect getMarginRect() const;
    Fw::AlignmentFlag getTextAlign() const { return textView().align(); }
    uint8_t getPositionType() const { return m_positionType; }
    uint8_t getCssFloat() const { return m_cssFloat; }
    uint8_t getJustifyItems() const { return cssBoxView().justifyItems(); }
    bool isHtmlFlow() const { return m_htmlFlow; }
    const CssLength& getCssOffset(Fw::AnchorEdge edge) const { return cssBoxView().offset(edge); }
    const CssLength& getCssLineHeight() const { return cssBoxView().lineHeight(); }
    // For an absolutely positioned widget, the nearest positioned ancestor;
    // otherwise the parent.
    UIWidgetPtr getContainingBlock() const;
    DisplayType getDisplay() const { return m_display; }
    uint8_t getOverflow() const { return m_overflow; }
    float getOpacity() const { return m_opacity; }
    float getRotation() const { return m_rotation; }
    Fw::FocusReason getLastFocusReason() const { return m_focus.lastReason; }
    Fw::AutoFocusPolicy getAutoFocusPolicy() const { return m_focus.autoPolicy; }
    const Color& getColor() const { return m_color; }
    const Color& getBackgroundColor() const { return m_backgroundColor; }
    int getBackgroundOffsetX() const { return m_backgroundRect.x1; }
    int getBackgroundOffsetY() const { return m_backgroundRect.y1; }
    Point getBackgroundOffset() const { return m_backgroundRect.topLeft(); }
    int getBackgroundWidth() const { return m_backgroundRect.width(); }
    int getBackgroundHeight() const { return m_backgroundRect.height(); }
    Size getBackgroundSize() const { return m_backgroundRect.size(); }
    const Rect& getBackgroundRect() const { return m_backgroundRect; }
    const Color& getIconColor() const { return imageView().iconColor(); }
    int getIconOffsetX() const { return imageView().iconOffset().x; }
    int getIconOffsetY() const { return imageView().iconOffset().y; }
    const Point& getIconOffset() const { return imageView().iconOffset(); }
    int getIconWidth() const { return imageView().iconRect().width(); }
    int getIconHeight() const { return imageView().iconRect().height(); }
    Size getIconSize() const { return imageView().iconRect().size(); }
    const Rect& getIconRect() const { return imageView().iconRect(); }
    const Rect& getIconClip() const { return imageView().iconClip(); }
    Fw::AlignmentFlag getIconAlign() const { return imageView().iconAlign(); }
    const TexturePtr& getIconTexture() const { return m_icon; }
    const Color& getBorderTopColor() const { return m_borderColor.top; }
    const Color& getBorderRightColor() const { return m_borderColor.right; }
    const Color& getBorderBottomColor() const { return m_borderColor.bottom; }
    const Color& getBorderLeftColor() const { return m_borderColor.left; }
    int getBorderTopWidth() const { return m_borderWidth.top; }
    int getBorderRightWidth() const { return m_borderWidth.right; }
    int getBorderBottomWidth() const { return m_borderWidth.bottom; }
    int getBorderLeftWidth() const { return m_borderWidth.left; }
    uint32_t getPlacement() const { return cssBoxView().placement(); }
    // Text and image readers.
    const std::string& getText() const { return textView().text(); }
    const std::string& getDrawText() const { return m_drawnText.text; }
    std::string getFont() const;
    const BitmapFontPtr& getFontPtr() const { return m_drawnText.font; }
    const Point& getTextOffset() const { return textView().offset(); }
    const Size& getTextSize() const { return textView().size(); }
    const Size& getNaturalTextSize() const { return textView().naturalSize(); }
    bool isTextWrap() const { return hasFlag(FlagTextWrap); }
    bool isTextHorizontalAutoResize() const { return hasFlag(FlagTextHorizontalAutoResize); }
    bool isTextVerticalAutoResize() const { return hasFlag(FlagTextVerticalAutoResize); }
    bool isTextOnlyUpperCase() const { return hasFlag(FlagTextOnlyUpperCase); }
    float getFontScale() const { return m_drawnText.fontScale; }
    uint16_t getTextOverflowLength() const { return textView().overflowLength(); }
    const std::string& getTextOverflowCharacter() const { return textView().overflowCharacter(); }
    const std::string& getTextLanguage() const { return textView().language(); }
    const TextWrapOptions& getTextWrapOptions() const { return textView().wrapOptions(); }
    int getStrokeWidth() const { return textView().strokeWidth(); }
    const Color& getStrokeColor() const { return textView().strokeColor(); }
    const TextColors& getColorSpans() const { return textView().colorSpans(); }
    const std::vector<TextEvent>& getTextEvents() const { return textView().events(); }
    const std::vector<TextEventArea>& getTextEventAreas() const { return textView().eventAreas(); }
    const std::string& getImageSource() const { return imageView().source(); }
    const TexturePtr& getImageTexture() const { return m_imageTexture; }
    const Rect& getImageClip() const { return imageView().clip(); }
    int getImageOffsetX() const { return imageView().rect().x1; }
    int getImageOffsetY() const { return imageView().rect().y1; }
    Point getImageOffset() const { return imageView().rect().topLeft(); }
    int getImageWidth() const { return imageView().rect().width(); }
    int getImageHeight() const { return imageView().rect().height(); }
    Size getImageSize() const { return imageView().rect().size(); }
    const Rect& getImageRect() const { return imageView().rect(); }
    const Color& getImageColor() const { return imageView().color(); }
    bool isImageFixedRatio() const { return hasFlag(FlagImageFixedRatio); }
    bool isImageRepeated() const { return hasFlag(FlagImageRepeated); }
    bool isImageSmooth() const { return hasFlag(FlagImageSmooth); }
    bool isImageAutoResize() const { return hasFlag(FlagImageAutoResize); }
    bool isImageBordered() const { return hasFlag(FlagImageBorderSet); }
    int getImageBorderTop() const { return imageView().border().top; }
    int getImageBorderRight() const { return imageView().border().right; }
    int getImageBorderBottom() const { return imageView().border().bottom; }
    int getImageBorderLeft() const { return imageView().border().left; }
    int getImageTextureWidth() const;
    int getImageTextureHeight() const;
    const CssLength& getCssWidth() const { return m_cssWidth; }
    const CssLength& getCssHeight() const { return m_cssHeight; }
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
    bool isEffectivelyVisible() const { return !(hasState(Fw::HiddenState) && m_display == DisplayNone); }
    bool isOnHtml() const { return m_htmlNode != nullptr; }
    bool isDestroyed() const { return hasFlag(FlagDestroyed); }
    bool isExplicitlyEnabled() const { return hasFlag(FlagEnabled); }
    bool isExplicitlyVisible() const { return hasFlag(FlagVisible); }
    bool isFocusable() const { return hasFlag(FlagFocusable); }
    bool isPhantom() const { return hasFlag(FlagPhantom); }
    bool isDraggable() const { return hasFlag(FlagDraggable); }
    bool isFixedSize() const { return hasFlag(FlagFixedSize); }
    bool isClipping() const { return hasFlag(FlagClipping) || (m_htmlNode && (m_overflow == 2 || m_overflow == 4)); }
    bool hasCustomId() const { return hasFlag(FlagCustomId); }
    bool isFirstOnStyle() const { return hasFlag(FlagFirstOnStyle); }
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
    bool containsPoint(const Point& point) const { return m_rect.contains(point); }
    // Overlap tests with inclusive corners; the other rect is taken as it is.
    bool intersects(const Rect& rect) const { return overlaps(m_rect, rect); }
    bool intersectsMargin(const Rect& rect) const { return overlaps(getMarginRect(), rect); }
    bool intersectsPadding(const Rect& rect) const { return overlaps(getPaddingRect(), rect); }

    // Input, as the UI manager delivers it: each returns whether a widget
    // of the focus chain handled the key.
    bool propagateOnKeyText(const std::string& keyText);
    bool propagateOnKeyDown(uint8_t keyCode, int keyboardModifiers);
    bool propagateOnKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks);
    bool propagateOnKeyUp(uint8_t keyCode, int keyboardModifiers);
    // Appends the widgets that receive a mouse event at the position: the
    // topmost branch first, the deepest widgets before their ancestors.
    bool propagateOnMouseEvent(const Point& mousePos, UIWidgetList& widgets, bool checkContainsPoint = true);
    bool propagateOnMouseMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgets);

    // Lookups by position, state, style and nearness.
    UIWidgetPtr getChildByPos(const Point& childPos) const { return WidgetLookups::getChildByPos(*this, childPos); }
    UIWidgetPtr getChildByState(Fw::WidgetState state) const { return WidgetLookups::getChildByState(*this, state); }
    UIWidgetPtr getChildByStyleName(std::string_view styleName) const { return WidgetLookups::getChildByStyleName(*this, styleName); }
    UIWidgetPtr getNearestChild(const Point& point) const { return WidgetLookups::getNearestChild(*this, point); }
    UIWidgetPtr getHoveredChild() const { return WidgetLookups::getHoveredChild(*this); }
    UIWidgetPtr recursiveGetChildById(std::string_view id) const { return WidgetLookups::recursiveGetChildById(*this, id); }
    UIWidgetPtr recursiveGetChildByPos(const Point& childPos, bool wantsPhantom) const
    {
        return WidgetLookups::recursiveGetChildByPos(*this, childPos, wantsPhantom);
    }
    UIWidgetPtr recursiveGetChildByState(Fw::WidgetState state, bool wantsPhantom) const
    {
        return WidgetLookups::recursiveGetChildByState(*this, state, wantsPhantom);
    }
    UIWidgetList recursiveGetChildren() const { return WidgetLookups::recursiveGetChildren(*this); }
    UIWidgetList recursiveGetChildrenByPos(const Point& childPos) const
    {
        return WidgetLookups::recursiveGetChildrenByPos(*this, childPos);
    }
    UIWidgetList recursiveGetChildrenByMarginPos(const Point& childPos) const
    {
        return WidgetLookups::recursiveGetChildrenByMarginPos(*this, childPos);
    }
    UIWidgetList recursiveGetChildrenByState(Fw::WidgetState state) const
    {
        return WidgetLookups::recursiveGetChildrenByState(*this, state);
    }
    UIWidgetList recursiveGetChildrenByStyleName(std::string_view styleName) const
    {
        return WidgetLookups::recursiveGetChildrenByStyleName(*this, styleName);
    }
    UIWidgetPtr backwardsGetWidgetById(std::string_view id) const { return WidgetLookups::backwardsGetWidgetById(*this, id); }
    Rect getChildrenRect() const { return WidgetLookups::getChildrenRect(*this); }
    bool containsMarginPoint(const Point& point) const { return getMarginRect().contains(point); }
    bool containsPaddingPoint(const Point& point) const { return getPaddingRect().contains(point); }
    bool isHovered(bool includeChildren = false) const { return hasState(Fw::HoverState) || (includeChildren && isChildHovered()); }
    bool isChildHovered() const { return getHoveredChild() != nullptr; }

    void setAutoRepeatDelay(int delay) { inputPart().setAutoRepeatDelay(delay); }
    int getAutoRepeatDelay() const { return inputView().autoRepeatDelay(); }
    const Point& getLastClickPosition() const { return inputView().lastClickPosition(); }
    // Plays the widget's sound of that kind (1 click, 2 display).
    void playSound(int kind) const;

    // The kinds of text event that have listeners (1 click, 2 hover).
    void setEventListener(uint8_t events) { textPart().setEventListener(events); }
    void removeEventListener(uint8_t events) { textPart().removeEventListener(events); }
    bool hasEventListener(uint8_t events) const { return textView().hasEventListener(events); }

protected:
    // The flag word. Named bits of one 64-bit switch set, so that a widget
    // carries its many switches in one field.
    enum Flag : uint64_t {
        FlagTextWrap = 1ull << 0,
        FlagTextVerticalAutoResize = 1ull << 1,
        FlagTextHorizontalAutoResize = 1ull << 2,
        FlagTextOnlyUpperCase = 1ull << 3,
        FlagEnabled = 1ull << 4,
        FlagVisible = 1ull << 5,
        FlagFocusable = 1ull << 6,
        FlagFixedSize = 1ull << 7,
        FlagPhantom = 1ull << 8,
        FlagDraggable = 1ull << 9,
        FlagDestroyed = 1ull << 10,
        FlagClipping = 1ull << 11,
        FlagCustomId = 1ull << 12,
        FlagGeometryEventPending = 1ull << 13,
        FlagMovePending = 1ull << 14,
        FlagStyleApplying = 1ull << 15,
        FlagStateStyleUpdatePending = 1ull << 16,
        FlagFirstOnStyle = 1ull << 17,
        FlagImageBorderSet = 1ull << 18,
        FlagImageFixedRatio = 1ull << 19,
        FlagImageRepeated = 1ull << 20,
        FlagImageSmooth = 1ull << 21,
        FlagImageAutoResize = 1ull << 22,
        FlagImageIndividualAnimation = 1ull << 23,
        FlagChildrenIndexStatesPending = 1ull << 24,
        FlagUpdateTemporarilyDisabled = 1ull << 25,
        FlagHtmlAlignRefreshPending = 1ull << 26,
        FlagHtmlTextRefreshPending = 1ull << 27,
        // While this widget's flex pass runs, and whether its flex layout
        // still holds what its children would read as.
        FlagFlexLayoutRunning = 1ull << 28,
        FlagFlexItemsKept = 1ull << 29,
        // A mark the statistics keep for the widget.
        FlagStatsMark = 1ull << 30,
    };

    // The kinds of the deferred HTML refresh.
    static constexpr uint32_t kHtmlAlignRefresh = 0x4000000;
    static constexpr uint32_t kHtmlBoxLayoutRefresh = 0x8000000;

    bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flag flag, bool on)
    {
        if (on)
            m_flags |= flag;
        else
            m_flags &= ~static_cast<uint64_t>(flag);
    }

    // Event operations; the base class tells scripts.
    virtual void onStyleApply(std::string_view styleName, const ZBMLNodePtr& styleNode);
    // The last step of a style application, for the keys of derived widgets.
    virtual void applyCustomStyle(const ZBMLNodePtr& styleNode);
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
    virtual bool isTextEdit() const { return false; }

    // The answer of the script's handler: the truth of the last value it
    // returned; false without one. Looked up on every call.
    template<typename... T>
    bool askScript(const std::string& field, const T&... args)
    {
        return callLuaField<bool>(field, args...);
    }

    // An image made by the widget itself (no file), the widget sized to it
    // as to a loaded one.
    void setImageTexture(const TexturePtr& texture) { imagePart().setTexture(texture); }

    // The parts of drawSelf, each at its own draw order.
    void drawBackground(const Rect& screenRect);
    void drawImage(const Rect& screenRect)
    {
        if (m_imagePart)
            m_imagePart->draw(screenRect);
    }
    void drawIcon(const Rect& screenRect)
    {
        if (m_imagePart)
            m_imagePart->drawIcon(screenRect);
    }
    void drawText(const Rect& screenRect) { WidgetText::draw(*this, screenRect); }
    void drawBorder(const Rect& screenRect);
    Rect iconDestination(const Rect& screenRect) const { return imageView().iconDestination(screenRect); }
    bool hasBorder() const { return m_borderWidth.top > 0 || m_borderWidth.right > 0 || m_borderWidth.bottom > 0 || m_borderWidth.left > 0; }
    // The icon's texture, its whole area the clip when none was set.
    void setIconTexture(const TexturePtr& texture) { imagePart().setIconTexture(texture); }

private:
    // A layout tells its widget that it laid the children out.
    friend class UILayout;
    // The UI manager delivers input through it.
    friend class UIWidgetInputAccess;
    // The flex layout and its steps keep and read the flex state of its
    // container and of the items.
    friend class UIFlexLayout;
    friend class FlexPass;
    // The editor lays the widget's text out itself: it writes the draw text
    // and the drawn colour spans, and its text part's layout.
    friend class UITextEdit;
    friend class WidgetText;
    friend class WidgetImage;
    friend class WidgetCssBox;
    friend class WidgetInput;
    friend class WidgetLookups;
    // A style's properties reach the widget through its setters; the
    // appliers keep its style and state style, and read its flags.
    friend class StyleApplier;
    friend class BaseStyleApplier;
    friend class ImageStyleApplier;
    friend class TextStyleApplier;

    // The order each part of the widget draws at.
    struct PartDrawOrders
    {
        DrawOrder background = DrawOrder::First;
        DrawOrder image = DrawOrder::First;
        DrawOrder icon = DrawOrder::First;
        DrawOrder text = DrawOrder::First;
        DrawOrder border = DrawOrder::First;
    };
    // The focused child, why this widget last gained or lost the focus, and
    // which child its parent focuses when a style first applies.
    struct FocusState
    {
        UIWidgetPtr child;
        Fw::FocusReason lastReason = Fw::ActiveFocusReason;
        Fw::AutoFocusPolicy autoPolicy = Fw::AutoFocusLast;
    };

    UIWidgetPtr self() { return static_self_cast<UIWidget>(); }
    // The parts, made when first written; a widget without one reads as the
    // part's defaults.
    WidgetText& textPart()
    {
        if (!m_textPart)
            m_textPart = std::make_unique<WidgetText>(*this);
        return *m_textPart;
    }
    const WidgetText& textView() const { return m_textPart ? *m_textPart : WidgetText::none(); }
    WidgetImage& imagePart()
    {
        if (!m_imagePart)
            m_imagePart = std::make_unique<WidgetImage>(*this);
        return *m_imagePart;
    }
    const WidgetImage& imageView() const { return m_imagePart ? *m_imagePart : WidgetImage::none(); }
    WidgetCssBox& cssBox()
    {
        if (!m_cssBox)
            m_cssBox = std::make_unique<WidgetCssBox>(*this);
        return *m_cssBox;
    }
    const WidgetCssBox& cssBoxView() const { return m_cssBox ? *m_cssBox : WidgetCssBox::none(); }
    WidgetInput& inputPart()
    {
        if (!m_inputPart)
            m_inputPart = std::make_unique<WidgetInput>(*this);
        return *m_inputPart;
    }
    const WidgetInput& inputView() const { return m_inputPart ? *m_inputPart : WidgetInput::none(); }
    static void prefetchDrawnFields(const UIWidget& widget);
    static bool overlaps(const Rect& own, const Rect& other)
    {
        return !(other.x2 < own.x1 || other.x1 > own.x2 || other.y2 < own.y1 || other.y1 > own.y2);
    }
    // Only a parent of an HTML document refreshes its flex layout.
    void refreshFlexParent()
    {
        if (m_parent && m_parent->m_htmlNode)
            cssBox().refreshFlexParent();
    }
    // Tells the parent that something its flex pass reads of this widget
    // changed: the parent reads its children again on its next pass.
    void flexItemChanged()
    {
        if (m_parent)
            m_parent->setFlag(FlagFlexItemsKept, false);
    }
    // The list of children changed: this widget's flex pass reads them
    // again, and so does its parent's, which reads whether it has any.
    void flexChildrenChanged()
    {
        setFlag(FlagFlexItemsKept, false);
        flexItemChanged();
    }
    // A child position for an index that counts from 1, or from the end
    // when 0 or negative; -1 when out of range (the caller clamps).
    int positionOfIndex(int index) const;
    std::optional<size_t> findChildPosition(const UIWidgetPtr& child) const;
    void renumberChildren(size_t from, size_t to);
    bool canAdopt(const UIWidgetPtr& child, std::string_view operation) const;
    void ensureLayout();
    void updateChildrenIndexStates();
    void updateStyle() { StyleApplier(*this).updateStateStyle(); }
    void internalDestroy();
    void postGeometryEvent(const Rect& oldRect);
    // Whether the widget's own Lua field of that name holds a value.
    bool hasLuaField(std::string_view name);
    void publishChild(const UIWidgetPtr& child);
    void unpublishChild(const UIWidgetPtr& child);
    // The child operations repeated on the HTML nodes (WidgetCssBox), when
    // this widget and the child have one.
    void placeChildNode(const UIWidgetPtr& child)
    {
        if (m_htmlNode && child->m_htmlNode)
            cssBox().placeChildNode(child);
    }
    void takeOutChildNode(const UIWidgetPtr& child)
    {
        if (m_htmlNode && child->m_htmlNode)
            cssBox().takeOutChildNode(child);
    }
    static std::string findCreatingSource();
    // Lua thread only, as every widget creation.
    static inline int s_inPlaceOfScriptCreate = 0;

    // What a layout pass and the drawing walk read of every widget, first
    // and together, 64 bytes a group: a pass over many widgets costs the
    // cache lines it touches of each. The first group holds what a plain
    // widget's anchoring and setRect need beside the node, layout and parent
    // pointers of the second; the CSS sizes and padding come third, the
    // borders and flex values fourth, with the children after them.
    // NOTE: not aligned to a cache line: an over-aligned widget is allocated
    // apart by the aligned allocator, and passes ran slower for it.
    Rect m_rect;
    Size m_minSize{-1, -1};
    Size m_maxSize{-1, -1};
    EdgeValues<int32_t> m_margin;
    uint64_t m_flags = FlagEnabled | FlagVisible | FlagFocusable | FlagFirstOnStyle;
    // NOTE: 32 bits, not 16: a widget may hold more than 32767 children.
    int32_t m_childIndex = -1;
    DisplayType m_display = DisplayInline;
    uint8_t m_positionType = 0;
    uint8_t m_cssFloat = 0;
    bool m_htmlFlow = true;

    HtmlNodePtr m_htmlNode;
    UILayoutPtr m_layout;
    UIWidgetPtr m_parent;
    Point m_virtualOffset;

    CssLength m_cssWidth;
    CssLength m_cssHeight;
    EdgeValues<int32_t> m_padding;

    EdgeValues<int32_t> m_borderWidth;
    EdgeValues<bool> m_marginAuto;
    FlexValues m_flex;
    UIWidgetList m_children;

    // What the drawing walk reads of every widget each frame, beside the
    // first group and the children, in the order it reads them: whether the
    // widget is seen and turned, whether each part draws at all and in what
    // order, then the text as drawn. The walk over many widgets costs the
    // cache lines it touches of each, and a steady text widget touches four
    // of this group.
    float m_opacity = 1.0f;
    float m_rotation = 0.0f;
    PainterShaderProgramPtr m_shader;
    Color m_backgroundColor = Color::transparent;
    TexturePtr m_imageTexture;
    TexturePtr m_icon;
    // Made when the image or the icon is first set.
    std::unique_ptr<WidgetImage> m_imagePart;
    Color m_color = Color::white;
    PartDrawOrders m_drawOrders;
    uint8_t m_overflow = 1;
    DrawnText m_drawnText;

    std::string m_id;
    ZBMLNodePtr m_style;
    ZBMLNodePtr m_stateStyle;
    std::string m_source;
    UIWidgetList m_lockedChildren;
    FocusState m_focus;
    boost::unordered_flat_map<std::string, UIWidgetPtr> m_childrenById;
    // Made on the first flex pass.
    std::unique_ptr<UIFlexLayout> m_flexLayout;
    DestroyCallbacks m_onDestroyCallbacks;
    uint32_t m_states = 0;
    Rect m_backgroundRect;
    EdgeValues<Color> m_borderColor{Color::black, Color::black, Color::black, Color::black};

    // Made when the text or the font is first set.
    std::unique_ptr<WidgetText> m_textPart;
    // Made when a CSS value is first set, or the widget's node first takes
    // part in its document.
    std::unique_ptr<WidgetCssBox> m_cssBox;
    // Made when the widget is first pressed or given a sound or a key
    // repeat delay.
    std::unique_ptr<WidgetInput> m_inputPart;
};
