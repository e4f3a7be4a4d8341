#pragma once

// g_html: the HTML documents that scripts load from their module folders,
// each turned into a tree of widgets under a parent widget, and the widget
// subtrees made from HTML fragments that scripts insert into a loaded
// document. Which widget each node becomes is HtmlWidgetTranslator's work,
// which styles apply HtmlStyleCascade's; this class keeps the documents and
// their ids, the global style sheets, and the order of the steps.
//
// Every file a document names lies in its module's folder,
// "/modules/<module>/": a name that leads out of it is refused.
//
// NOTE: scripts called while a document is processed may load or destroy
// documents, this one included: a record is held for the whole of the call
// that processes it, and the widgets a hook destroyed are skipped.
//
// Logic thread only, as the widgets and the scripts.

#include "htmldocument.h"

#include <framework/html/css/cssparser.h>
#include <framework/ui/declarations.h>
#include <framework/ui/html/htmldocuments.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace html {

class HtmlManager final : public HtmlDocuments
{
public:
    // The id of the stored document; 0 when the file holds nothing. A null
    // parent means the interface's root. A file that cannot be read, or an
    // error while the widgets are made, throws; a document that failed
    // leaves nothing: its widgets are destroyed and its record dropped.
    uint32_t load(const std::string& moduleName, const std::string& fileName, const UIWidgetPtr& parent);
    // Destroys the document's widgets and radio groups and drops it; an id
    // without a document does nothing.
    void destroy(uint32_t id);
    // A sheet of the virtual file system that styles every document
    // processed from now on, before its own sheets.
    void addGlobalStyle(const std::string& path);
    // The widget of the first element of the document's "html" element.
    UIWidgetPtr getRootWidget(uint32_t id) const;
    // Makes the widgets of the fragment under the parent, a widget of the
    // document, at the parent's pending insert index when one is set; the
    // widget of its last top-level element, or null (also for an id without
    // a document, or a parent outside a document). The parent's insert index
    // is -1 again afterwards. Scripts in a fragment never run; untrusted text
    // runs no script code at all and names no style of its own.
    UIWidgetPtr createWidgetFromHTML(std::string_view html, const UIWidgetPtr& parent, uint32_t id, bool untrusted = false);

    const HtmlDocument* getDocument(uint32_t id) const;
    // Builds the widgets of a document, or of the working copy's fragment.
    UIWidgetPtr processDocument(
        HtmlDocument& document, const UIWidgetPtr& parent, const std::string& moduleName, uint32_t id, bool untrusted = false);

    // Drops every document; their widgets go with the interface.
    void terminate() override;

    // The path of a file the document names, in the virtual file system:
    // "/modules/<module>/" and the name, normalised. Throws when the module
    // name is no folder name or the name leads out of the module's folder.
    static std::string modulePath(std::string_view moduleName, std::string_view fileName);

private:
    std::unordered_map<uint32_t, std::shared_ptr<HtmlDocument>> m_documents;
    uint32_t m_lastDocumentId = 0;
    std::vector<css::StyleSheet> m_globalStyleSheets;
};

}

extern html::HtmlManager g_html;
