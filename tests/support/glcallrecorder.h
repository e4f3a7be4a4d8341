#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

// Swaps every entry of g_gl for a wrapper that writes the call down, as
// "name(arg, ...)", and then forwards it to the driver; the destructor puts
// the driver's functions back. Integers are written in decimal, texts as they
// are, other pointers as "ptr". One recorder at a time.
class GlCallRecorder
{
public:
    GlCallRecorder();
    ~GlCallRecorder();
    GlCallRecorder(const GlCallRecorder&) = delete;
    GlCallRecorder& operator=(const GlCallRecorder&) = delete;

    const std::vector<std::string>& calls() const;
    // The recorded calls of one function, in order.
    std::vector<std::string> callsOf(std::string_view function) const;
    size_t count(std::string_view function) const;
    void clear();

    // The text a call with these arguments is recorded as.
    template<typename... Args>
    static std::string call(std::string_view function, const Args&... args)
    {
        std::string text(function);
        text += '(';
        [[maybe_unused]] const char* separator = "";
        ((text += separator, text += fmt::to_string(args), separator = ", "), ...);
        text += ')';
        return text;
    }
};
