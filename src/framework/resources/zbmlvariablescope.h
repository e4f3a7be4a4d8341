#pragma once

#include "zbmldeclarations.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The variables in sight of one node of a tree being walked. One map serves
// the whole walk: a node's definitions go in when the walk enters it and are
// undone when it leaves, so that no scope is ever copied.
class ZBMLVariableScope
{
public:
    enum class Resolution {
        NoReference,
        Unresolved,
        Resolved,
    };

    // How a failed resolution is told: the variables pass logs it, the parse
    // that substitutes as it reads only learns of it.
    enum class Problems {
        Logged,
        Silent,
    };

    explicit ZBMLVariableScope(const ZBMLVariables& inherited);

    void define(std::string_view name, std::string text);
    size_t mark() const { return m_undo.size(); }
    void undoTo(size_t mark);

    // What a "$name" text stands for, through a chain of references; the
    // result views the scope and lasts until it changes.
    Resolution resolveValue(std::string_view text, std::string_view& resolved, Problems problems) const;

    // A definition's name, from its tag "&name"; empty for a malformed one.
    static std::string_view definitionName(std::string_view tag);
    static bool isDefinitionTag(std::string_view tag) { return tag.starts_with('&'); }
    // A text without its quotes, single or double, and the blanks around it.
    static std::string_view unquote(std::string_view text);

private:
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using Variables = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;

    struct Undo
    {
        std::string name;
        std::optional<std::string> previous;
    };

    std::optional<std::string_view> resolveVariable(std::string_view name, Problems problems) const;

    Variables m_variables;
    std::vector<Undo> m_undo;
};
