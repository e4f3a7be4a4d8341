#pragma once

#include <client/assets/const.h>
#include <framework/core/color.h>

#include <cstdint>
#include <string>
#include <utility>

// The colour of an outfit palette index. The palette has 133 entries, 7 rows
// of 19: column 0 of each row is a grey, the other columns are hues. Any other
// index is read as index 0, which is white.
Color getOutfitColor(int index);

// The look of a creature (or, with the item category, the item it shows) with
// its mount, familiar and decorations. Each of the four palette indexes keeps
// the colour it stands for beside it, so drawing never recomputes a colour.
class Outfit
{
public:
    static constexpr int kPaletteSize = 133;

    ThingCategory getCategory() const { return m_category; }
    uint16_t getLookType() const { return m_lookType; }
    // The item id shown when the category is item.
    uint16_t getAuxType() const { return m_auxType; }
    uint16_t getMount() const { return m_mount; }
    uint16_t getFamiliar() const { return m_familiar; }
    uint16_t getWings() const { return m_wings; }
    uint16_t getAura() const { return m_aura; }
    uint16_t getEffect() const { return m_effect; }
    const std::string& getShader() const { return m_shader; }
    uint8_t getHead() const { return m_head; }
    uint8_t getBody() const { return m_body; }
    uint8_t getLegs() const { return m_legs; }
    uint8_t getFeet() const { return m_feet; }
    uint8_t getAddons() const { return m_addons; }
    const Color& getHeadColor() const { return m_headColor; }
    const Color& getBodyColor() const { return m_bodyColor; }
    const Color& getLegsColor() const { return m_legsColor; }
    const Color& getFeetColor() const { return m_feetColor; }

    void setCategory(ThingCategory category) { m_category = category; }
    void setLookType(uint16_t lookType) { m_lookType = lookType; }
    void setAuxType(uint16_t auxType) { m_auxType = auxType; }
    void setMount(uint16_t mount) { m_mount = mount; }
    void setFamiliar(uint16_t familiar) { m_familiar = familiar; }
    void setWings(uint16_t wings) { m_wings = wings; }
    void setAura(uint16_t aura) { m_aura = aura; }
    void setEffect(uint16_t effect) { m_effect = effect; }
    void setShader(std::string shader) { m_shader = std::move(shader); }
    void setAddons(uint8_t addons) { m_addons = addons; }
    // The look a transform effect lends its creature; not compared.
    bool isTransform() const { return m_transform; }
    void setTransform(bool transform) { m_transform = transform; }
    // Each stores a palette index and refreshes its cached colour.
    void setHead(uint8_t index) { setColorIndex(m_head, m_headColor, index); }
    void setBody(uint8_t index) { setColorIndex(m_body, m_bodyColor, index); }
    void setLegs(uint8_t index) { setColorIndex(m_legs, m_legsColor, index); }
    void setFeet(uint8_t index) { setColorIndex(m_feet, m_feetColor, index); }

    // The cached colours follow from the indexes and are not compared.
    bool operator==(const Outfit& other) const;

private:
    static void setColorIndex(uint8_t& current, Color& cached, uint8_t index)
    {
        if (index == current)
            return;
        current = index;
        cached = getOutfitColor(index);
    }

    ThingCategory m_category = ThingInvalidCategory;
    uint16_t m_lookType = 0;
    uint16_t m_auxType = 0;
    uint16_t m_mount = 0;
    uint16_t m_familiar = 0;
    uint16_t m_wings = 0;
    uint16_t m_aura = 0;
    uint16_t m_effect = 0;
    std::string m_shader;
    uint8_t m_head = 0;
    uint8_t m_body = 0;
    uint8_t m_legs = 0;
    uint8_t m_feet = 0;
    uint8_t m_addons = 0;
    bool m_transform = false;
    Color m_headColor = Color::white;
    Color m_bodyColor = Color::white;
    Color m_legsColor = Color::white;
    Color m_feetColor = Color::white;
};
