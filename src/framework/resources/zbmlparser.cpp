#include "zbmlparser.h"

#include "zbmldocument.h"
#include "zbmlexception.h"
#include "zbmlnodearena.h"

#include <framework/core/logger.h>
#include <framework/core/string.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

using stdext::trimmed;

// The blanks that open `line`, eight at a time where the machine reads the
// first of eight bytes in the lowest bits of a word: a line of a deep level
// opens with many.
size_t indentationOf(std::string_view line)
{
    size_t spaces = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kBlanks = 0x2020202020202020;
        for (; spaces + sizeof(uint64_t) <= line.size(); spaces += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, line.data() + spaces, sizeof word);
            if (const uint64_t others = word ^ kBlanks; others != 0)
                return spaces + static_cast<size_t>(std::countr_zero(others)) / 8;
        }
    }
    while (spaces < line.size() && line[spaces] == ' ')
        ++spaces;
    return spaces;
}

bool isBlockMarker(std::string_view value)
{
    return value == "|" || value == "|-" || value == "|+";
}

struct NodeLine
{
    std::string_view tag;
    std::string_view value;
    bool unique = false;
};

// A web address keeps the colon of its scheme (and of a port) in the tag: only
// a final colon, or one followed by a space or a tab, separates a value.
NodeLine splitAddressLine(std::string_view line)
{
    if (line.ends_with(':'))
        return {line.substr(0, line.size() - 1), {}, true};
    const size_t afterScheme = line.find("://") + 3;
    size_t separator = line.find(": ", afterScheme);
    if (separator == std::string_view::npos)
        separator = line.find(":\t", afterScheme);
    if (separator == std::string_view::npos)
        return {line, {}, false};
    return {line.substr(0, separator), line.substr(separator + 1), true};
}

// `line` is trimmed, so that only the end of the tag and the start of the
// value may hold whitespace.
NodeLine splitNodeLine(std::string_view line)
{
    NodeLine split;
    if (line.starts_with("http://") || line.starts_with("https://")) {
        split = splitAddressLine(line);
    } else if (line.starts_with('-')) {
        split = {{}, line.substr(1), line.find(':') != std::string_view::npos};
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        split = {line.substr(0, colon), line.substr(colon + 1), true};
    } else {
        split = {line, {}, false};
    }
    split.tag = stdext::rtrimmed(split.tag);
    split.value = stdext::ltrimmed(split.value);
    return split;
}

}

ZBMLParser::ZBMLParser(
    const ZBMLDocumentPtr& document, std::string_view text, const ZBMLVariables& globals, Substitution substitution)
    : m_document(document), m_globals(globals), m_arena(ZBMLNodeArena::make(std::make_shared<const std::string>(document->source()))),
      m_substitution(substitution)
{
    // The nodes view their texts in a copy kept by the arena.
    m_text = m_arena->copyText(text);
    m_parents.emplace_back(std::in_place, *m_document);
}

ZBMLParser::~ZBMLParser()
{
    m_arena->finish();
}

void ZBMLParser::parse()
{
    if (m_substitution == Substitution::WhileReading) {
        m_early.emplace(m_globals);
        readTree();
        if (!m_early->failed()) {
            m_early->finish(*m_document);
            return;
        }
        m_early.reset();
        restart();
    }
    readTree();
    // Without a definition or a reference the pass would change nothing.
    if (m_hasVariables)
        processVariables(m_document, m_globals, m_document.get());
}

void ZBMLParser::readTree()
{
    // NOTE: a text that ends with a line feed has no empty line after it; a
    // "|+" block at the end of a saved document would otherwise grow by one
    // line feed on every save and load.
    while (m_position < m_text.size() && !(m_early && m_early->failed()))
        parseLine(readLine());
    closeParentsFrom(0);
}

// Back to the start of the text with an empty document; the nodes read so
// far go, and the memory they were made in with them.
void ZBMLParser::restart()
{
    m_document->clearChildren();
    ZBMLNodeArena* const arena = ZBMLNodeArena::make(m_arena->documentName());
    m_text = arena->copyText(m_text);
    m_arena->finish();
    m_arena = arena;
    m_position = 0;
    m_currentDepth = 0;
    m_currentLine = 0;
    m_parents.emplace_back(std::in_place, *m_document);
    m_previousNode = nullptr;
    m_hasVariables = false;
}

std::string_view ZBMLParser::readLine()
{
    ++m_currentLine;
    const size_t end = std::min(m_text.find('\n', m_position), m_text.size());
    const std::string_view line = m_text.substr(m_position, end - m_position);
    m_position = end + 1;
    return line;
}

int ZBMLParser::getLineDepth(std::string_view line, bool insideBlock) const
{
    const size_t spaces = indentationOf(line);
    if (trimmed(line.substr(spaces)).empty())
        return 0;
    const int depth = static_cast<int>(spaces / 2);
    // Block text deeper than its node may hold tabs and odd indentation.
    if (!insideBlock || depth <= m_currentDepth)
        checkIndentation(line, spaces);
    return depth;
}

