/*
 * Whole-name checks come first, then backslashes become slashes before the segment check, so
 * "a\..\b" is refused just as "a/../b" is.
 */
#include "zipentryname.h"

#include <algorithm>

namespace {

bool isSafeSegment(std::string_view segment)
{
    return !segment.empty() && segment != "." && segment != "..";
}

bool allSegmentsSafe(std::string_view path)
{
    size_t begin = 0;
    while (true) {
        const size_t end = path.find('/', begin);
        // For the last segment end is npos and substr cuts the count to what remains; "a/" thus
        // ends in an empty segment and is refused.
        if (!isSafeSegment(path.substr(begin, end - begin)))
            return false;
        if (end == std::string_view::npos)
            return true;
        begin = end + 1;
    }
}

}

std::optional<std::string> ZipArchive::normalizeEntryName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxEntryNameLength)
        return std::nullopt;
    if (name.front() == '/' || name.front() == '\\')
        return std::nullopt;
    // The explicit length of 2 keeps the zero byte in the search set.
    if (name.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
        return std::nullopt;

    std::string normalized(name);
    std::replace(normalized.begin(), normalized.end(), '\\', '/');
    if (!allSegmentsSafe(normalized))
        return std::nullopt;
    return normalized;
}
