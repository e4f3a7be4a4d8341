#pragma once

// CSS texts to the values of a widget's flex fields. The keyword readers
// lower-case the text and compare it exactly; the number readers take only
// a text that is one whole finite number.

#include <cstdint>
#include <optional>
#include <string_view>

// A flex-basis: its unit (0 auto, 1 pixels, 2 percent, 3 content) and value.
struct FlexBasis
{
    enum Unit : uint8_t {
        Auto = 0,
        Pixels = 1,
        Percent = 2,
        Content = 3,
    };
    Unit unit = Auto;
    float value = 0;
};

// A widget's flex values, as a container (direction, wrap, justification,
// alignment of items and lines, gaps) and as an item (alignment, order,
// grow, shrink, basis); the enumerations as the readers give them.
struct FlexValues
{
    uint8_t direction = 0;
    uint8_t wrap = 0;
    uint8_t justifyContent = 0;
    uint8_t alignItems = 0;
    uint8_t alignContent = 0;
    uint8_t alignSelf = 0;
    int32_t rowGap = 0;
    int32_t columnGap = 0;
    int32_t order = 0;
    float grow = 0;
    float shrink = 1;
    FlexBasis basis;
};

namespace Fw {

uint8_t parseFlexDirection(std::string_view text);
uint8_t parseFlexWrap(std::string_view text);
uint8_t parseJustifyContent(std::string_view text);
uint8_t parseAlignItems(std::string_view text);
uint8_t parseAlignContent(std::string_view text);
uint8_t parseAlignSelf(std::string_view text);
int parseGapLength(std::string_view text);
FlexBasis parseFlexBasis(std::string_view text);

}

namespace stdext {

// The whole (trimmed elsewhere) text as a finite number; none for "nan",
// "inf", a number out of range or any trailing character.
std::optional<double> parseWholeFloat(std::string_view text);
std::optional<int> parseWholeInt(std::string_view text);

}