// `spaces` blanks open the line, and a character that is not one follows.
void ZBMLParser::checkIndentation(std::string_view line, size_t spaces) const
{
    if (line[spaces] == '\t')
        throwError("indentation with tabs are not allowed");
    if (spaces % 2 != 0)
        throwError("must indent every 2 spaces");
}

void ZBMLParser::parseLine(std::string_view line)
{
    // The indentation is counted once, for the depth and the content both.
    const size_t spaces = indentationOf(line);
    const std::string_view content = trimmed(line.substr(spaces));
    if (content.empty())
        return;
    checkIndentation(line, spaces);
    if (content.starts_with("//") || content.starts_with('#'))
        return;

    const int depth = static_cast<int>(spaces / 2);
    if (depth == m_currentDepth + 1) {
        if (m_early)
            m_early->openLevel(!m_previousNode);
        if (m_previousNode)
            m_parents.emplace_back(std::in_place, *m_previousNode);
        else
            m_parents.emplace_back();
    } else if (depth < m_currentDepth) {
        closeParentsFrom(static_cast<size_t>(depth) + 1);
    } else if (depth != m_currentDepth)
        throwError("invalid indentation depth, are you indenting correctly?");
    m_currentDepth = depth;
    parseNode(content);
}

void ZBMLParser::parseNode(std::string_view line)
{
    const NodeLine split = splitNodeLine(line);
    std::optional<ZBMLChildAdder>& parent = m_parents.back();
    // Checked before a block is read, so that the error names the node's line.
    if (!parent)
        throwError(fmt::format("orphaned node detected (indentation error?): '{}'", split.tag));

    ZBMLNodePtr node = makeNode(split.tag);
    node->setUnique(split.unique);
    node->setDocumentLine(m_currentLine);

    std::string_view value = split.value;
    if (isBlockMarker(value))
        value = readBlockValue(value);
    // A reference may also be an item of an inline list.
    const bool mayReference = value.find('$') != std::string_view::npos;
    m_hasVariables = m_hasVariables || split.tag.starts_with('&') || mayReference;

    if (value == "~")
        node->setNull(true);
    else if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
        addInlineList(*node, value.substr(1, value.size() - 2));
    else
        node->setArenaValue(value);

    m_previousNode = node.get();
    // Held by the early substitution, since a later node may replace it.
    const ZBMLNodePtr definition = m_early && ZBMLVariableScope::isDefinitionTag(split.tag) ? node : nullptr;
    const size_t folds = parent->folds();
    parent->add(std::move(node));
    if (m_early)
        m_early->added(*m_previousNode, definition, mayReference, parent->folds() != folds);
}

void ZBMLParser::closeParentsFrom(size_t depth)
{
    while (m_parents.size() > depth) {
        if (m_parents.back())
            m_parents.back()->finish();
        m_parents.pop_back();
        if (m_early)
            m_early->closeLevel();
    }
}

// Collects the lines deeper than the node, from the column of the level
// below it; blank lines count as empty lines. The first other line ends the
// block and is read again as a node line. The lines are read twice, so that
// the text is made in one piece of the arena: first to find where the block
// ends and how long its text is, then to copy it.
std::string_view ZBMLParser::readBlockValue(std::string_view marker)
{
    const size_t contentColumn = static_cast<size_t>(m_currentDepth + 1) * 2;
    const size_t blockStart = m_position;
    size_t length = 0;
    while (m_position < m_text.size()) {
        const size_t lineStart = m_position;
        const std::string_view line = readLine();
        if (getLineDepth(line, true) > m_currentDepth) {
            length += line.size() - contentColumn + 1;
        } else if (trimmed(line).empty()) {
            ++length;
        } else {
            m_position = lineStart;
            --m_currentLine;
            break;
        }
    }

    // Room for a final line feed that "|" adds to a block of blank lines.
    char* const text = m_arena->allocateText(length + 1);
    size_t size = 0;
    for (size_t at = blockStart; at < m_position;) {
        const size_t end = std::min(m_text.find('\n', at), m_text.size());
        const std::string_view line = m_text.substr(at, end - at);
        if (getLineDepth(line, true) > m_currentDepth) {
            const std::string_view content = line.substr(contentColumn);
            std::copy(content.begin(), content.end(), text + size);
            size += content.size();
        }
        text[size++] = '\n';
        at = end + 1;
    }

    if (marker != "|+") {
        while (size > 0 && text[size - 1] == '\n')
            --size;
        if (marker == "|")
            text[size++] = '\n';
    }
    return {text, size};
}

void ZBMLParser::addInlineList(ZBMLNode& node, std::string_view list)
{
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (end > start) {
            ZBMLNodePtr item = makeNode({});
            item->setArenaValue(trimmed(list.substr(start, end - start)));
            node.addChild(std::move(item));
        }
        start = end + 1;
    }
}

ZBMLNodePtr ZBMLParser::makeNode(std::string_view tag) const
{
    ZBMLNodePtr node = std::allocate_shared<ZBMLNode>(ZBMLArenaAllocator<ZBMLNode>(m_arena), ZBMLNode::ArenaKey(), *m_arena);
    node->setArenaTag(tag);
    return node;
}

void ZBMLParser::throwError(std::string_view error) const
{
    throw ZBMLException(m_document.get(), error, m_currentLine);
}
