#pragma once

#include "gameconfigdefaults.h"

#include <framework/core/size.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class BitmapFont;
class ConfigManager;
class GameFontSource;
class ZBMLNode;

// The game's tunable constants (g_gameConfig): sprite size, map geometry,
// stack limits, walking and animation timing, text durations and the fonts
// of texts on the map. Each starts at its built-in value; "/data/setup" may
// set any of them when the client starts, and the font choices of
// "config.ini" win over the document's.
//
// The fields are read without locks by the logic thread, the draw-pool
// recording tasks and path searches; they change only in init(),
// loadFonts(), setSpriteScale() and the script setters.
class GameConfig
{
public:
    static constexpr std::string_view kDocumentName = "/data/setup";

    GameConfig();
    ~GameConfig();
    GameConfig(const GameConfig&) = delete;
    GameConfig& operator=(const GameConfig&) = delete;

    // Reads "/data/setup.zbml", then the font overrides of g_configs. A
    // document that is missing or does not read is logged; what was read
    // before the failure stays, the rest keeps its built-in values. An
    // integer that does not fit its field is such a failure.
    void init();
    void init(const ConfigManager& configs);
    // Font texts that describe TrueType fonts are loaded and replaced by the
    // fonts' names; then the five fonts are looked up by name, and the
    // widget font becomes the one new widgets start with.
    void loadFonts();
    void terminate();

    // The font manager that loadFonts() asks.
    void setFontSource(GameFontSource* source) { m_fontSource = source; }
    GameFontSource* getFontSource() const { return m_fontSource; }

    // The sprite size times the sprite scale, at most 255: the size every
    // drawing and layout works with.
    uint8_t getSpriteSize() const { return m_effectiveSpriteSize; }
    uint8_t getBaseSpriteSize() const { return m_spriteSize; }
    uint8_t getSpriteScale() const { return m_spriteScale; }
    // Set by the sprite loaders.
    void setSpriteScale(uint8_t scale);
    uint16_t getLastSupportedVersion() const { return m_lastSupportedVersion; }
    bool isDrawingTyping() const { return m_drawTyping; }
    const std::string& getTypingIcon() const { return m_typingIcon; }

    const Size& getViewport() const { return m_viewport; }
    uint8_t getMaxZ() const { return m_maxZ; }
    uint8_t getSeaFloor() const { return m_seaFloor; }
    uint8_t getUndergroundFloor() const { return m_undergroundFloor; }
    uint8_t getAwareUndergroundFloorRange() const { return m_awareUndergroundFloorRange; }
    bool isExtendedViewUI() const { return m_extendedViewUI; }

    uint8_t getMaxElevation() const { return m_maxElevation; }
    uint8_t getMaxThings() const { return m_maxThings; }
    uint8_t getTransparentFloorViewRange() const { return m_transparentFloorViewRange; }

    bool isDrawingInformationByWidget() const { return m_drawInformationByWidget; }
    bool isForcingNewWalkingFormula() const { return m_forceNewWalkingFormula; }
    bool isAdjustCreatureInformationBasedCropSize() const { return m_adjustCreatureInformationBasedCropSize; }
    bool isUseCropSizeForUIDraw() const { return m_useCropSizeForUIDraw; }
    bool isAnimatingNameplateHealth() const { return m_animateNameplateHealth; }
    void setAnimateNameplateHealth(bool animate) { m_animateNameplateHealth = animate; }
    bool isAnimatingNameplateMana() const { return m_animateNameplateMana; }
    void setAnimateNameplateMana(bool animate) { m_animateNameplateMana = animate; }
    int getUiBarAnimationSpeed() const { return m_uiBarAnimationSpeed; }
    // Below 1 counts as 1.
    void setUiBarAnimationSpeed(int speed);
    bool isShowingDeathAnimation() const { return m_showDeathAnimation; }
    void setShowDeathAnimation(bool show) { m_showDeathAnimation = show; }
    uint16_t getShieldBlinkTicks() const { return m_shieldBlinkTicks; }
    uint16_t getVolatileSquareDuration() const { return m_volatileSquareDuration; }
    double getCreatureDiagonalWalkSpeed() const { return m_creatureDiagonalWalkSpeed; }

    double getPlayerDiagonalWalkSpeed() const { return m_playerDiagonalWalkSpeed; }

    uint16_t getInvisibleTicksPerFrame() const { return m_invisibleTicksPerFrame; }
    uint16_t getItemTicksPerFrame() const { return m_itemTicksPerFrame; }
    uint16_t getEffectTicksPerFrame() const { return m_effectTicksPerFrame; }
    uint16_t getMissileTicksPerFrame() const { return m_missileTicksPerFrame; }
    uint16_t getAnimatedTextDuration() const { return m_animatedTextDuration; }
    uint16_t getStaticDurationPerCharacter() const { return m_staticDurationPerCharacter; }
    uint16_t getMinStaticTextDuration() const { return m_minStaticTextDuration; }

    // The font texts: names, or TrueType descriptions until loadFonts().
    const std::string& getCreatureTextFontText() const { return m_fontTexts[CreatureText]; }
    const std::string& getAnimatedTextFontText() const { return m_fontTexts[AnimatedText]; }
    const std::string& getStaticTextFontText() const { return m_fontTexts[StaticText]; }
    const std::string& getWidgetFontText() const { return m_fontTexts[WidgetText]; }
    const std::string& getItemCountFontText() const { return m_fontTexts[ItemCount]; }

