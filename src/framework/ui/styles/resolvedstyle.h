#pragma once

// A style's properties read once from their texts, kept with the style node
// (ZBMLNode::memo). The widgets made from a stored style hold copies of it
// that share its property nodes, and with them this form: each applies the
// values read here instead of reading every text again.
//
// It describes a node while the node's child list holds exactly the nodes
// it was read from, each unchanged since (ZBMLNode::revision). A node it
// does not describe, a merged or evaluated copy for instance, is applied
// property by property as before.
// NOTE: an application asks once, as it begins: native code that changed
// the style's nodes from a callback of that same application would not be
// seen by it (scripts cannot: they are given copies of nodes).

#include "basestylevalues.h"

#include <framework/resources/zbmlnode.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ResolvedStyle final : public ZBMLNodeMemo
{
public:
    // How a child takes part in the base properties' pass.
    enum class Use : uint8_t {
        // A null child, or a key that names no base property.
        None,
        // Its value, read here, goes to its setters.
        Value,
        // It is applied from its node, at each application: its setters
        // read more than its text, or its text does not read (which throws
        // there, as it always has).
        Node,
    };

    struct Property
    {
        ZBMLNodePtr node;
        uint32_t revision = 0;
        Use use = Use::None;
        BaseStyleValue value;
    };

    // The style's resolved form: the one it has when that describes it,
    // otherwise a new one, which it keeps.
    static const ResolvedStyle& keepWith(ZBMLNode& style);
    // The style's resolved form, when it has one that describes it.
    static const ResolvedStyle* of(const ZBMLNode& style);

    explicit ResolvedStyle(const ZBMLNode& style);

    const std::vector<Property>& properties() const { return m_properties; }
    // Whether some child is an "@" or "&" field, or a "!" expression.
    bool hasScriptFields() const { return m_hasScriptFields; }
    bool hasExpressions() const { return m_hasExpressions; }
    // Whether some child may be a key of the image or the text passes.
    bool hasImageProperties() const { return m_hasImageProperties; }
    bool hasTextProperties() const { return m_hasTextProperties; }
    // Whether some child is an "id".
    bool hasId() const { return m_hasId; }

private:
    bool describes(const ZBMLNode& style) const;

    std::vector<Property> m_properties;
    bool m_hasScriptFields = false;
    bool m_hasExpressions = false;
    bool m_hasImageProperties = false;
    bool m_hasTextProperties = false;
    bool m_hasId = false;
};
