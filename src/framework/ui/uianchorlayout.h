#pragma once

// Places each child by anchors: an edge of the child tied to an edge of a
// sibling or of the parent, plus the child's margin. The first anchor of an
// axis moves the child, a second one on that axis stretches it.

#include "uilayout.h"

#include <framework/core/const.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class UIAnchor : public std::enable_shared_from_this<UIAnchor>
{
public:
    UIAnchor(Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge)
        : m_anchoredEdge(anchoredEdge), m_hookedEdge(hookedEdge), m_hookedWidgetId(hookedWidgetId)
    {}
    virtual ~UIAnchor() = default;

    // The widget the anchor is tied to: the parent, the next or previous
    // sibling, or the sibling of that id; null when there is none.
    virtual UIWidgetPtr getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget) const;
    // The coordinate of the hooked edge.
    virtual int getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget) const;

    Fw::AnchorEdge getAnchoredEdge() const { return m_anchoredEdge; }
    Fw::AnchorEdge getHookedEdge() const { return m_hookedEdge; }
    const std::string& getHookedWidgetId() const { return m_hookedWidgetId; }
    void setHook(std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge)
    {
        m_hookedWidgetId = hookedWidgetId;
        m_hookedEdge = hookedEdge;
    }

private:
    Fw::AnchorEdge m_anchoredEdge;
    Fw::AnchorEdge m_hookedEdge;
    std::string m_hookedWidgetId;
};

// The anchors of one widget, in the order they were added.
class UIAnchorGroup
{
public:
    void addAnchor(UIAnchorPtr anchor) { m_anchors.push_back(std::move(anchor)); }
    const std::vector<UIAnchorPtr>& getAnchors() const { return m_anchors; }
    UIAnchorPtr findAnchor(Fw::AnchorEdge anchoredEdge) const;
    void clearAnchors() { m_anchors.clear(); }

    // Marks of one layout pass: solved, or being solved.
    bool isUpdated() const { return m_updated; }
    void setUpdated(bool updated) { m_updated = updated; }
    bool isSolving() const { return m_solving; }
    void setSolving(bool solving) { m_solving = solving; }

private:
    std::vector<UIAnchorPtr> m_anchors;
    bool m_updated = true;
    bool m_solving = false;
};

class UIAnchorLayout : public UILayout
{
public:
    using UILayout::UILayout;

    static UIAnchorLayoutPtr create(const UIWidgetPtr& parentWidget);

    void addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge);
    void removeAnchors(const UIWidgetPtr& anchoredWidget);
    bool hasAnchors(const UIWidgetPtr& anchoredWidget) const;
    void resetAnchors(const UIWidgetPtr& anchoredWidget);
    void centerIn(const UIWidgetPtr& anchoredWidget, std::string_view hookedWidgetId);
    void fill(const UIWidgetPtr& anchoredWidget, std::string_view hookedWidgetId);
    // The anchored edges of the widget's anchors, in their order.
    std::vector<Fw::AnchorEdge> getAnchors(const UIWidgetPtr& anchoredWidget) const;
    // The edge the widget's anchor on that edge is hooked to; none without one.
    Fw::AnchorEdge getAnchorType(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge) const;
    UIAnchorGroupPtr getAnchorGroup(const UIWidgetPtr& anchoredWidget) const;

    void removeWidget(const UIWidgetPtr& widget) override;
    bool isUIAnchorLayout() const override { return true; }

protected:
    bool internalUpdate() override;
    // Places the widget by its anchors, first placing the anchored widgets
    // it depends on; true when any rectangle changed. The solve keeps its
    // own stack, so a chain of any length never deepens the native one.
    virtual bool updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& group);

private:
    struct SolveFrame;

    void beginSolve(std::vector<SolveFrame>& stack, const UIWidgetPtr& widget, const UIAnchorGroupPtr& group) const;
    void applyAnchor(SolveFrame& frame, const UIAnchor& anchor, const UIWidgetPtr& hooked, const UIWidgetPtr& referenceParent) const;

    std::unordered_map<UIWidgetPtr, UIAnchorGroupPtr> m_anchorGroups;
};
