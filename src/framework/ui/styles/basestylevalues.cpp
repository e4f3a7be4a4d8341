// Reading the base style properties' texts. Nothing here looks at a widget:
// the value of a property is the same for every widget a style makes.

#include "basestylevalues.h"

#include <framework/ui/uitranslator.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/cast.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlnode.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <unordered_map>

namespace basestyletext {

// The result is a whole number of whatever unit the text had, so a caller that cares about the
// unit has to take it off the text itself, as readPositionOffset does.
int lengthOf(std::string_view text)
{
    // The clamp works on 64 bits and comes before the cast, so a length beyond int stops at its
    // limit instead of wrapping: 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<int64_t>(stdext::stringToRoundedInt(text), INT32_MIN, INT32_MAX));
}

// The result is a string of its own. A caller that keeps views into it, as readPositionOffset
// does, has to hold it in a local for as long as the views are used.
std::string lowered(std::string_view text)
{
    std::string copy(text);
    stdext::tolower(copy);
    return copy;
}

} // namespace basestyletext

namespace {

// Whether the text is the word, in any case of its ASCII letters.
bool isWordIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    // Just the text's side is folded, so lowerWord has to be given in lower case: with "AUTO" as
    // the word, not even the text "AUTO" would match.
    const auto lowerOf = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal reads as many characters of the
    // word as the text has, and would run past the end of a shorter word.
    return text.size() == lowerWord.size() &&
        std::equal(text.begin(), text.end(), lowerWord.begin(), [&](char a, char b) { return lowerOf(a) == b; });
}

// Takes the word with blanks around it and in any case, so " Auto " counts as well as "auto".
bool isAutoValue(std::string_view text)
{
    return isWordIgnoringCase(stdext::trimmed(text), "auto");
}

// Reads the node as a string and not as an int, so that a value with a unit goes through the same
// rounding and clamping as the pieces of a shorthand: "12px" gives 12.
int lengthOfNode(const ZBMLNode& node)
{
    return basestyletext::lengthOf(node.value<std::string>());
}

// The first four pieces of a shorthand, and how many there are in all
// (counted up to five: more than four is all that matters).
struct ShorthandPieces
{
    // Views into the text that was split, so that text has to outlive this struct. Slots past the
    // count stay empty views.
    std::array<std::string_view, 4> first;
    uint8_t count = 0;
};

// The runs of the value between blanks, none empty; with `trim`, each run
// trimmed first and dropped when nothing is left. The pieces view the value.
ShorthandPieces shorthandPiecesOf(std::string_view value, bool trim)
{
    ShorthandPieces pieces;
    // The split is at the space character alone. Two lengths with a tab between them stay one
    // piece, with or without trimming.
    basestyletext::forEachPiece(value, trim, [&pieces](std::string_view piece) {
        // A fifth piece is counted but not stored, which keeps the write inside the array.
        if (pieces.count < pieces.first.size())
            pieces.first[pieces.count] = piece;
        // The count stops at 5, so a very long value cannot wrap the eight bits round to a count
        // that looks valid: 257 pieces would otherwise end as 1.
        pieces.count = static_cast<uint8_t>(std::min(pieces.count + 1, 5));
    });
    return pieces;
}

// The keys are in lower case and the lookup is exact, so callers lower the text first, as
// readDisplay does.
const std::unordered_map<std::string_view, DisplayType>& displayWords()
{
    // Built on the first call and kept for the rest of the run. The keys view string literals, so
    // they stay valid as long as the table does.
    static const std::unordered_map<std::string_view, DisplayType> words = {
        {"none", DisplayNone},
        {"block", DisplayBlock},
        {"inline", DisplayInline},
        {"inline-block", DisplayInlineBlock},
        {"flex", DisplayFlex},
        {"inline-flex", DisplayInlineFlex},
        {"grid", DisplayGrid},
        {"inline-grid", DisplayInlineGrid},
        {"table", DisplayTable},
        {"table-row-group", DisplayTableRowGroup},
        {"table-header-group", DisplayTableHeaderGroup},
        {"table-footer-group", DisplayTableFooterGroup},
        {"table-row", DisplayTableRow},
        {"table-cell", DisplayTableCell},
        {"table-column-group", DisplayTableColumnGroup},
        {"table-column", DisplayTableColumn},
        {"table-caption", DisplayTableCaption},
        {"list-item", DisplayListItem},
        {"run-in", DisplayRunIn},
        {"contents", DisplayContents},
        {"initial", DisplayInitial},
        {"inherit", DisplayInherit},
    };
    return words;
}

