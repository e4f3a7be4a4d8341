// The fused pass of the CSS flexible box layout.

#include "fusedflexpass.h"

#include "uiflexlayout.h"

#include <bit>
#include <utility>

namespace {

// Moves items between the pass and the container's kept ones: the pass
// borrows the kept items to work in, or hands its own over to be kept; the
// two lists change places back when the pass ends, however it ends. A
// container that keeps nothing leaves the pass its own list.
class ItemsHandover
{
public:
    explicit ItemsHandover(std::vector<FlexItem>& items) : m_items(items) {}
    ~ItemsHandover()
    {
        if (m_kept)
            m_items.swap(*m_kept);
    }
    ItemsHandover(const ItemsHandover&) = delete;
    ItemsHandover& operator=(const ItemsHandover&) = delete;

    void borrow(std::vector<FlexItem>& kept)
    {
        m_items.swap(kept);
        m_kept = &kept;
    }
    void giveBack()
    {
        m_items.swap(*m_kept);
        m_kept = nullptr;
    }
    void handOverAtEnd(std::vector<FlexItem>& kept) { m_kept = &kept; }

private:
    std::vector<FlexItem>& m_items;
    std::vector<FlexItem>* m_kept = nullptr;
};

bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

} // namespace

bool FusedFlexPass::run()
{
    // NOTE: a step of the HTML layout may change any widget of a document in
    // the middle of a pass, which one read of each child cannot allow for.
    if (htmlLayout() != nullptr && m_container.isOnHtml())
        return false;
    ItemsHandover handover(m_items);
    if (FlexItemMemo* const memo = keptItemsToTake()) {
        handover.borrow(memo->items);
        m_keptItemsTaken = restoreKeptItems();
        if (!m_keptItemsTaken)
            handover.giveBack();
    }
    if (!m_keptItemsTaken) {
        m_layout.setItemsKept(false);
        if (!collectCommonItems()) {
            m_items.clear();
            m_lines.clear();
            return false;
        }
        if (m_itemsKeepable) {
            FlexItemMemo& memo = m_layout.keptItems();
            keepItems(memo);
            handover.handOverAtEnd(memo.items);
        }
    }
    if (m_items.empty())
        return true;
    m_contentMain = m_mainFromContent ? m_largestLineMain : m_innerMain;
    if (m_stretchChangesWidgets) {
        updateStretchedHeights();
    } else {
        if (m_anyStretched)
            runQueue(m_depth);
        sizeCrossFromContent();
    }
    placeAndApplyRects();
    resizeContainer();
    relayoutItems(m_scratch.touched);
    return true;
}

// Reads each child once. False at the first child that only the general pass
// serves; nothing outside the pass has changed by then.
bool FusedFlexPass::collectCommonItems()
{
    m_items.clear();
    const UIWidgetList& children = m_container.getChildren();
    m_items.reserve(children.size());
    FlexLine line;
    double sum = 0;
    for (size_t slot = 0; slot < children.size(); ++slot) {
        UIWidget& child = *children[slot];
        if (child.getDisplay() == DisplayNone || child.getPositionType() == 1)
            continue;
        const size_t i = m_items.size();
        if (child.isOnHtml() && htmlLayout() != nullptr)
            return false;
        FlexItem& item = m_items.emplace_back(&child);
        readFlexValues(child, static_cast<int>(i), item);
        if (needsGeneralPass(child, item))
            return false;
        readSizes(child, child.getFlexBasis(), item);
        const Rect& rect = child.getRect();
        item.currentWidth = rect.width();
        item.currentHeight = rect.height();
        item.hasChildren = child.hasChildren();
        item.slot = static_cast<int>(slot);
        noteKeepable(child);
        noteRun(i);
        addToLine(line, sum, i);
    }
    if (!m_items.empty())
        closeLine(line);
    return true;
}

// A read depends on the rect unless both sizes are given.
void FusedFlexPass::noteKeepable(const UIWidget& child)
{
    const auto given = [](const CssLength& length) { return length.unit == CssLength::Pixels || length.unit == CssLength::Percent; };
    const CssLength& width = child.getCssWidth();
    const CssLength& height = child.getCssHeight();
    m_itemsKeepable = m_itemsKeepable && given(width) && given(height);
    m_anyPercent = m_anyPercent || width.unit == CssLength::Percent || height.unit == CssLength::Percent ||
        child.getFlexBasis().unit == FlexBasis::Percent;
}

