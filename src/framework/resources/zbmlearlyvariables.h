#pragma once

#include "zbmldeclarations.h"

#include "zbmlnode.h"
#include "zbmlvariablescope.h"

#include <optional>
#include <string>
#include <vector>

// Substitutes the variables of a text while it is read, each node while it
// is still in the cache, instead of in a pass over the finished tree.
//
// A definition is visible to all its siblings, also to those before it; the
// early substitution bets that none comes too late. It gives up (failed())
// where its result could differ from the pass's: a definition after a
// reference that it could change (a definition at the same level after
// another one is fine: the pass defines in order), a reference or a
// definition that does not resolve (the pass logs them), a null definition,
// a name defined twice at the top level, and a replaced node whose children
// fold into its replacement. The parser then reads the text again and leaves
// the variables to the pass.
class ZBMLEarlyVariables
{
public:
    explicit ZBMLEarlyVariables(const ZBMLVariables& globals) : m_globals(globals) {}

    bool failed() const { return m_failed; }

    // The children of the node added last, or of an indentation without a
    // parent, follow.
    void openLevel(bool orphaned);
    void closeLevel();
    // After `node` was added to the innermost level; `definition` holds it
    // when it is a definition; `mayReference` when the text of its value (or
    // of its inline list) holds a "$"; `folded` when it took the children of
    // a node it replaced.
    // Inline: most nodes neither define nor reference, and then only what
    // the next level is told of the node changes.
    void added(ZBMLNode& node, const ZBMLNodePtr& definition, bool mayReference, bool folded)
    {
        if (definition || mayReference || folded) {
            addedWithWork(node, definition, mayReference, folded);
            return;
        }
        m_lastNodeIsNull = node.isNull();
        m_lookupsBeforeLastNode = m_lookups;
    }
    // Marks the definitions unique and gives the document its top-level
    // variables, as the pass does.
    void finish(ZBMLDocument& document);

private:
    struct Level
    {
        size_t scopeMark;
        // Lookups made before the level opened; those made since by the
        // level's own definitions.
        size_t lookupsBefore;
        size_t definitionLookups = 0;
        // Below a null node (or no node) the pass substitutes nothing.
        bool inert;
    };

    void addedWithWork(ZBMLNode& node, const ZBMLNodePtr& definition, bool mayReference, bool folded);
    ZBMLVariableScope& scope();
    void define(const ZBMLNodePtr& definition, Level& level);
    void substitute(ZBMLNode& node);
    bool resolve(std::string_view text, std::string_view& resolved);

    const ZBMLVariables& m_globals;
    std::optional<ZBMLVariableScope> m_scope;
    std::vector<Level> m_levels{{0, 0, 0, false}};
    size_t m_lookups = 0;
    // The lookups before the items of the node added last: its children.
    size_t m_lookupsBeforeLastNode = 0;
    bool m_lastNodeIsNull = false;
    // Held: a definition may be replaced by a later one of its tag.
    std::vector<ZBMLNodePtr> m_definitions;
    std::vector<std::pair<std::string, std::string>> m_documentVariables;
    bool m_failed = false;
};
