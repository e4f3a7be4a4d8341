// The variables pass of the parser: "&name: text" definitions and "$name"
// references, substituted after the whole text is read.

#include "zbmlparser.h"

#include "zbmldocument.h"

#include "zbmlvariablescope.h"

#include <framework/core/logger.h>

#include <string>

namespace {

using Resolution = ZBMLVariableScope::Resolution;
constexpr auto kLogged = ZBMLVariableScope::Problems::Logged;

bool isDefinition(const ZBMLNode& node)
{
    return ZBMLVariableScope::isDefinitionTag(node.tag());
}

// Takes the definitions among node's children into the scope, in order.
void defineVariables(const ZBMLNode& node, ZBMLVariableScope& scope, ZBMLVariables* documentGlobals)
{
    // A child that is null is passed over before its tag is looked at, so a nulled definition
    // leaves an outer one of the same name in sight.
    for (const ZBMLNodePtr& child : node.childList()) {
        if (child->isNull() || !isDefinition(*child))
            continue;
        child->setUnique(true);
        const std::string name(ZBMLVariableScope::definitionName(child->tag()));
        if (name.empty()) {
            g_logger.error("Malformed ZBML variable: {}", child->tag());
            continue;
        }

        std::string text(ZBMLVariableScope::unquote(child->value()));
        std::string_view resolved;
        // The text is resolved against what the scope holds at this moment. With "&a: $b" above
        // "&b: red", $b is undefined when &a is taken, so a keeps the text "$b" and a later "$a"
        // reaches red through it. If an outer scope already has b, a takes that value at once.
        const Resolution resolution = scope.resolveValue(text, resolved, kLogged);
        if (resolution == Resolution::Unresolved) {
            // Kept out of the document's globals, which receive only text that resolved or held no
            // reference.
            scope.define(name, std::move(text));
            continue;
        }
        // Copied before define() runs, because the resolved view points into the scope that
        // define() changes.
        std::string value = resolution == Resolution::Resolved ? std::string(resolved) : std::move(text);
        if (documentGlobals) {
            if (documentGlobals->contains(name))
                g_logger.warning("Overriding global ZBML variable: {}", name);
            (*documentGlobals)[name] = value;
        }
        scope.define(name, std::move(value));
    }
}

void substituteReferences(const ZBMLNode& node, const ZBMLVariableScope& scope)
{
    for (const ZBMLNodePtr& child : node.childList()) {
        if (child->isNull() || isDefinition(*child))
            continue;
        std::string_view resolved;
        if (scope.resolveValue(child->value(), resolved, kLogged) == Resolution::Resolved)
            child->setValue(ZBMLVariableScope::unquote(resolved));
    }
}

bool isWorthEntering(const ZBMLNode& node)
{
    return !node.isNull() && !node.childList().empty();
}

}

void ZBMLParser::processVariables(const ZBMLNodePtr& node, const ZBMLVariables& scope, ZBMLDocument* document)
{
    // Depth first with a stack of its own: a tree may be deeper than the
    // call stack.
    struct Level
    {
        const ZBMLNode* node;
        size_t nextChild;
        size_t scopeMark;
    };
    ZBMLVariableScope variables(scope);
    std::vector<Level> levels;
    // The mark is taken before the definitions, so undoing to it removes exactly this node's own.
    // All of them go in before any reference is substituted, which lets a child use a definition
    // placed below it.
    auto enter = [&](const ZBMLNode& entered, ZBMLVariables* documentGlobals) {
        const size_t mark = variables.mark();
        defineVariables(entered, variables, documentGlobals);
        substituteReferences(entered, variables);
        levels.push_back({&entered, 0, mark});
    };

    enter(*node, document ? &document->m_globalVariables : nullptr);
    while (!levels.empty()) {
        Level& level = levels.back();
        const ZBMLNodeList& children = level.node->childList();
        if (level.nextChild < children.size()) {
            // The index moves on before enter(), whose push_back can reallocate levels and leave
            // `level` dangling.
            const ZBMLNode& child = *children[level.nextChild++];
            if (isWorthEntering(child))
                enter(child, nullptr);
            continue;
        }
        // Brings back the outer definitions that this node's own shadowed, before the walk goes on
        // to its next sibling.
        variables.undoTo(level.scopeMark);
        levels.pop_back();
    }
}