void FusedFlexPass::keepItems(FlexItemMemo& memo) const
{
    // NOTE: from here on, a change to a child marks the reads stale.
    m_layout.setItemsKept(true);
    memo.childCount = m_container.getChildren().size();
    memo.direction = m_snap.direction;
    memo.percent = m_anyPercent;
    memo.innerMain = m_innerMain;
    memo.innerCross = m_innerCross;
}

// The container's fields that the reads of kept items depend on: the axes,
// and the inner sizes when a size is a percent of them. (Whether a column
// item needs the general pass depends on more, but only for an item whose
// width comes from content, which is never kept.)
bool FusedFlexPass::keyMatches(const FlexItemMemo& memo) const
{
    if (memo.direction != m_snap.direction)
        return false;
    return !memo.percent || (sameBits(memo.innerMain, m_innerMain) && sameBits(memo.innerCross, m_innerCross));
}

// The container's kept items, when no child said it changed since they were
// read and the container's key still holds.
FlexItemMemo* FusedFlexPass::keptItemsToTake() const
{
    if (!m_layout.holdsKeptItems())
        return nullptr;
    FlexItemMemo& memo = m_layout.keptItems();
    if (memo.childCount != m_container.getChildren().size() || !keyMatches(memo))
        return nullptr;
    return &memo;
}

// Takes the kept items as the pass's items when each is still the child at
// its place, and puts them in lines as the reads would: their reads are
// reset to the state just after reading, and the rect and the node's CSS
// sizes are read again. False, with nothing but the pass's own state
// changed, when the children must be read.
bool FusedFlexPass::restoreKeptItems()
{
    const UIWidgetList& children = m_container.getChildren();
    const std::string_view crossProperty = m_row ? std::string_view("height") : std::string_view("width");
    FlexLine line;
    double sum = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        FlexItem& item = m_items[i];
        const auto slot = static_cast<size_t>(item.slot);
        if (slot >= children.size() || children[slot].get() != item.widget) {
            forgetLines();
            return false;
        }
        const UIWidget& child = *item.widget;
        const Rect& rect = child.getRect();
        item.currentWidth = rect.width();
        item.currentHeight = rect.height();
        // NOTE: the cross size is given, so only the node decides.
        item.crossStretchable = stretchableByNode(child, crossProperty);
        item.mainSize = clampSize(item.baseSize, item.minMain, item.maxMain);
        item.frozen = false;
        item.crossSize = clampSize(item.cssCross, item.minCross, item.maxCross);
        addToLine(line, sum, i);
    }
    if (!m_items.empty())
        closeLine(line);
    return true;
}

// What closing lines changed of the pass.
void FusedFlexPass::forgetLines()
{
    m_lines.clear();
    m_largestLineMain = 0;
    m_anyStretched = false;
    m_stretchChangesWidgets = false;
}

// Starts a run at the item unless it has the same inputs to the main axis
// as the one before it (its borders among them, for its size in pixels).
void FusedFlexPass::noteRun(size_t i)
{
    FlexItem& item = m_items[i];
    item.runStart = static_cast<uint32_t>(i);
    if (i == 0)
        return;
    const FlexItem& before = m_items[i - 1];
    const bool same = sameBits(before.baseSize, item.baseSize) && sameBits(before.minMain, item.minMain) &&
        sameBits(before.maxMain, item.maxMain) && sameBits(before.mainMarginStart, item.mainMarginStart) &&
        sameBits(before.mainMarginEnd, item.mainMarginEnd) && sameBits(before.grow, item.grow) && sameBits(before.shrink, item.shrink) &&
        sameBits(before.contentMain, item.contentMain) && before.horizontalBorders == item.horizontalBorders &&
        before.verticalBorders == item.verticalBorders;
    if (same)
        item.runStart = before.runStart;
}

// Closes the last line when the item opens a new one, and adds the item to
// the last line.
inline void FusedFlexPass::addToLine(FlexLine& line, double& sum, size_t i)
{
    if (opensLine(line, sum, m_items[i].outerMain())) {
        closeLine(line);
        line = FlexLine{i, i};
    }
    line.end = i + 1;
}

