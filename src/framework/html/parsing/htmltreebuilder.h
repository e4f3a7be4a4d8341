#pragma once

// Builds the tree of one HTML document under a new root as the reader meets
// its constructs in document order: elements open and close on a stack (the
// root at its bottom, never closed), text goes into the element on top, and
// each element is indexed under the root as it is appended, so that the
// finished tree needs no second walk. The nodes come from an arena of the
// parse's own (tree/htmlnodearena.h).

#include "htmlattributes.h"
#include "htmltokenizer.h"

#include <framework/html/tree/htmlnodearena.h>
#include <framework/html/tree/htmlnodeindex.h>
#include <framework/html/tree/htmltreenode.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace html {

class HtmlTreeBuilder
{
public:
    using StartTag = HtmlStartTag;

    // At most this many elements are open below the root: a start tag met
    // at that depth is appended closed, and what follows it goes to the
    // element on top.
    static constexpr size_t kMaxOpenElements = 256;
    // The open elements one start tag closes by implication, at most.
    static constexpr int kMaxImpliedEndTags = 32;

    explicit HtmlTreeBuilder(HtmlTrust trust = HtmlTrust::Trusted);

    // An element that is opened, unless it is void or self-closing.
    void startTag(StartTag tag);
    // A "script" or "style" element with its raw content: appended in place
    // at the top level, and from anywhere else moved to the front of the
    // root when the tree is finished.
    void rawTextElement(StartTag tag, std::string content);
    // Closes the nearest open element of the name and every element opened
    // after it; every open element when none has the name.
    void endTag(std::string_view name);
    // A run of text as written: split at its "{{ }}" bindings first, its
    // references decoded after, so that escaped braces stay text (untrusted
    // text has no bindings). In an element that collects its text the run is
    // decoded onto the element.
    void text(std::string_view raw);
    void comment(std::string_view content);
    void declaration(std::string_view content);
    // The root, with the moved elements first among its children.
    HtmlTreeNodePtr finish();

private:
    // The implied end tags: which new tags close an open element.
    enum class ImpliedEnd : uint8_t {
        None,
        Paragraph,
        ListItem,
        Definition,
        Row,
        Cell,
        Option,
        OptionGroup,
    };

    // What the builder reads off a tag name, looked up once a parse.
    struct TagTraits
    {
        // The rule by which an open element of the tag is closed.
        ImpliedEnd impliedEnd = ImpliedEnd::None;
        // The rules by which a new element of the tag closes the open one:
        // a bit for each.
        uint8_t closes = 0;
        bool isVoid = false;
        bool collectsText = false;
        // Its elements in the root's index.
        HtmlNodeIndex::Entries* indexEntries = nullptr;
    };

    struct OpenElement
    {
        HtmlTreeNode* node;
        // Where its children start among the pending ones.
        size_t firstChild;
        ImpliedEnd impliedEnd;
        bool collectsText;
    };

    static TagTraits traitsOfName(std::string_view tag);
    HtmlTreeNodePtr newNode(HtmlNodeType type);
    HtmlTreeNodePtr makeElement(StartTag& tag);

    const TagTraits& traitsOf(const std::string& tag);
    HtmlTreeNode& current() const { return *m_open.back().node; }
    void closeImpliedEndTags(const TagTraits& next);
    // Hands the top element its children, in one allocation, and takes it
    // off the stack.
    void closeTop();
    void append(HtmlTreeNodePtr node);
    void appendElement(HtmlTreeNodePtr element, const TagTraits& traits);
    // Plain text: joins a plain text before it; white space alone joins
    // one or is dropped.
    void appendText(std::string_view raw);
    void appendBinding(std::string_view raw);
    void appendWithText(HtmlNodeType type, std::string_view content);
    HtmlTreeNode* lastPlainText() const;

    HtmlNodeArena::Hold m_arena;
    HtmlTreeNodePtr m_root;
    HtmlNodeIndex* m_index;
    std::vector<OpenElement> m_open;
    // The children of the open elements, each one's after those of the
    // elements below it: a list grown child by child would take an
    // allocation for each doubling.
    HtmlTreeNodes m_pending;
    HtmlTreeNodes m_moved;
    TextKeyMap<TagTraits> m_tagTraits;
    HtmlTrust m_trust;
};

}
