// Markup overrides of loaded thing types: opacity, a custom image for the
// first phase and the full-ground bit, per category and client id.

#include "thingtype.h"
#include "thingtypemanager.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/lua/casttypes.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlnode.h>

#include <charconv>
#include <exception>
#include <optional>

namespace {

std::optional<ThingCategory> overrideCategory(std::string_view tag)
{
    if (tag == "items")
        return ThingCategoryItem;
    if (tag == "creatures")
        return ThingCategoryCreature;
    if (tag == "effects")
        return ThingCategoryEffect;
    if (tag == "missiles")
        return ThingCategoryMissile;
    return std::nullopt;
}

uint16_t overrideId(std::string_view tag)
{
    uint16_t id = 0;
    const auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), id);
    if (tag.empty() || error != std::errc() || end != tag.data() + tag.size()) {
        stdext::cast_exception failure;
        stdext::setCastTypes<std::string, uint16_t>(failure);
        throw failure;
    }
    return id;
}

void applyOverride(ThingType& type, const ZBMLNode& node)
{
    const std::string_view tag = node.tag();
    if (tag == "opacity")
        type.setOpacity(node.value<float>());
    else if (tag == "image")
        type.setCustomImage(node.value<std::string>());
    else if (tag == "full-ground")
        // NOTE: "true" clears the bit and "false" sets it; override files
        // are written for this reading.
        type.setFlag(ThingFlagFullGround, !node.value<bool>());
}

}

bool ThingTypeManager::loadZbml(const std::string& file)
{
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(g_resources.guessFilePath(file, "zbml"), {});
        for (const ZBMLNodePtr& categoryNode : document->children()) {
            const std::optional<ThingCategory> category = overrideCategory(categoryNode->tag());
            if (!category)
                throw ZBMLException(*categoryNode, "not a valid thing category");
            for (const ZBMLNodePtr& idNode : categoryNode->children()) {
                ThingType* type = getThingTypePtr(overrideId(idNode->tag()), *category);
                // The shared null type stands in every unused slot: it is
                // no type of its own to change.
                if (!type || type->isNull())
                    throw ZBMLException(*idNode, "thing not found");
                for (const ZBMLNodePtr& valueNode : idNode->children())
                    applyOverride(*type, *valueNode);
            }
        }
        return true;
    } catch (const std::exception& error) {
        g_logger.error("Failed to read dat zbml '{}': {}'", file, error.what());
        return false;
    }
}
