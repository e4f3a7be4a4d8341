#pragma once

#include "declarations.h"
#include "uigamewidget.h"

#include <framework/core/color.h>
#include <framework/graphics/gl/declarations.h>

#include <cstdint>

// A widget that shows one sprite of the loaded sprite file, scaled into its
// padding rectangle and tinted by its sprite colour. Until a sprite file is
// loaded there is nothing to show, and the sprite setters do nothing.
class UISprite : public UIGameWidget
{
public:
    void drawSelf(DrawPoolType pool) override;

    // 0 removes the sprite; so does an id above 65535, which no sprite has.
    void setSpriteId(int id);
    void clearSprite();
    int getSpriteId() const { return m_spriteId; }
    void setSpriteColor(const Color& color) { m_spriteColor = color; }
    const Color& getSpriteColor() const { return m_spriteColor; }
    void setSpriteVisible(bool visible) { m_spriteVisible = visible; }
    bool isSpriteVisible() const { return m_spriteVisible; }
    bool hasSprite() const { return m_spriteTexture != nullptr; }
    const TexturePtr& getSpriteTexture() const { return m_spriteTexture; }

protected:
    // After the widget's keys.
    void applyCustomStyle(const ZBMLNodePtr& styleNode) override;

private:
    TexturePtr m_spriteTexture;
    uint16_t m_spriteId = 0;
    Color m_spriteColor = Color::white;
    bool m_spriteVisible = true;
};