    // The loaded fonts; null before loadFonts().
    const std::shared_ptr<BitmapFont>& getCreatureTextFont() const { return m_fonts[CreatureText]; }
    const std::shared_ptr<BitmapFont>& getAnimatedTextFont() const { return m_fonts[AnimatedText]; }
    const std::shared_ptr<BitmapFont>& getStaticTextFont() const { return m_fonts[StaticText]; }
    const std::shared_ptr<BitmapFont>& getWidgetTextFont() const { return m_fonts[WidgetText]; }
    const std::shared_ptr<BitmapFont>& getItemCountFont() const { return m_fonts[ItemCount]; }
    // Their names; empty before loadFonts().
    const std::string& getCreatureNameFontName() const { return m_fontNames[CreatureText]; }
    const std::string& getAnimatedTextFontName() const { return m_fontNames[AnimatedText]; }
    const std::string& getStaticTextFontName() const { return m_fontNames[StaticText]; }
    const std::string& getWidgetTextFontName() const { return m_fontNames[WidgetText]; }

private:
    // The five fonts, in the order in which they are loaded.
    enum FontRole : uint8_t {
        CreatureText,
        AnimatedText,
        StaticText,
        WidgetText,
        ItemCount,
        FontRoleCount,
    };

    void readDocument();
    void readGameSection(const ZBMLNode& section);
    void readMapSection(const ZBMLNode& section);
    void readTileSection(const ZBMLNode& section);
    void readCreatureSection(const ZBMLNode& section);
    void readPlayerSection(const ZBMLNode& section);
    void readRenderSection(const ZBMLNode& section);
    void readFontSection(const ZBMLNode& section);
    void applyFontOverrides(const ConfigManager& configs);
    void resolveFontText(std::string& text);

    uint8_t m_spriteSize = GameConfigDefaults::kSpriteSize.value;
    uint8_t m_effectiveSpriteSize = GameConfigDefaults::kEffectiveSpriteSize;
    uint8_t m_spriteScale = GameConfigDefaults::kSpriteScaleFactor;
    uint16_t m_lastSupportedVersion = GameConfigDefaults::kLastSupportedVersion.value;
    bool m_drawTyping = GameConfigDefaults::kDrawTyping.value;
    std::string m_typingIcon{GameConfigDefaults::kTypingIcon.value};

    Size m_viewport{GameConfigDefaults::kViewport.value.width, GameConfigDefaults::kViewport.value.height};
    uint8_t m_maxZ = GameConfigDefaults::kMaxZ.value;
    uint8_t m_seaFloor = GameConfigDefaults::kSeaFloor.value;
    uint8_t m_undergroundFloor = GameConfigDefaults::kUndergroundFloor.value;
    uint8_t m_awareUndergroundFloorRange = GameConfigDefaults::kAwareUndergroundFloorRange.value;
    bool m_extendedViewUI = GameConfigDefaults::kExtendedViewUI.value;

    uint8_t m_maxElevation = GameConfigDefaults::kMaxElevation.value;
    uint8_t m_maxThings = GameConfigDefaults::kMaxThings.value;
    uint8_t m_transparentFloorViewRange = GameConfigDefaults::kTransparentFloorViewRange.value;

    bool m_drawInformationByWidget = GameConfigDefaults::kDrawInformationByWidget.value;
    bool m_forceNewWalkingFormula = GameConfigDefaults::kForceNewWalkingFormula.value;
    bool m_adjustCreatureInformationBasedCropSize = GameConfigDefaults::kAdjustCreatureInformationBasedCropSize.value;
    bool m_useCropSizeForUIDraw = GameConfigDefaults::kUseCropSizeForUIDraw.value;
    bool m_animateNameplateHealth = GameConfigDefaults::kAnimateNameplateHealth;
    bool m_animateNameplateMana = GameConfigDefaults::kAnimateNameplateMana;
    int m_uiBarAnimationSpeed = GameConfigDefaults::kUiBarAnimationSpeed;
    bool m_showDeathAnimation = GameConfigDefaults::kShowDeathAnimation;
    uint16_t m_shieldBlinkTicks = GameConfigDefaults::kShieldBlinkTicks.value;
    uint16_t m_volatileSquareDuration = GameConfigDefaults::kVolatileSquareDuration.value;
    double m_creatureDiagonalWalkSpeed = GameConfigDefaults::kCreatureDiagonalWalkSpeed.value;

    double m_playerDiagonalWalkSpeed = GameConfigDefaults::kPlayerDiagonalWalkSpeed.value;

    uint16_t m_invisibleTicksPerFrame = GameConfigDefaults::kInvisibleTicksPerFrame.value;
    uint16_t m_itemTicksPerFrame = GameConfigDefaults::kItemTicksPerFrame.value;
    uint16_t m_effectTicksPerFrame = GameConfigDefaults::kEffectTicksPerFrame.value;
    uint16_t m_missileTicksPerFrame = GameConfigDefaults::kMissileTicksPerFrame.value;
    uint16_t m_animatedTextDuration = GameConfigDefaults::kAnimatedTextDuration.value;
    uint16_t m_staticDurationPerCharacter = GameConfigDefaults::kStaticDurationPerCharacter.value;
    uint16_t m_minStaticTextDuration = GameConfigDefaults::kMinStaticTextDuration.value;

    std::array<std::string, FontRoleCount> m_fontTexts;
    std::array<std::shared_ptr<BitmapFont>, FontRoleCount> m_fonts;
    std::array<std::string, FontRoleCount> m_fontNames;
    GameFontSource* m_fontSource = nullptr;
};

extern GameConfig g_gameConfig;
