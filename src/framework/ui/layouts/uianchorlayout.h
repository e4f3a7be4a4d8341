#pragma once

// Places each child by anchors: an edge of the child tied to an edge of a
// sibling or of the parent, plus the child's margin. The first anchor of an
// axis moves the child, a second one on that axis stretches it.

#include "uilayout.h"

#include <framework/core/const.h>
#include <framework/core/rect.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIAnchor : public std::enable_shared_from_this<UIAnchor>
{
public:
    UIAnchor(Fw::AnchorEdge anchoredEdge, std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge) : m_anchoredEdge(anchoredEdge)
    {
        setHook(hookedWidgetId, hookedEdge);
    }
    virtual ~UIAnchor() = default;

    // The widget the anchor is tied to: the parent, the next or previous
    // sibling, or the sibling of that id; null when there is none. The
    // parent owns what this returns.
    virtual UIWidget* getHookedWidget(const UIWidget& widget, UIWidget* parentWidget) const;
    // The coordinate of the hooked edge.
    virtual int getHookedPoint(const UIWidget& hookedWidget, const UIWidget& parentWidget) const;
    // The coordinate of that edge of the hooked widget (of the parent's
    // padding rectangle when the hooked widget is the parent).
    static int hookedPoint(Fw::AnchorEdge hookedEdge, const UIWidget& hookedWidget, const UIWidget& parentWidget);
    // The coordinate of that edge of the rectangle, less the offset.
    static int pointOfRect(Fw::AnchorEdge hookedEdge, const Rect& rect, const Point& offset)
    {
        switch (hookedEdge) {
        case Fw::AnchorTop:
            return rect.top() - offset.y;
        case Fw::AnchorBottom:
            return rect.bottom() - offset.y;
        case Fw::AnchorLeft:
            return rect.left() - offset.x;
        case Fw::AnchorRight:
            return rect.right() - offset.x;
        case Fw::AnchorVerticalCenter:
            return rect.top() + (rect.bottom() - rect.top()) / 2 - offset.y;
        case Fw::AnchorHorizontalCenter:
            return rect.left() + (rect.right() - rect.left()) / 2 - offset.x;
        case Fw::AnchorNone:
            break;
        }
        return 0;
    }

    Fw::AnchorEdge getAnchoredEdge() const { return m_anchoredEdge; }
    Fw::AnchorEdge getHookedEdge() const { return m_hookedEdge; }
    const std::string& getHookedWidgetId() const { return m_hookedWidgetId; }
    void setHook(std::string_view hookedWidgetId, Fw::AnchorEdge hookedEdge);

private:
    friend class UIAnchorLayout;

    // The hooked id's kind, read once rather than compared on every pass.
    enum class Hook : uint8_t { Parent, Next, Prev, Sibling };

    Fw::AnchorEdge m_anchoredEdge;
    Fw::AnchorEdge m_hookedEdge = Fw::AnchorNone;
    Hook m_hook = Hook::Sibling;
    std::string m_hookedWidgetId;
};

// The anchors of one widget, in the order they were added.
class UIAnchorGroup
{
public:
    void addAnchor(UIAnchorPtr anchor);
    const std::vector<UIAnchorPtr>& getAnchors() const { return m_anchors; }
    UIAnchorPtr findAnchor(Fw::AnchorEdge anchoredEdge) const;
    void clearAnchors();

    // Counts every change of an anchor or of a group's anchors, anywhere:
    // a layout whose plan predates the count rebuilds it.
    static uint64_t changeCount();
    static void noteChange();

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
    // A widget's group, held with a strong reference to the widget; keyed by
    // the widget's address.
    struct AnchoredWidget
    {
        UIWidgetPtr widget;
        UIAnchorGroupPtr group;
    };

    static constexpr uint32_t kNoEntry = UINT32_MAX;
    // The anchors of every group in one flat list, with what a pass needs of
    // them copied beside, so that a pass reads contiguous memory and looks
    // nothing up by id or address in the common case.
    struct PlanAnchor
    {
        UIAnchorPtr anchor;
        // The widget this anchor was hooked to last, and its entry.
        const UIWidget* lastHooked = nullptr;
        uint32_t lastHookedEntry = kNoEntry;
        Fw::AnchorEdge anchoredEdge = Fw::AnchorNone;
        Fw::AnchorEdge hookedEdge = Fw::AnchorNone;
        UIAnchor::Hook hook = UIAnchor::Hook::Sibling;
        // An anchor of the base class: its hook and point are worked out
        // here, without its virtual calls.
        bool plain = false;
    };
    // One anchored widget, in the order of the groups' map.
    struct PlanEntry
    {
        UIWidgetPtr widget;
        UIAnchorGroup* group = nullptr;
        uint32_t firstAnchor = 0;
        uint32_t anchorCount = 0;
        // The marks of a pass.
        uint32_t solvedPass = 0;
        bool solving = false;
    };

    // What the flow rules take from an HTML widget's line for its margin terms.
    struct FlowValues
    {
        bool inlineLevel = false;
        int lineTopOffset = 0;
        int runWidth = 0;
        int verticalLineOffset = 0;
    };
    // One widget being placed.
    struct SolveFrame
    {
        uint32_t entry = 0;
        uint32_t next = 0;
        Rect rect;
        bool verticalPlaced = false;
        bool horizontalPlaced = false;
        FlowValues flow;
    };
    // The parent's hooked points, read once a pass: placing children never
    // moves the parent.
    struct ParentPoints
    {
        UIWidget* widget = nullptr;
        Rect padding;
        Point offset;
    };
    enum class DirectSolve : uint8_t { NotHandled, Unchanged, Changed };

    void ensurePlan();
    uint32_t findPlanEntry(const UIWidget* widget) const;
    // The entry of the hooked widget, remembered by the anchor: checked by a
    // compare, looked up only when the hook moved.
    uint32_t hookedEntryOf(PlanAnchor& anchor, const UIWidget* hooked) const;
    UIWidget* hookedWidgetOf(const PlanAnchor& anchor, const UIWidget& widget, UIWidget* referenceParent) const;
    UIAnchorGroup* findGroup(const UIWidget* widget) const;
    ParentPoints parentPoints() const;
    bool solveEntry(uint32_t entry, const ParentPoints& parent);
    // The common case without the stack: a widget outside HTML documents
    // whose anchors are of the base class and hook the parent or widgets
    // placed already. Nothing is written unless it is handled.
    DirectSolve solveDirect(uint32_t entry, const ParentPoints& parent);
    void beginSolve(std::vector<SolveFrame>& stack, uint32_t entry);
    // Moves or stretches the frame's rectangle to the hooked point.
    void applyAnchor(SolveFrame& frame, const PlanAnchor& anchor, const UIWidget& hooked, const UIWidget& referenceParent, int point) const;
    bool solve(uint32_t start, const ParentPoints& parent);

    boost::unordered_flat_map<const UIWidget*, AnchoredWidget> m_anchorGroups;
    std::vector<PlanEntry> m_plan;
    std::vector<PlanAnchor> m_planAnchors;
    boost::unordered_flat_map<const UIWidget*, uint32_t> m_planIndex;
    uint64_t m_planChangeCount = 0;
    bool m_planBuilt = false;
    // Kept between passes, so that a pass allocates nothing.
    std::vector<SolveFrame> m_solveStack;
    uint32_t m_pass = 0;
};
