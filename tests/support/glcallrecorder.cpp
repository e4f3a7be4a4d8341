/*
 * Records GL calls by putting a generated wrapper in each g_gl entry that ZB_GL_FUNCTIONS lists.
 * The constructor first copies g_gl, and each wrapper appends its text to the shared list and then
 * calls through that copy, so g_gl must hold the driver's functions before a recorder is made. The
 * state is file-wide because a plain function pointer carries no recorder object with it.
 */
#include "glcallrecorder.h"

#include <framework/graphics/gl/glfunctions.h>

#include <cassert>
#include <type_traits>

namespace {

GlFunctions driverFunctions;
std::vector<std::string> recordedCalls;
bool recording = false;

template<typename T>
void appendArgument(std::string& text, T value)
{
    // Texts are tested before other pointers, or they would be recorded as "ptr" too.
    if constexpr (std::is_same_v<T, const GLchar*>)
        text += value ? value : "null";
    else if constexpr (std::is_pointer_v<T>)
        text += "ptr";
    else if constexpr (std::is_same_v<T, GLboolean>)
        text += std::to_string(static_cast<int>(value));
    else
        text += fmt::to_string(value);
}

template<typename Tag, typename Function = typename Tag::Function>
struct Recorder;

// Takes the function pointer type apart, so that call() has exactly the signature its table entry
// needs.
template<typename Tag, typename Result, typename... Args>
struct Recorder<Tag, Result (*)(Args...)>
{
    static Result call(Args... args)
    {
        std::string text(Tag::kName);
        text += '(';
        // Empty before the first argument and ", " from then on; a function without arguments
        // never reads it.
        [[maybe_unused]] const char* separator = "";
        ((text += separator, appendArgument(text, args), separator = ", "), ...);
        text += ')';
        recordedCalls.push_back(std::move(text));
        return (driverFunctions.*Tag::kMember)(args...);
    }
};

// A type for each function keeps the wrappers of two functions with the same signature apart.
#define ZB_GL_RECORDER_TAG(name, function)                                                                                                 \
    struct name##Tag                                                                                                                       \
    {                                                                                                                                      \
        using Function = decltype(GlFunctions::name);                                                                                      \
        static constexpr const char* kName = #name;                                                                                        \
        static constexpr auto kMember = &GlFunctions::name;                                                                                \
    };
ZB_GL_FUNCTIONS(ZB_GL_RECORDER_TAG)
#undef ZB_GL_RECORDER_TAG

}

GlCallRecorder::GlCallRecorder()
{
    // A second recorder would save the first one's wrappers as the driver's functions, and each
    // wrapper would then call itself without end.
    assert(!recording);
    recording = true;
    driverFunctions = g_gl;
    recordedCalls.clear();
#define ZB_GL_INSTALL_RECORDER(name, function) g_gl.name = &Recorder<name##Tag>::call;
    ZB_GL_FUNCTIONS(ZB_GL_INSTALL_RECORDER)
#undef ZB_GL_INSTALL_RECORDER
}

GlCallRecorder::~GlCallRecorder()
{
    g_gl = driverFunctions;
    recording = false;
}

const std::vector<std::string>& GlCallRecorder::calls() const
{
    return recordedCalls;
}

std::vector<std::string> GlCallRecorder::callsOf(std::string_view function) const
{
    std::vector<std::string> result;
    for (const std::string& text : recordedCalls) {
        // The parenthesis must follow the name at once, so "Clear" does not match
        // "ClearColor(...)"; the size test keeps the index inside the text.
        if (text.starts_with(function) && text.size() > function.size() && text[function.size()] == '(')
            result.push_back(text);
    }
    return result;
}

size_t GlCallRecorder::count(std::string_view function) const
{
    return callsOf(function).size();
}

void GlCallRecorder::clear()
{
    recordedCalls.clear();
}