// The line style words that readBorder passes over, since the value it fills has room for a width
// and a colour but not for a style. They are compared with lowered pieces, so a new word goes in
// here in lower case, and the array's size grows with it.
constexpr std::array<std::string_view, 10> kBorderStyleWords = {
    "solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset", "hidden", "none"};

// One edge of a margin into the value: a length, or "auto".
void readMarginEdge(std::string_view piece, size_t edge, BaseStyleValue& value)
{
    // An automatic edge sets its bit and leaves its number at 0, so the bit has to be looked at
    // before the number: a 0 without the bit is a real length of 0. For the left edge, edge 3, the
    // bit is 1 << 3 = 8.
    if (isAutoValue(piece))
        value.automaticEdges |= static_cast<uint8_t>(1 << edge);
    else
        value.numbers[edge] = basestyletext::lengthOf(piece);
}

// The pieces and edges view the text and are turned into numbers and bits before the return, so a
// temporary string is fine as the argument.
void readMargin(std::string_view text, BaseStyleValue& value)
{
    const ShorthandPieces pieces = shorthandPiecesOf(text, true);
    const auto& piece = pieces.first;
    // Stored even when it is 0 or 5, because the numbers alone cannot tell a margin that sets
    // nothing from one of zeros.
    value.count = pieces.count;
    // Top, right, bottom, left by the count of pieces, as CSS has them.
    std::array<std::string_view, 4> edges;
    switch (pieces.count) {
    // An empty or blank value leaves every edge at 0 with no automatic bit; the count of 0 is what
    // marks it.
    case 0: return;
    case 1: edges = {piece[0], piece[0], piece[0], piece[0]}; break;
    // Two pieces are the vertical and the horizontal edges. "5 auto" gives 5 for the top and
    // bottom, and automatic right and left edges, so the bits are 2 + 8 = 10.
    case 2: edges = {piece[0], piece[1], piece[0], piece[1]}; break;
    case 3: edges = {piece[0], piece[1], piece[2], piece[1]}; break;
    // Five or more pieces come here too. Their first four are read like a full margin, but the
    // count of 5 says that they are not to be set.
    default: edges = piece; break;
    }
    for (size_t edge = 0; edge < edges.size(); ++edge)
        readMarginEdge(edges[edge], edge, value);
}

// Unlike a margin, a padding has no automatic edges: each piece is read as a length and
// automaticEdges stays 0.
void readPadding(std::string_view text, BaseStyleValue& value)
{
    // The runs between blanks as they are, untrimmed.
    const ShorthandPieces pieces = shorthandPiecesOf(text, false);
    // Valid just for an index below the count, since the slots after it hold no piece. Each case
    // below keeps to that.
    const auto length = [&pieces](size_t piece) { return basestyletext::lengthOf(pieces.first[piece]); };
    value.count = pieces.count;
    // A missing left edge takes the right one's length and a missing bottom takes the top's: "4 8
    // 2" gives 4, 8, 2, 8.
    switch (pieces.count) {
    case 4: value.numbers = {length(0), length(1), length(2), length(3)}; break;
    case 3: value.numbers = {length(0), length(1), length(2), length(1)}; break;
    case 2: value.numbers = {length(0), length(1), length(0), length(1)}; break;
    case 1: value.numbers.fill(length(0)); break;
    // With no piece, or more than four, the numbers keep their zeros and the count tells why.
    default: break;
    }
}

