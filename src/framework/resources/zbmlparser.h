#pragma once

#include "zbmldeclarations.h"

#include "zbmlchildadder.h"
#include "zbmlearlyvariables.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZBMLNodeArena;

// Builds the tree of one ZBML text into a document, then substitutes its
// variables. The text is line based: one node a line, nested by exactly two
// spaces a level, "tag: value", "- item", "|" blocks, "~" for null, "[a, b]"
// for short lists and whole-line "//" or "#" comments. Variables are
// substituted while the text is read, where that gives the pass's result
// (see ZBMLEarlyVariables); otherwise the text is read again and the pass
// substitutes them.
class ZBMLParser
{
public:
    // Where the variables are substituted; both give the same tree.
    enum class Substitution {
        WhileReading,
        AfterReading,
    };

    ZBMLParser(const ZBMLDocumentPtr& document, std::string_view text, const ZBMLVariables& globals,
        Substitution substitution = Substitution::WhileReading);
    ~ZBMLParser();
    ZBMLParser(const ZBMLParser&) = delete;
    ZBMLParser& operator=(const ZBMLParser&) = delete;

    // Throws ZBMLException, located at the line, on the first syntax error.
    void parse();

    // Substitutes "$name" values under `node` from "&name: text"
    // definitions; a definition is visible to all its siblings and their
    // subtrees, where a deeper definition of the same name shadows it. With
    // a document, top-level definitions are also stored as the document's
    // global variables. Problems are logged, never thrown: an unresolved
    // reference keeps its text. A chain of references is followed for at
    // most kMaxVariableChain links. The tree is walked without recursion.
    static constexpr int kMaxVariableChain = 100;
    static void processVariables(const ZBMLNodePtr& node, const ZBMLVariables& scope, ZBMLDocument* document);

private:
    void readTree();
    void restart();
    std::string_view readLine();
    int getLineDepth(std::string_view line, bool insideBlock) const;
    void checkIndentation(std::string_view line, size_t spaces) const;
    void parseLine(std::string_view line);
    // `line` is a node line without the whitespace around it.
    void parseNode(std::string_view line);
    std::string_view readBlockValue(std::string_view marker);
    void addInlineList(ZBMLNode& node, std::string_view list);
    ZBMLNodePtr makeNode(std::string_view tag) const;
    void closeParentsFrom(size_t depth);
    [[noreturn]] void throwError(std::string_view error) const;

    ZBMLDocumentPtr m_document;
    // The text as the arena keeps it.
    std::string_view m_text;
    const ZBMLVariables& m_globals;
    ZBMLNodeArena* m_arena;
    size_t m_position = 0;
    int m_currentDepth = 0;
    int m_currentLine = 0;
    // What adds the next line's node to its parent at each open depth;
    // element 0 is the document's, an empty entry stands for an indentation
    // without a parent.
    std::vector<std::optional<ZBMLChildAdder>> m_parents;
    // Held by its parent until the next node line, which may open it.
    ZBMLNode* m_previousNode = nullptr;
    bool m_hasVariables = false;
    const Substitution m_substitution;
    std::optional<ZBMLEarlyVariables> m_early;
};
