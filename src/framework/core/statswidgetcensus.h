#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A snapshot of the live widgets for the statistics report: the tree that
// hangs from the interface's root, and every live widget counted by the
// source that defined it, once among all and once among those the tree does
// not reach (widgets kept alive by something other than the interface).
struct WidgetCensusNode
{
    std::string id;
    // All descendants: the children plus their counts.
    uint32_t count = 0;
    std::vector<WidgetCensusNode> children;
};

struct WidgetSourceTally
{
    uint32_t widgets = 0;
    int64_t useCount = 0;
};

struct WidgetCensus
{
    std::vector<WidgetCensusNode> roots; // none or one
    std::map<std::string, WidgetSourceTally> allSources;
    std::map<std::string, WidgetSourceTally> unreachedSources;
    uint32_t unreached = 0;
};

namespace detail {

template<typename Widget>
WidgetCensusNode mirrorWidgetTree(Widget& widget)
{
    widget.setStatsMark(1);
    WidgetCensusNode node{widget.getId(), 0, {}};
    for (const auto& child : widget.getChildren()) {
        node.children.push_back(mirrorWidgetTree(*child));
        node.count += 1 + node.children.back().count;
    }
    return node;
}

}

// Takes the census of a widget type that offers getId(), getChildren() (in
// their order), getSource(), getUseCount() and a one-byte setStatsMark() /
// getStatsMark() that only the census writes. Runs on the thread that makes
// and destroys the widgets.
template<typename Widget>
WidgetCensus takeWidgetCensus(const std::set<Widget*>& widgets, Widget* root)
{
    WidgetCensus census;
    for (Widget* widget : widgets)
        widget->setStatsMark(0);
    if (root)
        census.roots.push_back(detail::mirrorWidgetTree(*root));
    for (Widget* widget : widgets) {
        const std::string& source = widget->getSource();
        const int64_t useCount = widget->getUseCount();
        WidgetSourceTally& all = census.allSources[source];
        ++all.widgets;
        all.useCount += useCount;
        if (widget->getStatsMark() == 0) {
            WidgetSourceTally& unreached = census.unreachedSources[source];
            ++unreached.widgets;
            unreached.useCount += useCount;
            ++census.unreached;
        }
    }
    return census;
}
