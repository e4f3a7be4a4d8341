/*
 * Resolves variables node by node while the tree is built, with one Level for each open
 * indentation and one scope shared by them all. An added node is either recorded as a definition
 * or has its references replaced, and closing a level takes its definitions out of the scope
 * again. The first case that cannot be settled sets m_failed, after which later nodes are left as
 * they are. The document's own variables are written only in finish().
 */
#include "zbmlearlyvariables.h"

#include "zbmldocument.h"
#include "zbmlnodearena.h"

#include <algorithm>

void ZBMLEarlyVariables::openLevel(bool orphaned)
{
    const bool inert = orphaned || m_lastNodeIsNull || m_levels.back().inert;
    // Counting starts before the parent's inline items were resolved, since those are children
    // too: a definition in this level that follows such a lookup must count as late.
    m_levels.push_back({m_scope ? m_scope->mark() : 0, m_lookupsBeforeLastNode, 0, inert});
}

void ZBMLEarlyVariables::closeLevel()
{
    if (m_scope)
        m_scope->undoTo(m_levels.back().scopeMark);
    m_levels.pop_back();
}

ZBMLVariableScope& ZBMLEarlyVariables::scope()
{
    if (!m_scope)
        m_scope.emplace(m_globals);
    return *m_scope;
}

void ZBMLEarlyVariables::addedWithWork(ZBMLNode& node, const ZBMLNodePtr& definition, bool mayReference, bool folded)
{
    if (folded)
        m_failed = true;
    Level& level = m_levels.back();
    m_lastNodeIsNull = node.isNull();
    if (m_failed || level.inert) {
        m_lookupsBeforeLastNode = m_lookups;
        return;
    }
    if (definition)
        define(definition, level);
    else if (!node.isNull() && mayReference)
        substitute(node);
    m_lookupsBeforeLastNode = m_lookups;
    // The items of an inline list are the node's children, resolved when
    // the pass enters it.
    if (!node.isNull() && mayReference) {
        for (const ZBMLNodePtr& item : node.childList())
            substitute(*item);
    }
}

bool ZBMLEarlyVariables::resolve(std::string_view text, std::string_view& resolved)
{
    switch (scope().resolveValue(text, resolved, ZBMLVariableScope::Problems::Silent)) {
    case ZBMLVariableScope::Resolution::NoReference: return false;
    case ZBMLVariableScope::Resolution::Resolved: ++m_lookups; return true;
    case ZBMLVariableScope::Resolution::Unresolved: break;
    }
    m_failed = true;
    return false;
}

void ZBMLEarlyVariables::substitute(ZBMLNode& node)
{
    // Most values are no reference; the scope is made by the first one.
    const std::string_view value = node.value();
    if (value.find('$') == std::string_view::npos)
        return;
    std::string_view resolved;
    if (resolve(value, resolved))
        node.setArenaValue(node.m_arena->copyText(ZBMLVariableScope::unquote(resolved)));
}

void ZBMLEarlyVariables::define(const ZBMLNodePtr& definition, Level& level)
{
    const ZBMLNode& node = *definition;
    const std::string_view name = ZBMLVariableScope::definitionName(node.tag());
    // A lookup of this level's subtree (its own definitions' aside) may have
    // missed this definition.
    const bool late = m_lookups - level.lookupsBefore - level.definitionLookups > 0;
    const bool topLevel = m_levels.size() == 1;
    if (late || node.isNull() || name.empty() ||
        (topLevel && std::any_of(m_documentVariables.begin(), m_documentVariables.end(),
                         [name](const auto& variable) { return variable.first == name; }))) {
        m_failed = true;
        return;
    }

    const std::string_view text = ZBMLVariableScope::unquote(node.value());
    std::string_view resolved;
    const size_t lookups = m_lookups;
    std::string value(resolve(text, resolved) ? resolved : text);
    // A false from resolve() means either plain text, which is kept, or a failure; only m_failed
    // tells them apart.
    if (m_failed)
        return;
    level.definitionLookups += m_lookups - lookups;
    // The value is copied here because the scope takes it by move below.
    if (topLevel)
        m_documentVariables.emplace_back(name, value);
    scope().define(name, std::move(value));
    m_definitions.push_back(definition);
}

void ZBMLEarlyVariables::finish(ZBMLDocument& document)
{
    // Unique only now: while the tree was built, a later sibling of the same
    // tag met the definition as it was written.
    for (const ZBMLNodePtr& definition : m_definitions)
        definition->setUnique(true);
    ZBMLVariables& globals = document.m_globalVariables;
    for (auto& [name, value] : m_documentVariables)
        globals[name] = std::move(value);
}
