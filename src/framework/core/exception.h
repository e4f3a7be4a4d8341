#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace stdext {

// The family in which parsing and conversion errors travel; caught at the
// boundary of a script call or of a server message and logged there.
class exception : public std::exception
{
public:
    exception() = default;
    explicit exception(std::string_view message) : m_message(message) {}
    template<typename... Args>
    requires(sizeof...(Args) > 0) explicit exception(fmt::format_string<Args...> format, Args&&... args)
        : m_message(fmt::format(format, std::forward<Args>(args)...))
    {}

    const char* what() const noexcept override { return m_message.c_str(); }

protected:
    std::string m_message;
};

class string_error : public exception
{
public:
    using exception::exception;
};

// A failed conversion; its own text names the source and the target type.
class cast_exception : public exception
{
public:
    cast_exception() = default;
    void setText(std::string text) { m_text = std::move(text); }
    const char* what() const noexcept override { return m_text.c_str(); }

protected:
    std::string m_text;
};

}
