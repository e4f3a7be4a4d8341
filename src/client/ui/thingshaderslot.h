#pragma once

#include <string>
#include <string_view>

class Thing;

// The shader name of a widget that shows one thing. The name applies to
// the thing, not to the widget: the thing stores the id of the program of
// that name and draws with it wherever it is drawn. The widget's own shader
// (UIWidget::setShader) is left alone.
class ThingShaderSlot
{
public:
    // Stores the name and applies it to the shown thing, when there is one.
    void set(std::string_view name, Thing* shown);
    // The shader id of the stored name on the thing: none for an empty name
    // or a name that no registered program has.
    void applyTo(Thing& thing) const;
    const std::string& getName() const { return m_name; }

    // Whether the shown thing's shader id names a registered program.
    static bool isApplied(const Thing* shown);

private:
    std::string m_name;
};
