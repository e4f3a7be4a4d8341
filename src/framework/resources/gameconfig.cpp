#include "gameconfig.h"

#include "configmanager.h"
#include "gamefontsource.h"
#include "gamefonttext.h"
#include "resourcemanager.h"
#include "zbmldocument.h"
#include "zbmlexception.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

using namespace GameConfigDefaults;

constexpr std::string_view kGameSection = "game";
constexpr std::string_view kMapSection = "map";
constexpr std::string_view kTileSection = "tile";
constexpr std::string_view kCreatureSection = "creature";
constexpr std::string_view kPlayerSection = "player";
constexpr std::string_view kRenderSection = "render";
constexpr std::string_view kFontSection = "font";

// An integer of the document in a field of type T; one that does not fit
// is refused, not cut to its low bits (a max-z of 300 is no floor 44).
template<typename T>
T readInteger(const ZBMLNode& node)
{
    const int value = node.value<int>();
    constexpr int lowest = std::numeric_limits<T>::min();
    constexpr int highest = std::numeric_limits<T>::max();
    if (value < lowest || value > highest)
        throw ZBMLException(node, fmt::format("value {} of '{}' is not within {}..{}", value, node.tag(), lowest, highest));
    return static_cast<T>(value);
}

uint8_t effectiveSpriteSize(uint8_t spriteSize, uint8_t scale)
{
    return static_cast<uint8_t>(std::min(255, spriteSize * scale));
}

}

GameConfig::GameConfig()
    : m_fontTexts{std::string(kCreatureTextFont.value), std::string(kAnimatedTextFont.value), std::string(kStaticTextFont.value),
          std::string(kWidgetFont.value), std::string(kItemCountFont.value)}
{}

GameConfig::~GameConfig() = default;

void GameConfig::init()
{
    init(g_configs);
}

void GameConfig::init(const ConfigManager& configs)
{
    readDocument();
    applyFontOverrides(configs);
}

void GameConfig::readDocument()
{
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(g_resources.guessFilePath(std::string(kDocumentName), "zbml"), {});
        for (const ZBMLNodePtr& section : document->children()) {
            if (section->tag() == kGameSection)
                readGameSection(*section);
            else if (section->tag() == kFontSection)
                readFontSection(*section);
        }
    } catch (const std::exception& e) {
        g_logger.error("Failed to read config zbml '{}': {}'", kDocumentName, e.what());
    }
}

void GameConfig::readGameSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        const std::string& tag = node->tag();
        if (tag == kSpriteSize.key) {
            m_spriteSize = std::max<uint8_t>(1, readInteger<uint8_t>(*node));
            m_effectiveSpriteSize = effectiveSpriteSize(m_spriteSize, m_spriteScale);
        } else if (tag == kLastSupportedVersion.key) {
            m_lastSupportedVersion = readInteger<uint16_t>(*node);
        } else if (tag == kDrawTyping.key) {
            m_drawTyping = node->value<bool>();
        } else if (tag == kTypingIcon.key) {
            m_typingIcon = node->value<std::string>();
        } else if (tag == kMapSection) {
            readMapSection(*node);
        } else if (tag == kTileSection) {
            readTileSection(*node);
        } else if (tag == kCreatureSection) {
            readCreatureSection(*node);
        } else if (tag == kPlayerSection) {
            readPlayerSection(*node);
        } else if (tag == kRenderSection) {
            readRenderSection(*node);
        }
    }
}

void GameConfig::readMapSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        const std::string& tag = node->tag();
        if (tag == kViewport.key)
            m_viewport = node->value<Size>();
        else if (tag == kMaxZ.key)
            m_maxZ = readInteger<uint8_t>(*node);
        else if (tag == kSeaFloor.key)
            m_seaFloor = readInteger<uint8_t>(*node);
        else if (tag == kUndergroundFloor.key)
            m_undergroundFloor = readInteger<uint8_t>(*node);
        else if (tag == kAwareUndergroundFloorRange.key)
            m_awareUndergroundFloorRange = readInteger<uint8_t>(*node);
        else if (tag == kExtendedViewUI.key)
            m_extendedViewUI = node->value<bool>();
    }
}

void GameConfig::readTileSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        const std::string& tag = node->tag();
        if (tag == kMaxElevation.key)
            m_maxElevation = readInteger<uint8_t>(*node);
        else if (tag == kMaxThings.key)
            m_maxThings = readInteger<uint8_t>(*node);
        else if (tag == kTransparentFloorViewRange.key)
            m_transparentFloorViewRange = readInteger<uint8_t>(*node);
    }
}

