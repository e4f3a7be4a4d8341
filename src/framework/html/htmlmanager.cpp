/*
 * Keeps HTML documents by id and turns their node trees into widgets. A whole file (load) and a
 * piece of markup added later (createWidgetFromHTML) both end in processDocument, which makes the
 * widgets, then applies the style sheets to the tree, then sets up each new widget and calls its
 * script hook. A fragment runs on a working copy that shares the stored document's tree and radio
 * groups, so its nodes join the document while its own style sheets stay with the copy. Scripts
 * and hooks may destroy widgets or the document midway, hence the held shared pointers and
 * repeated isDestroyed() checks. File names from callers and from "link" elements both pass
 * through modulePath.
 */
#include "htmlmanager.h"

#include "htmlwidgettranslator.h"

#include <framework/html/parsing/htmlparser.h>
#include <framework/html/style/htmlstylecascade.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/exception.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luaobject.h>
#include <framework/resources/resourcemanager.h>

#include <fmt/format.h>

#include <utility>

namespace html {
namespace {

constexpr std::string_view kFragmentWhiteSpace = " \t\n\v\f\r";

// The result is a view into the argument, so it lives no longer than that text. Once a first
// character is found the search from the back must succeed too: "  <b> " gives first 2 and last 4,
// hence length 3.
std::string_view trimmedFragment(std::string_view text)
{
    const size_t first = text.find_first_not_of(kFragmentWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kFragmentWhiteSpace) - first + 1);
}

// The parent's insert index is -1 again however the call ends.
class PendingInsertReset
{
public:
    // A null widget is accepted, so the guard can be set up before the parent is checked.
    explicit PendingInsertReset(const UIWidgetPtr& widget) : m_widget(widget) {}
    ~PendingInsertReset()
    {
        if (m_widget)
            m_widget->setPendingInsertIndex(-1);
    }
    PendingInsertReset(const PendingInsertReset&) = delete;
    PendingInsertReset& operator=(const PendingInsertReset&) = delete;

private:
    // A reference to the caller's pointer, not a share of its own: that pointer must outlive the
    // guard.
    const UIWidgetPtr& m_widget;
};

}

// Returns 0, with no id used up, when the file parses to no nodes. A null parent means the root
// widget.
uint32_t HtmlManager::load(const std::string& moduleName, const std::string& fileName, const UIWidgetPtr& parent)
{
    HtmlTreeNodePtr root = parseHtml(g_resources.readFileContents(modulePath(moduleName, fileName)));
    if (root->getChildren().empty())
        return 0;
    const uint32_t id = ++m_lastDocumentId;
    const auto document = std::make_shared<HtmlDocument>();
    document->root = std::move(root);
    document->moduleName = moduleName;
    // Registered before processing, so that scripts and hooks run by it can already find the
    // document under its id.
    m_documents.emplace(id, document);
    try {
        processDocument(*document, parent ? parent : g_ui.getRootWidget(), moduleName, id);
    } catch (...) {
        // Takes back the record and the widgets made before the failure, then lets the caller see
        // the exception.
        destroy(id);
        throw;
    }
    return id;
}

// An unknown id is ignored, so a second call for the same document does nothing.
void HtmlManager::destroy(uint32_t id)
{
    const auto found = m_documents.find(id);
    if (found == m_documents.end())
        return;
    // The record is dropped first: a widget's destruction may call scripts
    // that ask for the document.
    const std::shared_ptr<HtmlDocument> document = std::move(found->second);
    m_documents.erase(found);
    if (const HtmlTreeNodePtr html = std::static_pointer_cast<HtmlTreeNode>(document->root->querySelector("html"))) {
        // Collected before any is destroyed, so that the loop over the node's children is finished
        // when destruction starts to run other code.
        UIWidgetList widgets;
        for (const HtmlTreeNodePtr& child : html->getChildren()) {
            if (UIWidgetPtr widget = child->getWidget())
                widgets.push_back(std::move(widget));
        }
        for (const UIWidgetPtr& widget : widgets) {
            // Destroying an earlier widget of the list may have destroyed this one as well.
            if (!widget->isDestroyed())
                widget->destroy();
        }
    }
    for (const auto& [name, group] : *document->radioGroups) {
        if (group && !group->isDestroyed())
            group->destroy();
    }
    // Working copies share this map, so one still being processed sees it emptied too.
    document->radioGroups->clear();
}

