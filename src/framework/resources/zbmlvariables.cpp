// The variables pass of the parser: "&name: text" definitions and "$name"
// references, substituted after the whole text is read.

#include "zbmlparser.h"

#include "zbmldocument.h"

#include <framework/core/logger.h>
#include <framework/core/string.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

using stdext::trimmed;

std::string_view unquote(std::string_view text)
{
    text = trimmed(text);
    if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') || (text.front() == '\'' && text.back() == '\'')))
        return text.substr(1, text.size() - 2);
    return text;
}

// The name a "$name" or "$&name" reference names, or nothing for a text that
// is no reference.
std::optional<std::string_view> referencedName(std::string_view text)
{
    if (!text.starts_with('$'))
        return std::nullopt;
    text.remove_prefix(1);
    if (text.starts_with('&'))
        text.remove_prefix(1);
    return trimmed(text);
}

bool isDefinition(const ZBMLNode& node)
{
    return node.tag().starts_with('&');
}

enum class Resolution {
    NoReference,
    Unresolved,
    Resolved,
};

struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The variables in sight of the node being processed. One map serves the
// whole walk: a node's definitions go in when the walk enters it and are
// undone when it leaves, so that no scope is ever copied.
class VariableScope
{
public:
    explicit VariableScope(const ZBMLVariables& inherited) : m_variables(inherited.begin(), inherited.end()) {}

    void define(const std::string& name, std::string text)
    {
        const auto [entry, inserted] = m_variables.try_emplace(name);
        m_undo.push_back({name, inserted ? std::nullopt : std::optional<std::string>(std::move(entry->second))});
        entry->second = std::move(text);
    }

    size_t mark() const { return m_undo.size(); }
    void undoTo(size_t mark)
    {
        while (m_undo.size() > mark) {
            Undo& undo = m_undo.back();
            if (undo.previous)
                m_variables.find(undo.name)->second = std::move(*undo.previous);
            else
                m_variables.erase(m_variables.find(undo.name));
            m_undo.pop_back();
        }
    }

    Resolution resolveValue(std::string_view text, std::string& resolved) const
    {
        const std::optional<std::string_view> name = referencedName(trimmed(text));
        if (!name || name->empty())
            return Resolution::NoReference;
        std::optional<std::string_view> value = resolveVariable(*name);
        if (!value)
            return Resolution::Unresolved;
        resolved = *value;
        return Resolution::Resolved;
    }

private:
    using Variables = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;

    // Follows a chain of references to its first plain text. A name that is
    // missing, or that comes round again, leaves the chain unresolved; so
    // does a chain too long to follow.
    std::optional<std::string_view> resolveVariable(std::string_view name) const
    {
        const std::string_view first = name;
        // On the stack: a document may reference a variable every few lines.
        std::array<const Variables::value_type*, ZBMLParser::kMaxVariableChain> resolving;
        size_t links = 0;
        while (true) {
            const auto entry = name.empty() ? m_variables.end() : m_variables.find(name);
            if (entry == m_variables.end()) {
                g_logger.error("Undefined ZBML variable: {}", name);
                return std::nullopt;
            }
            const auto resolved = resolving.begin() + static_cast<std::ptrdiff_t>(links);
            if (std::find(resolving.begin(), resolved, &*entry) != resolved) {
                g_logger.error("Circular ZBML variable reference: {}", name);
                return std::nullopt;
            }
            if (links == resolving.size()) {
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

    struct Undo
    {
        std::string name;
        std::optional<std::string> previous;
    };

    Variables m_variables;
    std::vector<Undo> m_undo;
};

// Takes the definitions among node's children into the scope, in order.
void defineVariables(const ZBMLNode& node, VariableScope& scope, ZBMLVariables* documentGlobals)
{
    for (const ZBMLNodePtr& child : node.childList()) {
        if (child->isNull() || !isDefinition(*child))
            continue;
        child->setUnique(true);
        const std::string name(trimmed(std::string_view(child->tag()).substr(1)));
        if (name.empty()) {
            g_logger.error("Malformed ZBML variable: {}", child->tag());
            continue;
        }

        std::string text(unquote(child->value()));
        std::string resolved;
        const Resolution resolution = scope.resolveValue(text, resolved);
        if (resolution == Resolution::Unresolved) {
            scope.define(name, std::move(text));
            continue;
        }
        std::string value = resolution == Resolution::Resolved ? std::move(resolved) : std::move(text);
        if (documentGlobals) {
            if (documentGlobals->contains(name))
                g_logger.warning("Overriding global ZBML variable: {}", name);
            (*documentGlobals)[name] = value;
        }
        scope.define(name, std::move(value));
    }
}

void substituteReferences(const ZBMLNode& node, const VariableScope& scope)
{
    for (const ZBMLNodePtr& child : node.childList()) {
        if (child->isNull() || isDefinition(*child))
            continue;
        std::string resolved;
        if (scope.resolveValue(child->value(), resolved) == Resolution::Resolved)
            child->setValue(std::string(unquote(resolved)));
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
    VariableScope variables(scope);
    std::vector<Level> levels;
    auto enter = [&](const ZBMLNode& entered, ZBMLVariables* documentGlobals) {
        const size_t mark = variables.mark();
        defineVariables(entered, variables, documentGlobals);
        substituteReferences(entered, variables);
        levels.push_back({&entered, 0, mark});
    };

    enter(*node, document ? &document->m_globalVariables : nullptr);
    while (!levels.empty()) {
        Level& level = levels.back();
        const std::vector<ZBMLNodePtr>& children = level.node->childList();
        if (level.nextChild < children.size()) {
            const ZBMLNode& child = *children[level.nextChild++];
            if (isWorthEntering(child))
                enter(child, nullptr);
            continue;
        }
        variables.undoTo(level.scopeMark);
        levels.pop_back();
    }
}
