#pragma once

#include <cstddef>
#include <string_view>

// Where the characters of a UTF-8 text begin, for editing that must never
// split one. Positions stay byte positions; a byte that starts no
// well-formed sequence (a stray continuation byte, a truncated or overlong
// sequence, an encoded surrogate) counts as a character of its own, so that
// any byte string can be stepped through.
namespace stdext {

// The byte length of the character starting at pos (1 to 4); 0 at or past
// the end.
size_t utf8_sequence_length(std::string_view text, size_t pos);
// The start of the character that holds pos; the text's size for a pos at
// or past the end.
size_t utf8_floor_boundary(std::string_view text, size_t pos);
// The boundary after the character at pos (pos is taken to its floor first);
// the text's size at the end.
size_t utf8_next_boundary(std::string_view text, size_t pos);
// The boundary before pos (pos is taken to its floor first); 0 at the start.
size_t utf8_previous_boundary(std::string_view text, size_t pos);
bool utf8_is_valid(std::string_view text);

}
