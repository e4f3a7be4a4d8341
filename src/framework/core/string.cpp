/*
 * Edits strings in place by ASCII rules, without the locale.
 */
#include "string.h"

#include <algorithm>

namespace stdext {

void tolower(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void ltrim(std::string& text)
{
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isWhitespace));
}

void rtrim(std::string& text)
{
    // base() points just past the last character kept; for text that is all whitespace it is
    // begin(), so everything goes.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isWhitespace).base(), text.end());
}

void trim(std::string& text)
{
    // Trimming the end first leaves fewer characters for the front erase to shift.
    rtrim(text);
    ltrim(text);
}

void eraseWhiteSpace(std::string& text)
{
    std::erase_if(text, isWhitespace);
}

}