// Restyles nothing by itself: the sheet takes effect when processDocument next runs.
void HtmlManager::addGlobalStyle(const std::string& path)
{
    m_globalStyleSheets.push_back(css::parse(g_resources.readFileContents(path)));
}

UIWidgetPtr HtmlManager::getRootWidget(uint32_t id) const
{
    const HtmlDocument* document = getDocument(id);
    if (!document)
        return nullptr;
    const auto html = std::static_pointer_cast<HtmlTreeNode>(document->root->querySelector("html"));
    if (!html)
        return nullptr;
    // The first element decides, even when it has no widget; text and comments before it are
    // passed over.
    for (const HtmlTreeNodePtr& child : html->getChildren()) {
        if (child->isElement())
            return child->getWidget();
    }
    return nullptr;
}

// Returns null for an unknown document, or a parent that is null or has no HTML node.
UIWidgetPtr HtmlManager::createWidgetFromHTML(std::string_view html, const UIWidgetPtr& parent, uint32_t id, bool untrusted)
{
    // Set up ahead of the checks, so that the early return resets the index as well.
    const PendingInsertReset reset(parent);
    const auto found = m_documents.find(id);
    if (found == m_documents.end() || !parent || !parent->getHtmlNode())
        return nullptr;
    // Held for the call: a hook may destroy the document.
    const std::shared_ptr<HtmlDocument> stored = found->second;

    std::string_view text = trimmedFragment(html);
    std::string wrapped;
    // Only the exact, attribute-free tag counts; other text is wrapped, because processDocument
    // makes widgets only from the children of an "html" node.
    if (!text.starts_with("<html>")) {
        // 13 is the length of "<html>" (6) plus "</html>" (7).
        wrapped.reserve(text.size() + 13);
        wrapped.append("<html>").append(text).append("</html>");
        text = wrapped;
    }
    // The style sheet list is copied, so sheets added by the fragment do not reach the stored
    // document.
    HtmlDocument copy{stored->root, parseHtml(text, untrusted ? HtmlTrust::Untrusted : HtmlTrust::Trusted), stored->moduleName,
        stored->styleSheets, stored->radioGroups};
    return processDocument(copy, parent, stored->moduleName, id, untrusted);
}

// The pointer is borrowed from the record and is good only while the document stays registered or
// is otherwise held.
const HtmlDocument* HtmlManager::getDocument(uint32_t id) const
{
    const auto found = m_documents.find(id);
    return found == m_documents.end() ? nullptr : found->second.get();
}

