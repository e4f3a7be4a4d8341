/*
 * Reads a style's children once into one entry each and keeps the result on the style node, so
 * that later applications can skip the parsing. keepWith makes and stores the form, of finds it
 * again, and both accept a stored one just while describes matches it child by child. Null
 * children have an entry too, which keeps the indexes of both lists equal.
 */
#include "resolvedstyle.h"

#include "stylepasskeys.h"

#include <exception>
#include <typeinfo>

ResolvedStyle::ResolvedStyle(const ZBMLNode& style)
{
    const ZBMLNodeList& children = style.childList();
    m_properties.reserve(children.size());
    for (const ZBMLNodePtr& child : children) {
        Property& property = m_properties.emplace_back();
        property.node = child;
        property.revision = child->revision();
        if (child->isNull())
            continue;
        const std::string_view tag = child->tag();
        m_hasScriptFields = m_hasScriptFields || (tag.size() > 1 && (tag[0] == '@' || tag[0] == '&'));
        m_hasExpressions = m_hasExpressions || tag.starts_with('!');
        m_hasId = m_hasId || tag == "id";
        const BaseProperty kind = basePropertyOf(tag);
        if (kind == BaseProperty::None) {
            m_hasImageProperties = m_hasImageProperties || mayNameImageStyleKey(tag);
            m_hasTextProperties = m_hasTextProperties || mayNameTextStyleKey(tag);
            continue;
        }
        // Set before the read, so that a throw or an empty result leaves the child to be applied
        // from its node.
        property.use = Use::Node;
        try {
            if (const std::optional<BaseStyleValue> value = readBaseStyleValue(kind, *child)) {
                property.value = *value;
                property.use = Use::Value;
            }
        } catch (const std::exception&) {
            // Applied from the node, which throws there with its message.
        }
    }
}

const ResolvedStyle& ResolvedStyle::keepWith(ZBMLNode& style)
{
    if (const ResolvedStyle* kept = of(style))
        return *kept;
    auto resolved = std::make_shared<const ResolvedStyle>(style);
    // Taken before the move, which leaves the local pointer empty.
    const ResolvedStyle& made = *resolved;
    style.setMemo(std::move(resolved));
    return made;
}

const ResolvedStyle* ResolvedStyle::of(const ZBMLNode& style)
{
    const ZBMLNodeMemo* memo = style.memo().get();
    // The node may carry another kind of memo; the exact type match is what makes the static_cast
    // below valid.
    if (!memo || typeid(*memo) != typeid(ResolvedStyle))
        return nullptr;
    const auto* resolved = static_cast<const ResolvedStyle*>(memo);
    return resolved->describes(style) ? resolved : nullptr;
}

bool ResolvedStyle::describes(const ZBMLNode& style) const
{
    const ZBMLNodeList& children = style.childList();
    if (children.size() != m_properties.size())
        return false;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] != m_properties[i].node || children[i]->revision() != m_properties[i].revision)
            return false;
    }
    return true;
}
