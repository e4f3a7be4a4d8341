/*
 * Keeps the variables of a tree walk in one map with an undo log, and resolves "$name" texts
 * against it. define() records what each name held before, and undoTo() plays those records back
 * to a mark taken earlier, so marks must be undone innermost first. Resolution reads the map
 * without changing it and hands out views into its strings, which a later define() or undoTo() can
 * invalidate.
 */
#include "zbmlvariablescope.h"

#include "zbmlparser.h"

#include <framework/core/logger.h>
#include <framework/core/string.h>

#include <algorithm>
#include <array>

namespace {

// The name a "$name" or "$&name" reference names, or nothing for a text that
// is no reference.
std::optional<std::string_view> referencedName(std::string_view text)
{
    if (!text.starts_with('$'))
        return std::nullopt;
    // Both "$color" and "$& color" give "color", and a lone "$" gives an empty name that the
    // callers have to handle.
    text.remove_prefix(1);
    if (text.starts_with('&'))
        text.remove_prefix(1);
    return stdext::trimmed(text);
}

}

// Inherited variables get no undo record, so even undoTo(0) leaves them in place.
ZBMLVariableScope::ZBMLVariableScope(const ZBMLVariables& inherited) : m_variables(inherited.begin(), inherited.end()) {}

std::string_view ZBMLVariableScope::unquote(std::string_view text)
{
    text = stdext::trimmed(text);
    // The size check keeps a lone quote from counting as both ends of a pair. One matching pair is
    // removed, and blanks inside it stay.
    if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') || (text.front() == '\'' && text.back() == '\'')))
        return text.substr(1, text.size() - 2);
    return text;
}

std::string_view ZBMLVariableScope::definitionName(std::string_view tag)
{
    // The tag must not be empty, or substr throws; isDefinitionTag() is the check to make first.
    return stdext::trimmed(tag.substr(1));
}

void ZBMLVariableScope::define(std::string_view name, std::string text)
{
    auto entry = m_variables.find(name);
    if (entry == m_variables.end()) {
        entry = m_variables.emplace(std::string(name), std::string()).first;
        m_undo.push_back({std::string(name), std::nullopt});
    } else {
        m_undo.push_back({std::string(name), std::move(entry->second)});
    }
    entry->second = std::move(text);
}

void ZBMLVariableScope::undoTo(size_t mark)
{
    // Newest first, so a name defined twice under one mark unwinds correctly: from 1 to 2 to 3,
    // the undo gives 2 and then 1.
    while (m_undo.size() > mark) {
        Undo& undo = m_undo.back();
        if (undo.previous)
            m_variables.find(undo.name)->second = std::move(*undo.previous);
        else
            m_variables.erase(m_variables.find(undo.name));
        m_undo.pop_back();
    }
}

ZBMLVariableScope::Resolution ZBMLVariableScope::resolveValue(std::string_view text, std::string_view& resolved, Problems problems) const
{
    // Blanks are trimmed but quotes are not, so a value written as "$x" with its quotes is no
    // reference and stays as it is.
    const std::optional<std::string_view> name = referencedName(stdext::trimmed(text));
    if (!name || name->empty())
        return Resolution::NoReference;
    const std::optional<std::string_view> value = resolveVariable(*name, problems);
    if (!value)
        return Resolution::Unresolved;
    resolved = *value;
    return Resolution::Resolved;
}

// Follows a chain of references to its first plain text. A name that is
// missing, or that comes round again, leaves the chain unresolved; so does a
// chain too long to follow.
std::optional<std::string_view> ZBMLVariableScope::resolveVariable(std::string_view name, Problems problems) const
{
    const bool logged = problems == Problems::Logged;
    const std::string_view first = name;
    // On the stack: a document may reference a variable every few lines.
    std::array<const Variables::value_type*, ZBMLParser::kMaxVariableChain> resolving;
    size_t links = 0;
    while (true) {
        const auto entry = name.empty() ? m_variables.end() : m_variables.find(name);
        if (entry == m_variables.end()) {
            if (logged)
                g_logger.error("Undefined ZBML variable: {}", name);
            return std::nullopt;
        }
        // One name has one map entry, so comparing entry addresses is enough to spot a repeat. The
        // search covers just the filled part of the array, as the rest is uninitialized.
        const auto resolved = resolving.begin() + static_cast<std::ptrdiff_t>(links);
        if (std::find(resolving.begin(), resolved, &*entry) != resolved) {
            if (logged)
                g_logger.error("Circular ZBML variable reference: {}", name);
            return std::nullopt;
        }
        // Checked after the repeat test, so a ring of exactly 100 variables is still reported as
        // circular. A chain may use 100 entries; needing a 101st fails.
        if (links == resolving.size()) {
            if (logged)
                g_logger.error("ZBML variable reference chain longer than {} links: {}", ZBMLParser::kMaxVariableChain, first);
            return std::nullopt;
        }
        resolving[links++] = &*entry;

        const std::string_view text = unquote(entry->second);
        const std::optional<std::string_view> next = referencedName(text);
        if (!next)
            return text;
        name = *next;
    }
}