UIWidgetPtr HtmlManager::processDocument(
    HtmlDocument& document, const UIWidgetPtr& parent, const std::string& moduleName, uint32_t id, bool untrusted)
{
    const bool fragment = document.fragmentRoot != nullptr;
    const HtmlTreeNodePtr top = fragment ? document.fragmentRoot : document.root;
    // Read now because the index is back at -1 by the time the ancestors are resized at the end.
    const bool insertPending = parent->getPendingInsertIndex() >= 0;
    HtmlWidgetTranslator translator(*document.radioGroups, moduleName, id, untrusted);

    std::string scriptText;
    std::string scriptHtml;
    UIWidgetPtr topWidget;
    // Unlike topWidget, which each child overwrites and may leave null, this keeps the last widget
    // really made.
    UIWidgetPtr lastMade;
    // Copies: the scripts of template loops may change the tree.
    const HtmlTreeNodes topNodes = top->getChildren();
    for (const HtmlTreeNodePtr& node : topNodes) {
        const std::string& tag = node->getTag();
        if (tag == "style") {
            document.styleSheets.push_back(css::parse(node->getText()));
        } else if (tag == "link") {
            // Outside text names no file.
            if (!untrusted && node->hasAttr("href"))
                document.styleSheets.push_back(css::parse(g_resources.readFileContents(modulePath(moduleName, node->getAttr("href")))));
        } else if (tag == "script") {
            // Only a module's own files run scripts: a fragment's text may
            // come from anywhere.
            if (!fragment) {
                scriptText = node->getOwnText();
                scriptHtml = node->toHtml();
            }
        } else if (tag == "html") {
            const HtmlTreeNodes children = node->getChildren();
            // Out of the fragment's tree at once, not one by one as each
            // joins the document: each move out of a tree costs a pass over
            // its index.
            if (fragment)
                node->removeAllChildren();
            for (const HtmlTreeNodePtr& child : children) {
                if (parent->isDestroyed())
                    break;
                if (fragment)
                    HtmlStyleCascade::inheritIntoFragment(*parent, *child);
                const int insertIndex = parent->getPendingInsertIndex();
                topWidget = translator.createWidgetForNode(child, parent, fragment);
                if (!topWidget)
                    continue;
                lastMade = topWidget;
                // The next top-level element follows this one.
                if (insertIndex >= 0 && topWidget->getParent() == parent)
                    parent->setPendingInsertIndex(topWidget->getChildIndex() + 1);
            }
        }
    }
    if (fragment)
        parent->setPendingInsertIndex(-1);
    // Widgets were made even when the last element made none (a comment, a
    // template): they are set up all the same.
    if (!lastMade)
        return nullptr;

    // Runs before styling and before the onCreateByHTML calls, so what the script defines is there
    // for those hooks.
    if (!scriptText.empty())
        lastMade->callLuaField("__scriptHtml", moduleName, scriptText, scriptHtml);

    // Applied only after the widget loop, when a fragment's nodes have joined the tree and
    // selectors can match them among their new surroundings. Global sheets go first, the
    // document's own after them.
    for (const css::StyleSheet& sheet : m_globalStyleSheets)
        HtmlStyleCascade::applyStyleSheet(*document.root, sheet);
    for (const css::StyleSheet& sheet : document.styleSheets)
        HtmlStyleCascade::applyStyleSheet(*document.root, sheet);

    for (const UIWidgetPtr& widget : translator.createdWidgets()) {
        if (widget->isDestroyed())
            continue;
        // The widget holds its node until it is destroyed.
        const auto node = std::static_pointer_cast<HtmlTreeNode>(widget->getHtmlNode());
        translator.applyNodeToWidget(*widget, *node);
        // Applying the node may have destroyed the widget, so it is asked again before the refresh
        // and the hook.
        if (widget->isDestroyed())
            continue;
        widget->queueHtmlAlignRefresh();
        widget->callLuaField("onCreateByHTML", node->getTag(), node->getAttributes(), moduleName, NodeHtmlArgument{node.get()});
    }

    if (fragment && !lastMade->isDestroyed())
        lastMade->updateAutoSizeAncestors(insertPending);
    return topWidget;
}

// Drops the records only: widgets and radio groups are not destroyed one by one as in destroy(),
// and the global style sheets stay.
void HtmlManager::terminate()
{
    m_documents.clear();
}

std::string HtmlManager::modulePath(std::string_view moduleName, std::string_view fileName)
{
    // The name must be a single path segment, since it becomes part of the folder that the ".."
    // check below measures against.
    if (moduleName.empty() || moduleName == "." || moduleName == ".." || moduleName.find_first_of("/\\") != std::string_view::npos)
        throw stdext::exception(fmt::format("'{}' is not a module name", moduleName));
    const std::string folder = fmt::format("/modules/{}/", moduleName);
    std::string path = folder;
    for (size_t at = 0; at <= fileName.size();) {
        // Without a further "/" the search gives npos, which the minimum turns into the end of the
        // text; `at` then passes the size and the loop ends.
        const size_t end = std::min(fileName.find('/', at), fileName.size());
        const std::string_view segment = fileName.substr(at, end - at);
        at = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            // Back to the start of the last segment, never into the folder's own path.
            if (path.size() == folder.size())
                throw stdext::exception(fmt::format("'{}' leads out of the module folder '{}'", fileName, folder));
            // The path ends in "/" here, so the search starts one character before it to find the
            // slash ahead of the last segment.
            path.resize(path.rfind('/', path.size() - 2) + 1);
            continue;
        }
        path.append(segment).append(1, '/');
    }
    // Reached with an empty name, or one such as "." or "a/.." that resolves to the folder itself.
    if (path.size() == folder.size())
        throw stdext::exception(fmt::format("'{}' names no file of the module folder '{}'", fileName, folder));
    // Removes the "/" that was appended after the last segment.
    path.pop_back();
    return path;
}

}