// The width, the style and the colour may come in any order. The first piece that reads as a
// colour and the first that reads as a width are kept, and the style is dropped.
void readBorder(const ZBMLNode& node, BaseStyleValue& value)
{
    // Kept in a local because both the pieces and the second pass below are views into it.
    const std::string text = node.value<std::string>();
    const ShorthandPieces pieces = shorthandPiecesOf(text, true);
    // This has to come before the general pass: there the word would be skipped as a line style,
    // and the border would then throw for want of a width and a colour.
    if (pieces.count == 1 && (isWordIgnoringCase(pieces.first[0], "none") || isWordIgnoringCase(pieces.first[0], "hidden"))) {
        value.numbers[0] = 0;
        value.color = Color::transparent;
        return;
    }
    // Optionals rather than plain values, so that a width of 0 that was written can be told from a
    // width that was not.
    std::optional<Color> color;
    std::optional<int> width;
    // Goes through the whole text again instead of the stored pieces, which stop at four.
    basestyletext::forEachPiece(text, true, [&color, &width](std::string_view piece) {
        const std::string word = basestyletext::lowered(piece);
        if (std::find(kBorderStyleWords.begin(), kBorderStyleWords.end(), word) != kBorderStyleWords.end())
            return;
        // The colour is tried before the width because the digit test below would take a colour
        // written with digits for a length. Once a colour is found, later pieces are tried as
        // widths alone. In "2px solid red", 2px gives the width, solid is skipped and red gives
        // the colour.
        if (!color) {
            color = Color::tryFromText(word);
            if (color)
                return;
        }
        // The first width stays and later ones are ignored. A piece with no digit that is not one
        // of the three words is passed over without an error.
        if (!width) {
            if (word == "thin")
                width = 1;
            else if (word == "medium")
                width = 2;
            else if (word == "thick")
                width = 3;
            else if (word.find_first_of("0123456789") != std::string::npos)
                width = basestyletext::lengthOf(word);
        }
    });
    // Both parts are required, so "2px" alone throws, and so does an empty value. The value is
    // filled after this check, so a border that throws leaves no half-read width behind.
    if (!width || !color)
        throw ZBMLException(node, "border param must include width and color");
    value.numbers[0] = *width;
    value.color = *color;
}

// "top" and the other edges: a length in pixels ("px" or none), "em" or
// "%", or "auto".
void readPositionOffset(const ZBMLNode& node, BaseStyleValue& value)
{
    const std::string_view edge = node.tag();
    // Trimmed so that the unit is at the very end of the text, where the suffix tests look for it.
    // The local owns the characters that the number below views.
    const std::string text = basestyletext::lowered(stdext::trimmed(node.value<std::string>()));
    // A number without a unit counts as pixels, and so does one with a unit that is not tested for
    // below.
    CssLength::Unit unit = CssLength::Pixels;
    std::string_view number = text;
    // Compared whole, before the suffixes. The number still views the word here, which does no
    // harm because an automatic offset does not read it.
    if (text == "auto") {
        unit = CssLength::Auto;
    } else if (text.size() >= 2 && text.ends_with("px")) {
        // Takes off the two letters and leaves the unit as it was: "12px" becomes "12" in pixels.
        number.remove_suffix(2);
    } else if (text.size() >= 2 && text.ends_with("em")) {
        unit = CssLength::Em;
        number.remove_suffix(2);
    } else if (text.ends_with('%')) {
        unit = CssLength::Percent;
        number.remove_suffix(1);
    }
    // Four tags lead to this property, so after top, bottom and left the one that remains is
    // right.
    const Fw::AnchorEdge anchorEdge = edge == "top" ? Fw::AnchorTop
        : edge == "bottom"                          ? Fw::AnchorBottom
        : edge == "left"                            ? Fw::AnchorLeft
                                                    : Fw::AnchorRight;
    // The length is whole in every unit, so "1.7em" is kept as 2 em. "50%" on bottom gives the
    // bottom edge, percent, 50 and an unused 0. An automatic offset gets a length of 0.
    value.numbers = {anchorEdge, unit, unit == CssLength::Auto ? 0 : basestyletext::lengthOf(number), 0};
}

void readDisplay(const ZBMLNode& node, BaseStyleValue& value)
{
    // Lowered but not trimmed here, so a blank that is still part of the value makes the lookup
    // fail.
    const std::string text = basestyletext::lowered(node.value<std::string>());
    const auto it = displayWords().find(text);
    // An unknown word is an error here, whereas overflow, position, float and clear turn one into
    // 0.
    if (it == displayWords().end())
        throw ZBMLException(node, fmt::format("Invalid display value '{}'", text));
    value.numbers[0] = it->second;
}

