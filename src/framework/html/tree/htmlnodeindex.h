#pragma once

// The lookups that the root of a tree keeps over its elements: by the value
// of their "id" attribute (a later element takes an id over), by each token
// of their classes and by their lower-cased tag ("root" and empty tags
// aside). The tree operations add a subtree's elements as it joins the tree
// and take them out as it leaves.
//
// Entries refer to their elements weakly: a dead element's entries are
// skipped, and pruned by the next removal that filters their lists. The
// class and tag lists come out in document order; a list is sorted again,
// on its next lookup, after elements joined it anywhere but at the end of
// the document.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "htmlstringkeys.h"

namespace html {

class HtmlTreeNode;

class HtmlNodeIndex
{
public:
    struct Entry
    {
        // Identifies the element while `weak` has not expired.
        const HtmlTreeNode* node = nullptr;
        std::weak_ptr<const HtmlTreeNode> weak;
    };
    using Entries = std::vector<Entry>;

    // Adds the elements of the subtree of `top`, in document order; they
    // follow every element there was when `atDocumentEnd`.
    void indexSubtree(const HtmlTreeNode& top, bool atDocumentEnd);
    // Adds the element alone.
    void indexElement(const HtmlTreeNode& element, bool atDocumentEnd);
    // The entries of a lower-cased tag ("root" and empty ones aside: null),
    // made when missing and kept in place while the index lives, for a
    // reader that indexes many elements of few tags.
    Entries* tagEntries(std::string_view lowerTag);
    // Adds the element as the last of the document, under the entries of
    // its tag found already.
    void indexLastElement(const HtmlTreeNode& element, Entries* tagEntries);
    // Takes out the entries of the elements of these subtrees, and those of
    // dead elements from every list it filters; each list once.
    void unindexSubtrees(std::span<const HtmlTreeNode* const> tops);

    // The element that holds the id, while it lives.
    const HtmlTreeNode* findId(std::string_view id) const;
    // In document order; dead ones may remain. Null for an unknown key.
    const Entries* findClass(std::string_view token) const { return ordered(m_classes, token); }
    const Entries* findTag(std::string_view lowerTag) const { return ordered(m_tags, lowerTag); }

private:
    struct List
    {
        Entries entries;
        bool inDocumentOrder = true;
    };
    using Lists = TextKeyMap<List>;

    static void add(Lists& lists, std::string_view key, const HtmlTreeNode& element, bool atDocumentEnd);
    static const Entries* ordered(Lists& lists, std::string_view key);

    TextKeyMap<Entry> m_ids;
    // Sorted by the lookups.
    mutable Lists m_classes;
    mutable Lists m_tags;
};

}
