#pragma once

// An HTML layout that does nothing but record which of its steps the widgets
// asked for, in order, as "step:widget id"; installed for its scope, in place
// of the one installed before. A test
// may hook the refresh steps to act from inside them.

#include <framework/ui/html/htmllayout.h>
#include <framework/ui/widget/uiwidget.h>

#include <functional>
#include <string>
#include <vector>

class RecordingHtmlLayout : public HtmlLayout
{
public:
    RecordingHtmlLayout() : m_previous(htmlLayout()) { setHtmlLayout(this); }
    ~RecordingHtmlLayout() override { setHtmlLayout(m_previous); }
    RecordingHtmlLayout(const RecordingHtmlLayout&) = delete;
    RecordingHtmlLayout& operator=(const RecordingHtmlLayout&) = delete;

    void measureFitContent(UIWidget& widget, Axis axis) override { record(axis == Axis::Width ? "measureWidth" : "measureHeight", widget); }
    void updateWhiteSpace(UIWidget& widget) override { record("whiteSpace", widget); }
    Size naturalTextSize(const UIWidget& widget) override
    {
        record("naturalTextSize", widget);
        return {};
    }
    void measureChildren(UIWidget& widget) override { record("measureChildren", widget); }
    void layoutAbsoluteChildren(UIWidget& widget) override { record("absoluteChildren", widget); }
    void refreshInheritedText(UIWidget& widget) override { record("inheritedText", widget); }
    void updateBoxLayout(UIWidget& widget) override
    {
        record("boxLayout", widget);
        if (onBoxLayout)
            onBoxLayout(widget);
    }
    void updateFlowPlacement(UIWidget& widget) override { record("placement", widget); }
    UIWidgetPtr createWidgetFromHtml(std::string_view html, const UIWidgetPtr& parent, int documentId, bool untrusted) override
    {
        calls.push_back("create:" + std::string(html) + ":" + parent->getId() + ":" + std::to_string(documentId) + ":" +
            std::to_string(parent->getPendingInsertIndex()) + (untrusted ? ":untrusted" : ""));
        return created;
    }
    std::optional<std::string> documentModuleName(int documentId) override
    {
        (void)documentId;
        return std::nullopt;
    }

    std::vector<std::string> calls;
    std::function<void(UIWidget&)> onBoxLayout;
    UIWidgetPtr created;

private:
    HtmlLayout* m_previous;

    void record(const char* step, const UIWidget& widget) { calls.push_back(std::string(step) + ":" + widget.getId()); }
};
