/*
 * Keeps a tree root's maps from id, class token and lower-cased tag to elements, as subtrees join
 * and leave. Elements enter by subtree, singly, or through indexLastElement when a reader appends
 * at the document's end; unindexSubtrees takes them out. An insertion elsewhere only clears the
 * inDocumentOrder flag of the lists it touches, and the next lookup of such a list sorts it. An id
 * has a single entry, so the element indexed last holds it.
 */
#include "htmlnodeindex.h"

#include "htmldocumentorder.h"
#include "htmltreenode.h"

#include <framework/core/string.h>

#include <algorithm>
#include <string>

namespace html {

namespace {

std::string lowerCasedTag(const std::string& tag)
{
    std::string lowered = tag;
    stdext::tolower(lowered);
    return lowered;
}

bool isIndexedTag(const std::string& tag)
{
    return !tag.empty() && tag != HtmlTreeNode::kRootTag;
}

// For an element that no shared_ptr owns, weak_from_this is already expired, so its entry would
// count as dead from the start.
HtmlNodeIndex::Entry entryOf(const HtmlTreeNode& element)
{
    return {&element, element.weak_from_this()};
}

template<typename Visit>
void forEachInDocumentOrder(std::span<const HtmlTreeNode* const> tops, Visit&& visit)
{
    // An explicit stack keeps deep trees off the call stack. Tops and children are pushed in
    // reverse because the last one pushed is visited first: for children A and B, A and all its
    // descendants come out before B.
    std::vector<const HtmlTreeNode*> pending(tops.rbegin(), tops.rend());
    while (!pending.empty()) {
        const HtmlTreeNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        const HtmlTreeNodes& children = node->getChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
}

template<typename Key>
void sortUnique(std::vector<Key>& keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

} // namespace

void HtmlNodeIndex::add(Lists& lists, std::string_view key, const HtmlTreeNode& element, bool atDocumentEnd)
{
    // The lookup works on the view; a std::string is made only for a new key.
    auto it = lists.find(key);
    if (it == lists.end())
        it = lists.emplace(std::string(key), List()).first;
    it->second.entries.push_back(entryOf(element));
    // An append at the end leaves the flag as it is, so a list already waiting for a sort still
    // gets it.
    if (!atDocumentEnd)
        it->second.inDocumentOrder = false;
}

void HtmlNodeIndex::indexSubtree(const HtmlTreeNode& top, bool atDocumentEnd)
{
    const HtmlTreeNode* const tops[] = {&top};
    forEachInDocumentOrder(tops, [&](const HtmlTreeNode& node) {
        if (node.isElement())
            indexElement(node, atDocumentEnd);
    });
}

void HtmlNodeIndex::indexElement(const HtmlTreeNode& element, bool atDocumentEnd)
{
    if (const std::string& tag = element.getTag(); isIndexedTag(tag)) {
        // Only a tag with an ASCII capital pays for a lower-cased copy.
        if (std::any_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            add(m_tags, lowerCasedTag(tag), element, atDocumentEnd);
        else
            add(m_tags, tag, element, atDocumentEnd);
    }
    // With two elements of one id, the one indexed last wins, wherever it stands in the document.
    if (const std::string* id = element.findAttr("id"); id && !id->empty())
        m_ids.insert_or_assign(*id, entryOf(element));
    for (const std::string& token : element.getClasses())
        add(m_classes, token, element, atDocumentEnd);
}

HtmlNodeIndex::Entries* HtmlNodeIndex::tagEntries(std::string_view lowerTag)
{
    if (lowerTag.empty() || lowerTag == HtmlTreeNode::kRootTag)
        return nullptr;
    auto it = m_tags.find(lowerTag);
    if (it == m_tags.end())
        it = m_tags.emplace(std::string(lowerTag), List()).first;
    return &it->second.entries;
}

// Pushes past add, so the order flag is not touched: the element must really be the last of the
// document, and the entries must be those of its own tag, which is not checked here.
void HtmlNodeIndex::indexLastElement(const HtmlTreeNode& element, Entries* tagEntries)
{
    if (tagEntries)
        tagEntries->push_back(entryOf(element));
    if (const std::string* id = element.getAttributes().empty() ? nullptr : element.findAttr("id"); id && !id->empty())
        m_ids.insert_or_assign(*id, entryOf(element));
    for (const std::string& token : element.getClasses())
        add(m_classes, token, element, true);
}

void HtmlNodeIndex::unindexSubtrees(std::span<const HtmlTreeNode* const> tops)
{
    std::vector<const HtmlTreeNode*> elements;
    std::vector<std::string> tags;
    // Views of the nodes' own class strings: the nodes must stay alive and unchanged until the
    // lists are filtered.
    std::vector<std::string_view> tokens;
    forEachInDocumentOrder(tops, [&](const HtmlTreeNode& node) {
        if (!node.isElement())
            return;
        elements.push_back(&node);
        if (isIndexedTag(node.getTag()))
            tags.push_back(lowerCasedTag(node.getTag()));
        // Only while it is the element's own: another element may have
        // taken the id over.
        if (const std::string* id = node.findAttr("id"); id && !id->empty()) {
            if (const auto it = m_ids.find(*id); it != m_ids.end() && it->second.node == &node)
                m_ids.erase(it);
        }
        tokens.insert(tokens.end(), node.getClasses().begin(), node.getClasses().end());
    });
    if (elements.empty())
        return;
    // Sorted for the binary search in `leaving`; tags and tokens are made unique so that each list
    // is filtered once, however many elements leave it.
    sortUnique(elements);
    sortUnique(tags);
    sortUnique(tokens);
    // Erasing keeps the relative order of the remaining entries, so the order flags stay true.
    // Emptied lists remain in their maps, which keeps pointers from tagEntries usable.
    const auto leaving = [&](const Entry& entry) {
        return entry.weak.expired() || std::binary_search(elements.begin(), elements.end(), entry.node);
    };
    for (const std::string& tag : tags) {
        if (const auto it = m_tags.find(tag); it != m_tags.end())
            std::erase_if(it->second.entries, leaving);
    }
    for (const std::string_view token : tokens) {
        if (const auto it = m_classes.find(token); it != m_classes.end())
            std::erase_if(it->second.entries, leaving);
    }
}

const HtmlTreeNode* HtmlNodeIndex::findId(std::string_view id) const
{
    const auto it = m_ids.find(id);
    // The stored pointer is handed out only while its element lives.
    return it == m_ids.end() || it->second.weak.expired() ? nullptr : it->second.node;
}

const HtmlNodeIndex::Entries* HtmlNodeIndex::ordered(Lists& lists, std::string_view key)
{
    const auto it = lists.find(key);
    if (it == lists.end())
        return nullptr;
    List& list = it->second;
    if (!list.inDocumentOrder) {
        // Dead entries go first: the order of an element is read from it.
        std::erase_if(list.entries, [](const Entry& entry) { return entry.weak.expired(); });
        // Two entries of one element compare equal and end up side by side, so a reader can drop
        // repeats by looking at the previous entry alone.
        std::stable_sort(
            list.entries.begin(), list.entries.end(), [](const Entry& a, const Entry& b) { return documentOrderLess(*a.node, *b.node); });
        list.inDocumentOrder = true;
    }
    return &list.entries;
}

}
