/*
 * Fills the game's settings from a markup document and turns its font texts into loaded fonts.
 * init() reads the document through nested tables that pair a tag with a reader, then lets the
 * fonts chosen in ConfigManager replace the document's. loadFonts() comes after init() and needs
 * m_fontSource; it resolves the texts to font names and keeps one font for each role. Values
 * absent from the document stay as they were, and a failed read is logged, not thrown.
 */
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
#include <functional>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

using namespace GameConfigDefaults;

// The game and font sections stand at the top of the document; the others are looked for inside
// the game section.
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
    // Read as int first, so that the range check sees the full value. T's own limits must fit in
    // an int: for a 32-bit unsigned T the highest would become -1 and every value would be
    // refused.
    const int value = node.value<int>();
    constexpr int lowest = std::numeric_limits<T>::min();
    constexpr int highest = std::numeric_limits<T>::max();
    if (value < lowest || value > highest)
        throw ZBMLException(node, fmt::format("value {} of '{}' is not within {}..{}", value, node.tag(), lowest, highest));
    return static_cast<T>(value);
}

template<typename T>
T readField(const ZBMLNode& node)
{
    // bool counts as an integral type in C++, so it is excluded by name to be read as a bool and
    // not as a ranged number.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        return readInteger<T>(node);
    else
        return node.value<T>();
}

using FieldReader = std::function<void(const ZBMLNode&)>;

// The reader holds a reference, so the field must outlive it. Here the fields are members and the
// readers last only for one readFields() call.
template<typename T>
FieldReader into(T& field)
{
    return [&field](const ZBMLNode& node) { field = readField<T>(node); };
}

// Each child of the section is read by the reader of its tag; tags without
// one are left alone.
void readFields(const ZBMLNode& section, std::initializer_list<std::pair<std::string_view, FieldReader>> fields)
{
    // Goes by the order of the document, so when a tag is repeated the last one wins. An exception
    // from a reader ends the walk and leaves the fields already set with their new values.
    for (const ZBMLNodePtr& node : section.children()) {
        const auto field = std::ranges::find(fields, std::string_view(node->tag()), &std::pair<std::string_view, FieldReader>::first);
        if (field != fields.end())
            field->second(*node);
    }
}

// The product is computed as int and capped: 32 at scale 2 gives 64, while 64 at scale 4 gives 256
// and is stored as 255, where a plain cast would make it 0.
uint8_t effectiveSpriteSize(uint8_t spriteSize, uint8_t scale)
{
    return static_cast<uint8_t>(std::min(255, spriteSize * scale));
}

}

// The texts are placed by position, so their order must match the FontRole values that index
// m_fontTexts elsewhere.
GameConfig::GameConfig()
    : m_fontTexts{std::string(kCreatureTextFont.value), std::string(kAnimatedTextFont.value), std::string(kStaticTextFont.value),
          std::string(kWidgetFont.value), std::string(kItemCountFont.value)}
{}

GameConfig::~GameConfig() = default;

// The global manager must have read its ini file by now, or there are no font choices to apply.
void GameConfig::init()
{
    init(g_configs);
}

// The order matters: the other way round, the document would overwrite the fonts the user chose.
// The choices apply even when the document cannot be read, since readDocument() catches the
// failure.
void GameConfig::init(const ConfigManager& configs)
{
    readDocument();
    applyFontOverrides(configs);
}

// One bad value ends the whole read, not just its section: what came before it is kept, and the
// rest stays at the values held before.
void GameConfig::readDocument()
{
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(g_resources.guessFilePath(std::string(kDocumentName), "zbml"), {});
        readFields(*document,
            {
                {kGameSection, [this](const ZBMLNode& node) { readGameSection(node); }},
                {kFontSection, [this](const ZBMLNode& node) { readFontSection(node); }},
            });
    } catch (const std::exception& e) {
        g_logger.error("Failed to read config zbml '{}': {}'", kDocumentName, e.what());
    }
}

void GameConfig::readGameSection(const ZBMLNode& section)
{
    readFields(section,
        {
            {kSpriteSize.key,
                [this](const ZBMLNode& node) {
                    // A size of 0 is raised to 1. The effective size is derived from size and
                    // scale, so it is worked out again here and in setSpriteScale(), and either
                    // can change first.
                    m_spriteSize = std::max<uint8_t>(1, readField<uint8_t>(node));
                    m_effectiveSpriteSize = effectiveSpriteSize(m_spriteSize, m_spriteScale);
                }},
            {kLastSupportedVersion.key, into(m_lastSupportedVersion)},
            {kDrawTyping.key, into(m_drawTyping)},
            {kTypingIcon.key, into(m_typingIcon)},
            {kMapSection, [this](const ZBMLNode& node) { readMapSection(node); }},
            {kTileSection, [this](const ZBMLNode& node) { readTileSection(node); }},
            {kCreatureSection, [this](const ZBMLNode& node) { readCreatureSection(node); }},
            {kPlayerSection, [this](const ZBMLNode& node) { readPlayerSection(node); }},
            {kRenderSection, [this](const ZBMLNode& node) { readRenderSection(node); }},
        });
}

// The fields are set through into(), so a number outside its field's range throws and ends the
// read of the document.
void GameConfig::readMapSection(const ZBMLNode& section)
{
    readFields(section,
        {
            {kViewport.key, into(m_viewport)},
            {kMaxZ.key, into(m_maxZ)},
            {kSeaFloor.key, into(m_seaFloor)},
            {kUndergroundFloor.key, into(m_undergroundFloor)},
            {kAwareUndergroundFloorRange.key, into(m_awareUndergroundFloorRange)},
            {kExtendedViewUI.key, into(m_extendedViewUI)},
        });
}