// An order makes the items need sorting; an auto margin on the main axis
// takes the free space of its line; and a column child whose width comes
// from content and stretches is given the container's width before it is
// read, a change to a widget in the middle of the reads.
bool FusedFlexPass::needsGeneralPass(const UIWidget& child, const FlexItem& item) const
{
    if (item.order != 0)
        return true;
    const EdgeValues<bool>& marginAuto = child.getMarginAuto();
    if (m_row ? marginAuto.left || marginAuto.right : marginAuto.top || marginAuto.bottom)
        return true;
    return !m_row && isContentSized(child.getCssWidth()) && m_snap.wrap == 0 && m_innerCross > 0 && effectiveAlign(item) == 1;
}

void FusedFlexPass::closeLine(FlexLine line)
{
    line.alikeBefore = !m_lines.empty() && resolvesAlike(m_lines.back(), line);
    if (line.alikeBefore) {
        copyMainAxis(m_lines.back(), line);
    } else {
        resolveMainSizes(line);
        m_largestLineMain = std::max(m_largestLineMain, placeOnMainAxis(line));
    }
    line.crossSize = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
        FlexItem& item = m_items[i];
        if (m_row && item.crossStretchable)
            prepareStretchedHeight(item);
        line.crossSize = std::max(line.crossSize, item.outerCross());
    }
    m_lines.push_back(line);
}

// Whether the line resolves on the main axis as the done line before it did:
// it holds as many items, and both lines lie in one run of items with the
// same inputs to the main axis (the steps read nothing else of a line).
bool FusedFlexPass::resolvesAlike(const FlexLine& done, const FlexLine& line) const
{
    return done.count() == line.count() && m_items[line.end - 1].runStart <= done.begin;
}

// Gives the line what resolving it would give: the done line's sizes and
// places on the main axis. The largest line stays, as it would.
void FusedFlexPass::copyMainAxis(const FlexLine& done, FlexLine& line)
{
    line.mainSize = done.mainSize;
    for (size_t k = 0; k < line.count(); ++k) {
        const FlexItem& from = m_items[done.begin + k];
        FlexItem& to = m_items[line.begin + k];
        to.mainSize = from.mainSize;
        to.frozen = from.frozen;
        to.mainPos = from.mainPos;
    }
}

// What bringing the height of a stretched item of a row up to date gives
// when it changes no widget: the item keeps its width and its height, and
// its cross size comes from the height read with it. When it would change
// one (a new width, children to mark, a height to measure), the general
// step runs instead, once all lines are in.
void FusedFlexPass::prepareStretchedHeight(FlexItem& item)
{
    m_anyStretched = true;
    if (stretchedWidth(item) != item.currentWidth || item.hasChildren || item.currentHeight <= 0)
        m_stretchChangesWidgets = true;
    item.crossSize = clampSize(item.currentHeight + item.verticalBorders, item.minCross, item.maxCross);
}

// Aligns each item on the cross axis and applies its rect, in the item order
// the general pass applies them in; keeps the items with children whose
// rects changed. A line alike to the one before it takes its pixels on the
// main axis from there.
void FusedFlexPass::placeAndApplyRects()
{
    computeLineOffsets();
    const Rect& container = m_container.getRect();
    const int64_t originX = static_cast<int64_t>(container.x1) + m_snap.padding.left;
    const int64_t originY = static_cast<int64_t>(container.y1) + m_snap.padding.top;
    std::vector<size_t>& changed = m_scratch.touched;
    changed.clear();
    for (size_t l = 0; l < m_lines.size(); ++l) {
        const FlexLine& line = m_lines[l];
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            alignItem(item, line);
            if (line.alikeBefore) {
                // NOTE: the same place and size as the line before gives the
                // same pixels.
                const FlexItem& above = m_items[m_lines[l - 1].begin + (i - line.begin)];
                item.mainPixels = above.mainPixels;
                item.mainExtentPixels = above.mainExtentPixels;
                applyCrossRect(item, originX, originY);
            } else {
                applyMainRect(item, originX, originY);
            }
            if (item.rectChanged && item.hasChildren)
                changed.push_back(i);
        }
    }
}