void GameConfig::readCreatureSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        const std::string& tag = node->tag();
        if (tag == kDrawInformationByWidget.key)
            m_drawInformationByWidget = node->value<bool>();
        else if (tag == kForceNewWalkingFormula.key)
            m_forceNewWalkingFormula = node->value<bool>();
        else if (tag == kAdjustCreatureInformationBasedCropSize.key)
            m_adjustCreatureInformationBasedCropSize = node->value<bool>();
        else if (tag == kUseCropSizeForUIDraw.key)
            m_useCropSizeForUIDraw = node->value<bool>();
        else if (tag == kShieldBlinkTicks.key)
            m_shieldBlinkTicks = readInteger<uint16_t>(*node);
        else if (tag == kVolatileSquareDuration.key)
            m_volatileSquareDuration = readInteger<uint16_t>(*node);
        else if (tag == kCreatureDiagonalWalkSpeed.key)
            m_creatureDiagonalWalkSpeed = node->value<double>();
    }
}

void GameConfig::readPlayerSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        if (node->tag() == kPlayerDiagonalWalkSpeed.key)
            m_playerDiagonalWalkSpeed = node->value<double>();
    }
}

void GameConfig::readRenderSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        const std::string& tag = node->tag();
        if (tag == kInvisibleTicksPerFrame.key)
            m_invisibleTicksPerFrame = readInteger<uint16_t>(*node);
        else if (tag == kItemTicksPerFrame.key)
            m_itemTicksPerFrame = readInteger<uint16_t>(*node);
        else if (tag == kEffectTicksPerFrame.key)
            m_effectTicksPerFrame = readInteger<uint16_t>(*node);
        else if (tag == kMissileTicksPerFrame.key)
            m_missileTicksPerFrame = readInteger<uint16_t>(*node);
        else if (tag == kAnimatedTextDuration.key)
            m_animatedTextDuration = readInteger<uint16_t>(*node);
        else if (tag == kStaticDurationPerCharacter.key)
            m_staticDurationPerCharacter = readInteger<uint16_t>(*node);
        else if (tag == kMinStaticTextDuration.key)
            m_minStaticTextDuration = readInteger<uint16_t>(*node);
    }
}

void GameConfig::readFontSection(const ZBMLNode& section)
{
    for (const ZBMLNodePtr& node : section.children()) {
        const std::string& tag = node->tag();
        if (tag == kCreatureTextFont.key)
            m_fontTexts[CreatureText] = node->value<std::string>();
        else if (tag == kAnimatedTextFont.key)
            m_fontTexts[AnimatedText] = node->value<std::string>();
        else if (tag == kStaticTextFont.key)
            m_fontTexts[StaticText] = node->value<std::string>();
        else if (tag == kWidgetFont.key)
            m_fontTexts[WidgetText] = node->value<std::string>();
        else if (tag == kItemCountFont.key)
            m_fontTexts[ItemCount] = node->value<std::string>();
    }
}

// The item count font has no override.
void GameConfig::applyFontOverrides(const ConfigManager& configs)
{
    const auto overrideWith = [](std::string& text, const std::string& chosen) {
        if (!chosen.empty())
            text = chosen;
    };
    overrideWith(m_fontTexts[WidgetText], configs.getWidgetFont());
    overrideWith(m_fontTexts[StaticText], configs.getStaticTextFont());
    overrideWith(m_fontTexts[AnimatedText], configs.getAnimatedTextFont());
    overrideWith(m_fontTexts[CreatureText], configs.getCreatureTextFont());
}

void GameConfig::loadFonts()
{
    if (!m_fontSource) {
        g_logger.error("game fonts cannot be loaded: no font manager is installed");
        return;
    }
    for (std::string& text : m_fontTexts)
        resolveFontText(text);
    for (int role = 0; role < FontRoleCount; ++role) {
        GameFontSource::Font found = m_fontSource->getFont(m_fontTexts[role]);
        m_fonts[role] = std::move(found.font);
        m_fontNames[role] = m_fonts[role] ? std::move(found.name) : std::string();
    }
    if (m_fonts[WidgetText])
        m_fontSource->setDefaultWidgetFont(m_fonts[WidgetText]);
}

void GameConfig::resolveFontText(std::string& text)
{
    const std::optional<TrueTypeFontRequest> request = parseTrueTypeFontText(text);
    if (!request)
        return;
    std::string name = m_fontSource->loadTTFFont(request->file, request->size, request->strokeWidth, request->strokeColor);
    if (!name.empty())
        text = std::move(name);
}

void GameConfig::terminate()
{
    for (std::shared_ptr<BitmapFont>& font : m_fonts)
        font.reset();
    for (std::string& name : m_fontNames)
        name.clear();
}

void GameConfig::setSpriteScale(uint8_t scale)
{
    m_spriteScale = scale;
    m_effectiveSpriteSize = effectiveSpriteSize(m_spriteSize, m_spriteScale);
}

void GameConfig::setUiBarAnimationSpeed(int speed)
{
    m_uiBarAnimationSpeed = std::max(1, speed);
}
