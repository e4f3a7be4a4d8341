#pragma once

// What the application uses of the HTML and CSS layer (its HtmlManager,
// g_html): the release of every document at shutdown. The layer installs its
// own (GraphicalApplication::setHtmlDocuments); until it exists there are no
// documents to release.
class HtmlDocuments
{
public:
    virtual ~HtmlDocuments() = default;

    // Destroys every document record (widgets, nodes, texts, lists) and
    // empties the document map.
    virtual void terminate() {}
};