void GameConfig::readTileSection(const ZBMLNode& section)
{
    readFields(section,
        {
            {kMaxElevation.key, into(m_maxElevation)},
            {kMaxThings.key, into(m_maxThings)},
            {kTransparentFloorViewRange.key, into(m_transparentFloorViewRange)},
        });
}

void GameConfig::readCreatureSection(const ZBMLNode& section)
{
    readFields(section,
        {
            {kDrawInformationByWidget.key, into(m_drawInformationByWidget)},
            {kForceNewWalkingFormula.key, into(m_forceNewWalkingFormula)},
            {kAdjustCreatureInformationBasedCropSize.key, into(m_adjustCreatureInformationBasedCropSize)},
            {kUseCropSizeForUIDraw.key, into(m_useCropSizeForUIDraw)},
            {kShieldBlinkTicks.key, into(m_shieldBlinkTicks)},
            {kVolatileSquareDuration.key, into(m_volatileSquareDuration)},
            {kCreatureDiagonalWalkSpeed.key, into(m_creatureDiagonalWalkSpeed)},
        });
}

void GameConfig::readPlayerSection(const ZBMLNode& section)
{
    readFields(section, {{kPlayerDiagonalWalkSpeed.key, into(m_playerDiagonalWalkSpeed)}});
}

void GameConfig::readRenderSection(const ZBMLNode& section)
{
    readFields(section,
        {
            {kInvisibleTicksPerFrame.key, into(m_invisibleTicksPerFrame)},
            {kItemTicksPerFrame.key, into(m_itemTicksPerFrame)},
            {kEffectTicksPerFrame.key, into(m_effectTicksPerFrame)},
            {kMissileTicksPerFrame.key, into(m_missileTicksPerFrame)},
            {kAnimatedTextDuration.key, into(m_animatedTextDuration)},
            {kStaticDurationPerCharacter.key, into(m_staticDurationPerCharacter)},
            {kMinStaticTextDuration.key, into(m_minStaticTextDuration)},
        });
}

// Stores only the text of each font. Nothing is loaded until loadFonts(), which leaves room for
// the overrides in between.
void GameConfig::readFontSection(const ZBMLNode& section)
{
    readFields(section,
        {
            {kCreatureTextFont.key, into(m_fontTexts[CreatureText])},
            {kAnimatedTextFont.key, into(m_fontTexts[AnimatedText])},
            {kStaticTextFont.key, into(m_fontTexts[StaticText])},
            {kWidgetFont.key, into(m_fontTexts[WidgetText])},
            {kItemCountFont.key, into(m_fontTexts[ItemCount])},
        });
}

// The item count font has no override.
void GameConfig::applyFontOverrides(const ConfigManager& configs)
{
    // An empty choice means none was made, and the text from the document or the default stands.
    const auto overrideWith = [](std::string& text, const std::string& chosen) {
        if (!chosen.empty())
            text = chosen;
    };
    overrideWith(m_fontTexts[WidgetText], configs.getWidgetFont());
    overrideWith(m_fontTexts[StaticText], configs.getStaticTextFont());
    overrideWith(m_fontTexts[AnimatedText], configs.getAnimatedTextFont());
    overrideWith(m_fontTexts[CreatureText], configs.getCreatureTextFont());
}

// Without a font source this logs an error and leaves the fonts as they are.
void GameConfig::loadFonts()
{
    if (!m_fontSource) {
        g_logger.error("game fonts cannot be loaded: no font manager is installed");
        return;
    }
    // Runs before the lookup because getFont() is given the resolved name, not the TrueType
    // description.
    for (std::string& text : m_fontTexts)
        resolveFontText(text);
    for (int role = 0; role < FontRoleCount; ++role) {
        GameFontSource::Font found = m_fontSource->getFont(m_fontTexts[role]);
        m_fonts[role] = std::move(found.font);
        // Tests the stored font, because found.font has just been moved from. A role without a
        // font gets an empty name.
        m_fontNames[role] = m_fonts[role] ? std::move(found.name) : std::string();
    }
    // When the widget font was not found, the source keeps the default it has.
    if (m_fonts[WidgetText])
        m_fontSource->setDefaultWidgetFont(m_fonts[WidgetText]);
}

// Replaces a TrueType description with the name under which the source loaded it. Text that does
// not parse as one is taken as a font name already, and a failed load keeps the description. It
// uses m_fontSource unchecked, so loadFonts() tests that first.
void GameConfig::resolveFontText(std::string& text)
{
    const std::optional<TrueTypeFontRequest> request = parseTrueTypeFontText(text);
    if (!request)
        return;
    std::string name = m_fontSource->loadTTFFont(request->file, request->size, request->strokeWidth, request->strokeColor);
    if (!name.empty())
        text = std::move(name);
}

// Lets go of this object's share of each font; one still held elsewhere lives on. The font texts
// are kept, so loadFonts() can run again without init().
void GameConfig::terminate()
{
    for (std::shared_ptr<BitmapFont>& font : m_fonts)
        font.reset();
    for (std::string& name : m_fontNames)
        name.clear();
}

// The scale is stored as given, and only the product is capped: size 32 at scale 10 gives 320,
// stored as 255.
void GameConfig::setSpriteScale(uint8_t scale)
{
    m_spriteScale = scale;
    m_effectiveSpriteSize = effectiveSpriteSize(m_spriteSize, m_spriteScale);
}

void GameConfig::setUiBarAnimationSpeed(int speed)
{
    // Zero and negative speeds become 1.
    m_uiBarAnimationSpeed = std::max(1, speed);
}