// The codes are plain numbers with no enumeration behind them, so whatever reads the value has to
// use the same ones. Any other word, "visible" among them, gives 0. The text has to be lowered by
// the caller.
uint8_t overflowOf(std::string_view text)
{
    return text == "hidden" ? 1 : text == "scroll" ? 2 : text == "auto" ? 3 : text == "clip" ? 4 : 0;
}

// Folds the many CSS words into three places: 1 the centre, 2 the start, 3 the end. "left" and
// "flex-start" both give 2, and any other word gives 0. The words are compared as they are
// written, in lower case.
uint8_t justifyItemsOf(std::string_view text)
{
    if (text == "center")
        return 1;
    if (text == "left" || text == "flex-start" || text == "start" || text == "inline-start")
        return 2;
    if (text == "right" || text == "flex-end" || text == "end" || text == "inline-end")
        return 3;
    return 0;
}

} // namespace

// Several tags can name one kind, as "border-width-top" and "border-top-width" do. Where the kind
// does not say enough, as for the four position offsets, the reader goes back to the node's tag.
// Tags match exactly, in lower case.
BaseProperty basePropertyOf(std::string_view tag)
{
    // One hash lookup rather than a compare with every property name in
    // turn.
    static const boost::unordered_flat_map<std::string_view, BaseProperty> properties = {
        {"background-draw-order", BaseProperty::BackgroundDrawOrder},
        {"border-draw-order", BaseProperty::BorderDrawOrder},
        {"icon-draw-order", BaseProperty::IconDrawOrder},
        {"image-draw-order", BaseProperty::ImageDrawOrder},
        {"text-draw-order", BaseProperty::TextDrawOrder},
        {"color", BaseProperty::Color},
        {"shader", BaseProperty::Shader},
        {"x", BaseProperty::X},
        {"y", BaseProperty::Y},
        {"pos", BaseProperty::Pos},
        {"width", BaseProperty::Width},
        {"height", BaseProperty::Height},
        {"min-width", BaseProperty::MinWidth},
        {"max-width", BaseProperty::MaxWidth},
        {"min-height", BaseProperty::MinHeight},
        {"max-height", BaseProperty::MaxHeight},
        {"rect", BaseProperty::Rect},
        {"size", BaseProperty::Size},
        {"fixed-size", BaseProperty::FixedSize},
        {"min-size", BaseProperty::MinSize},
        {"max-size", BaseProperty::MaxSize},
        {"opacity", BaseProperty::Opacity},
        {"rotation", BaseProperty::Rotation},
        {"background", BaseProperty::Background},
        {"background-color", BaseProperty::Background},
        {"background-offset-x", BaseProperty::BackgroundOffsetX},
        {"background-offset-y", BaseProperty::BackgroundOffsetY},
        {"background-offset", BaseProperty::BackgroundOffset},
        {"background-width", BaseProperty::BackgroundWidth},
        {"background-height", BaseProperty::BackgroundHeight},
        {"background-size", BaseProperty::BackgroundSize},
        {"background-rect", BaseProperty::BackgroundRect},
        {"icon", BaseProperty::Icon},
        {"icon-source", BaseProperty::Icon},
        {"icon-color", BaseProperty::IconColor},
        {"icon-offset-x", BaseProperty::IconOffsetX},
        {"icon-offset-y", BaseProperty::IconOffsetY},
        {"icon-offset", BaseProperty::IconOffset},
        {"icon-width", BaseProperty::IconWidth},
        {"icon-height", BaseProperty::IconHeight},
        {"icon-size", BaseProperty::IconSize},
        {"icon-rect", BaseProperty::IconRect},
        {"icon-clip", BaseProperty::IconClip},
        {"icon-align", BaseProperty::IconAlign},
        {"enabled", BaseProperty::Enabled},
        {"visible", BaseProperty::Visible},
        {"visibility", BaseProperty::Visibility},
        {"click-sound", BaseProperty::ClickSound},
        {"display-sound", BaseProperty::DisplaySound},
        {"checked", BaseProperty::Checked},
        {"draggable", BaseProperty::Draggable},
        {"on", BaseProperty::On},
        {"focusable", BaseProperty::Focusable},
        {"auto-focus", BaseProperty::AutoFocus},
        {"phantom", BaseProperty::Phantom},
        {"pointer-events", BaseProperty::PointerEvents},
        {"clipping", BaseProperty::Clipping},
        {"border", BaseProperty::Border},
        {"border-width", BaseProperty::BorderWidth},
        {"border-width-top", BaseProperty::BorderWidthTop},
        {"border-top-width", BaseProperty::BorderWidthTop},
        {"border-width-right", BaseProperty::BorderWidthRight},
        {"border-right-width", BaseProperty::BorderWidthRight},
        {"border-width-bottom", BaseProperty::BorderWidthBottom},
        {"border-bottom-width", BaseProperty::BorderWidthBottom},
        {"border-width-left", BaseProperty::BorderWidthLeft},
        {"border-left-width", BaseProperty::BorderWidthLeft},
        {"border-color", BaseProperty::BorderColor},
        {"border-color-top", BaseProperty::BorderColorTop},
        {"border-color-right", BaseProperty::BorderColorRight},
        {"border-color-bottom", BaseProperty::BorderColorBottom},
        {"border-color-left", BaseProperty::BorderColorLeft},
        {"top", BaseProperty::PositionOffset},
        {"bottom", BaseProperty::PositionOffset},
        {"left", BaseProperty::PositionOffset},
        {"right", BaseProperty::PositionOffset},
        {"display", BaseProperty::Display},
        {"flex-direction", BaseProperty::FlexDirection},
        {"flex-wrap", BaseProperty::FlexWrap},
        {"justify-content", BaseProperty::JustifyContent},
        {"align-items", BaseProperty::AlignItems},
        {"align-content", BaseProperty::AlignContent},
        {"align-self", BaseProperty::AlignSelf},
        {"flex-flow", BaseProperty::FlexFlow},
        {"gap", BaseProperty::Gap},
        {"row-gap", BaseProperty::RowGap},
        {"column-gap", BaseProperty::ColumnGap},
        {"flex", BaseProperty::Flex},
        {"flex-grow", BaseProperty::FlexGrow},
        {"flex-shrink", BaseProperty::FlexShrink},
        {"flex-basis", BaseProperty::FlexBasis},
        {"order", BaseProperty::Order},
        {"overflow", BaseProperty::Overflow},
        {"position", BaseProperty::Position},
        {"float", BaseProperty::Float},
        {"clear", BaseProperty::Clear},
        {"justify-items", BaseProperty::JustifyItems},
        {"line-height", BaseProperty::LineHeight},
        {"margin", BaseProperty::Margin},
        {"margin-top", BaseProperty::MarginTop},
        {"margin-right", BaseProperty::MarginRight},
        {"margin-bottom", BaseProperty::MarginBottom},
        {"margin-left", BaseProperty::MarginLeft},
        {"padding", BaseProperty::Padding},
        {"padding-top", BaseProperty::PaddingTop},
        {"padding-right", BaseProperty::PaddingRight},
        {"padding-bottom", BaseProperty::PaddingBottom},
        {"padding-left", BaseProperty::PaddingLeft},
        {"layout", BaseProperty::Layout},
        {"events", BaseProperty::Events},
        {"inherit-text", BaseProperty::InheritText},
    };
    // The exact names come first; the prefix test is left for the tags that the table does not
    // have.
    if (const auto it = properties.find(tag); it != properties.end())
        return it->second;
    // Anchors are known by their prefix because the part after the dot varies. Here "anchors.top"
    // and "anchors.fill" are the same kind, and the rest of the tag is left for whoever applies
    // the node.
    return tag.starts_with("anchors.") ? BaseProperty::Anchors : BaseProperty::None;
}

