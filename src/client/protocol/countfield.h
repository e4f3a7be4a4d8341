#pragma once

// A count that a client message carries in a narrow field (a byte, a word)
// either fits it or stops the message: cut to the field, it would tell the
// server another amount than the player asked for (300 items moved as 44).

#include <cstddef>
#include <string_view>

// Whether the count is at most the largest value of its field; when it is
// not, logs one error naming the sender, the field and the count.
bool countFitsField(std::string_view sender, std::string_view field, size_t count, size_t largest);
