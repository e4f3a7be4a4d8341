#pragma once

#include <string_view>
#include <vector>

// The maps between the positions of a text and of the text as shown (masked
// or wrapped), each with one entry more than its text is long. The walk
// reads a shown "\n" or "-" that the text lacks as a break the wrapper put
// in, and a text space that the shown text lacks as a space the wrapper
// dropped.
void buildTextIndexMaps(std::string_view source, std::string_view shown, std::vector<int>& sourceToShown, std::vector<int>& shownToSource);