std::optional<BaseStyleValue> readBaseStyleValue(BaseProperty property, const ZBMLNode& node)
{
    // The value is built inside the optional and filled there through the reference, so it is not
    // made apart and then copied in.
    std::optional<BaseStyleValue> read(std::in_place);
    BaseStyleValue& value = *read;
    // Set before the reading, so the value carries its own kind and can be applied without the
    // node.
    value.property = property;
    // There is no default, so compilers that warn about unhandled enumerators point here when a
    // property is added. A property without a case would fall through to the last return and pass
    // for one that was read as 0.
    switch (property) {
    case BaseProperty::BackgroundDrawOrder:
    case BaseProperty::BorderDrawOrder:
    case BaseProperty::IconDrawOrder:
    case BaseProperty::ImageDrawOrder:
    case BaseProperty::TextDrawOrder:
    case BaseProperty::X:
    case BaseProperty::Y:
    case BaseProperty::BackgroundOffsetX:
    case BaseProperty::BackgroundOffsetY:
    case BaseProperty::BackgroundWidth:
    case BaseProperty::BackgroundHeight:
    case BaseProperty::IconOffsetX:
    case BaseProperty::IconOffsetY:
    case BaseProperty::IconWidth:
    case BaseProperty::IconHeight:
    case BaseProperty::ClickSound:
    case BaseProperty::DisplaySound: value.numbers[0] = node.value<int>(); break;
    case BaseProperty::Color:
    case BaseProperty::Background:
    case BaseProperty::IconColor:
    case BaseProperty::BorderColor:
    case BaseProperty::BorderColorTop:
    case BaseProperty::BorderColorRight:
    case BaseProperty::BorderColorBottom:
    case BaseProperty::BorderColorLeft: value.color = node.value<Color>(); break;
    case BaseProperty::Pos:
    case BaseProperty::BackgroundOffset:
    // The overload follows from the type that is read: a point fills x and y, and the other two
    // numbers become 0.
    case BaseProperty::IconOffset: value.setNumbers(node.value<Point>()); break;
    case BaseProperty::Size:
    case BaseProperty::MinSize:
    case BaseProperty::MaxSize:
    case BaseProperty::BackgroundSize:
    case BaseProperty::IconSize: value.setNumbers(node.value<Size>()); break;
    case BaseProperty::Rect:
    case BaseProperty::BackgroundRect:
    case BaseProperty::IconRect:
    // A rect is kept by its corners, not by its width and height, and rect() builds it again from
    // the same two corners.
    case BaseProperty::IconClip: value.setNumbers(node.value<Rect>()); break;
    case BaseProperty::MinWidth:
    case BaseProperty::MaxWidth:
    case BaseProperty::MinHeight:
    case BaseProperty::MaxHeight:
    case BaseProperty::BorderWidth:
    case BaseProperty::BorderWidthTop:
    case BaseProperty::BorderWidthRight:
    case BaseProperty::BorderWidthBottom:
    case BaseProperty::BorderWidthLeft:
    case BaseProperty::PaddingTop:
    case BaseProperty::PaddingRight:
    case BaseProperty::PaddingBottom:
    // These are read as lengths, so a unit is allowed. A property of one edge uses the first
    // number whichever edge it is, unlike the shorthands, which use one slot for each edge.
    case BaseProperty::PaddingLeft: value.numbers[0] = lengthOfNode(node); break;
    case BaseProperty::Opacity:
    case BaseProperty::Rotation: value.real = node.value<float>(); break;
    case BaseProperty::FixedSize:
    case BaseProperty::Enabled:
    case BaseProperty::Visible:
    case BaseProperty::Checked:
    case BaseProperty::Draggable:
    case BaseProperty::On:
    case BaseProperty::Focusable:
    case BaseProperty::Phantom:
    // A switch is kept as 1 or 0 in the first number.
    case BaseProperty::Clipping: value.numbers[0] = node.value<bool>(); break;
    // Exactly "visible" gives 1; "hidden", "collapse" and any other text give 0.
    case BaseProperty::Visibility: value.numbers[0] = node.value<std::string>() == "visible"; break;
    // Here 1 means that pointer events are off: "none" gives 1, while "auto" and any other text
    // give 0.
    case BaseProperty::PointerEvents: value.numbers[0] = node.value<std::string>() == "none"; break;
    case BaseProperty::IconAlign: value.numbers[0] = Fw::parseAlignment(node.value<std::string>()); break;
    case BaseProperty::AutoFocus: value.numbers[0] = Fw::parseAutoFocusPolicy(node.value<std::string>()); break;
    case BaseProperty::Border: readBorder(node, value); break;
    case BaseProperty::PositionOffset: readPositionOffset(node, value); break;
    case BaseProperty::Display: readDisplay(node, value); break;
    case BaseProperty::FlexDirection: value.numbers[0] = Fw::parseFlexDirection(node.value<std::string>()); break;
    case BaseProperty::FlexWrap: value.numbers[0] = Fw::parseFlexWrap(node.value<std::string>()); break;
    case BaseProperty::JustifyContent: value.numbers[0] = Fw::parseJustifyContent(node.value<std::string>()); break;
    case BaseProperty::AlignItems: value.numbers[0] = Fw::parseAlignItems(node.value<std::string>()); break;
    case BaseProperty::AlignContent: value.numbers[0] = Fw::parseAlignContent(node.value<std::string>()); break;
    case BaseProperty::AlignSelf: value.numbers[0] = Fw::parseAlignSelf(node.value<std::string>()); break;
    case BaseProperty::Gap:
    case BaseProperty::RowGap:
    case BaseProperty::ColumnGap: value.numbers[0] = Fw::parseGapLength(node.value<std::string>()); break;
    case BaseProperty::FlexGrow:
    case BaseProperty::FlexShrink: {
        // A text that is a number as a whole is taken from this parser. Any other is left to the
        // node's own conversion, which decides what it gives or whether it throws.
        const std::optional<double> whole = stdext::parseWholeFloat(node.value<std::string>());
        value.real = whole ? static_cast<float>(*whole) : node.value<float>();
        break;
    }
    case BaseProperty::Order: {
        // The same two steps as for the flex factors, with an int.
        const std::optional<int> whole = stdext::parseWholeInt(node.value<std::string>());
        value.numbers[0] = whole ? *whole : node.value<int>();
        break;
    }
    case BaseProperty::Overflow: value.numbers[0] = overflowOf(basestyletext::lowered(node.value<std::string>())); break;
    case BaseProperty::Position: {
        const std::string text = basestyletext::lowered(node.value<std::string>());
        // "static", and any word not tested for here, gives 0.
        value.numbers[0] = text == "absolute" ? 1 : text == "relative" ? 2 : 0;
        break;
    }
    case BaseProperty::Float: {
        const std::string text = basestyletext::lowered(node.value<std::string>());
        // These codes are not those of clear: "inline-start" is 3 here but 4 there, where "both"
        // takes the 3.
        value.numbers[0] = text == "left" ? 1 : text == "right" ? 2 : text == "inline-start" ? 3 : text == "inline-end" ? 4 : 0;
        break;
    }
    case BaseProperty::Clear: {
        const std::string text = basestyletext::lowered(node.value<std::string>());
        value.numbers[0] = text == "left" ? 1
            : text == "right"             ? 2
            : text == "both"              ? 3
            : text == "inline-start"      ? 4
            : text == "inline-end"        ? 5
                                          : 0;
        break;
    }
    case BaseProperty::JustifyItems: value.numbers[0] = justifyItemsOf(node.value<std::string>()); break;
    // The temporary string lives until the call returns, which is as long as the pieces inside
    // view it.
    case BaseProperty::Margin: readMargin(node.value<std::string>(), value); break;
    case BaseProperty::MarginTop:
    case BaseProperty::MarginRight:
    case BaseProperty::MarginBottom:
    // The edge is 0 for all four, as the property already says which one is meant: "margin-left:
    // auto" sets bit 1, not 8, and "margin-left: 6px" puts 6 in the first number.
    case BaseProperty::MarginLeft: readMarginEdge(node.value<std::string>(), 0, value); break;
    case BaseProperty::Padding: readPadding(node.value<std::string>(), value); break;
    // These need more than a value from their text, so they give no value at all. Breaking out of
    // the switch instead would return zeros that look like a value that was read. A property moved
    // out of this list also needs its reading in a case above.
    case BaseProperty::Shader:
    case BaseProperty::Width:
    case BaseProperty::Height:
    case BaseProperty::Icon:
    case BaseProperty::FlexFlow:
    case BaseProperty::Flex:
    case BaseProperty::FlexBasis:
    case BaseProperty::LineHeight:
    case BaseProperty::Layout:
    case BaseProperty::Anchors:
    case BaseProperty::Events:
    case BaseProperty::InheritText:
    case BaseProperty::None: return std::nullopt;
    }
    return read;
}
