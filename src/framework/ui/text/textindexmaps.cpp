/*
 * Walks both texts with one cursor each and notes at every step where each cursor stands in the
 * other text.
 */
#include "textindexmaps.h"

#include <numeric>

void buildTextIndexMaps(std::string_view source, std::string_view shown, std::vector<int>& sourceToShown, std::vector<int>& shownToSource)
{
    const size_t sourceLength = source.size();
    const size_t shownLength = shown.size();
    if (source == shown) {
        // Nothing masked or wrapped: the common case, and every key's.
        sourceToShown.resize(sourceLength + 1);
        shownToSource.resize(shownLength + 1);
        std::iota(sourceToShown.begin(), sourceToShown.end(), 0);
        std::iota(shownToSource.begin(), shownToSource.end(), 0);
        return;
    }
    sourceToShown.assign(sourceLength + 1, 0);
    shownToSource.assign(shownLength + 1, 0);
    size_t i = 0;
    size_t j = 0;
    // A position is written again while its cursor waits, so the last write wins: "ab cd" shown as
    // "ab\ncd" gives sourceToShown 0, 1, 3, 3, 4, 5.
    while (i < shownLength || j < sourceLength) {
        if (j < sourceLength)
            sourceToShown[j] = static_cast<int>(i);
        shownToSource[i] = static_cast<int>(j);
        if (i < shownLength && j < sourceLength) {
            if (shown[i] == source[j]) {
                ++i;
                ++j;
            } else if (shown[i] == '\n' || shown[i] == '-') {
                ++i;
            } else if (source[j] == ' ') {
                ++j;
            } else {
                // Any other mismatch, such as a masked byte, counts as a pair, so both cursors
                // move on and the walk ends.
                ++i;
                ++j;
            }
        } else if (j < sourceLength) {
            ++j;
        } else {
            ++i;
        }
    }
    // The extra entry maps one end to the other, for a caret after the last byte.
    sourceToShown[sourceLength] = static_cast<int>(i);
    shownToSource[shownLength] = static_cast<int>(j);
}
