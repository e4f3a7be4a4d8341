#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A text built in a buffer of fixed size without allocating, by code that is
// safe inside a signal handler: a crash report is written while the process
// is in an unknown state, its allocator and its locks included. What does not
// fit is cut off, and the text says so.
class CrashReportText
{
public:
    enum class LetterCase {
        Lower,
        Upper,
    };

    explicit CrashReportText(std::span<char> buffer) : m_buffer(buffer) {}

    CrashReportText& append(std::string_view text);
    CrashReportText& appendDecimal(uint64_t value);
    // At least minimumDigits digits, zeros in front.
    CrashReportText& appendHex(uint64_t value, int minimumDigits, LetterCase letters);

    std::string_view view() const { return {m_buffer.data(), m_length}; }
    bool isCut() const { return m_cut; }
    // The text, ended by a zero, for the system calls that take a path.
    const char* terminated();

private:
    std::span<char> m_buffer;
    size_t m_length = 0;
    bool m_cut = false;
};

// "%b %d %Y %H:%M:%S" of the time in seconds since 1970 in the time zone that
// lies the given seconds east of UTC: "Mar 07 2025 21:04:59".
void appendCrashDate(CrashReportText& text, int64_t unixSeconds, int64_t utcOffsetSeconds);
