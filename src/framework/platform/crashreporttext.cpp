/*
 * Builds text in a fixed buffer without allocating, and formats numbers and dates by hand. The
 * number functions make their digits on the stack and pass them to append, which checks the space.
 * The first text that does not fit is cut and marked, and later appends then change nothing, so
 * the mark stays last.
 */
#include "crashreporttext.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view kCutMark = "\n[cut]\n";
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CivilDate
{
    int64_t year;
    unsigned month; // 1..12
    unsigned day; // 1..31
};

// The proleptic Gregorian date of a day counted from 1970-01-01, without the
// C library: its time functions are not safe inside a signal handler.
CivilDate civilFromDays(int64_t days)
{
    // Moves day 0 to 1 March of year 0, which puts the leap day at the end of a year. Day 0
    // becomes 719468: era 4, day 135080 of it, year 369, day 306, shifted month 10, and so 1
    // January 1970.
    days += 719468;
    // An era is 400 years or 146097 days; the adjustment rounds negative days down instead of
    // towards zero.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    return {static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t floorDivide(int64_t value, int64_t divisor)
{
    // Division in C++ rounds towards zero. For a positive divisor this rounds down: second -1
    // falls on day -1, not day 0.
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

}

CrashReportText& CrashReportText::append(std::string_view text)
{
    if (m_cut)
        return *this;
    // The last bytes stay free for the cut mark and the terminating zero.
    constexpr size_t kReserve = kCutMark.size() + 1;
    // The mark takes 7 bytes and the zero 1, so a 100-byte buffer holds 92 bytes of text. Until
    // the cut m_length stays within this capacity, so the subtraction below cannot wrap.
    const size_t capacity = m_buffer.size() > kReserve ? m_buffer.size() - kReserve : 0;
    const size_t taken = std::min(text.size(), capacity - m_length);
    std::copy_n(text.data(), taken, m_buffer.data() + m_length);
    m_length += taken;
    if (taken < text.size()) {
        m_cut = true;
        // In a buffer smaller than the reserve the mark itself is shortened, still leaving a byte
        // for the zero.
        const size_t marked = std::min(kCutMark.size(), m_buffer.size() - std::min(m_buffer.size(), m_length + 1));
        std::copy_n(kCutMark.data(), marked, m_buffer.data() + m_length);
        m_length += marked;
    }
    return *this;
}

CrashReportText& CrashReportText::appendDecimal(uint64_t value)
{
    // The largest 64-bit value has 20 digits. They are filled in from the end, and the loop runs
    // at least once so that 0 gives "0".
    char digits[20];
    size_t count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return append({digits + sizeof(digits) - count, count});
}

CrashReportText& CrashReportText::appendHex(uint64_t value, int minimumDigits, LetterCase letters)
{
    const char* alphabet = letters == LetterCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    size_t count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = alphabet[value & 0xf];
        value >>= 4;
    } while (value != 0);
    // Pads but never shortens: 0x1A with a minimum of 4 becomes "001A".
    for (int zeros = minimumDigits - static_cast<int>(count); zeros > 0; --zeros)
        append("0");
    return append({digits + sizeof(digits) - count, count});
}

const char* CrashReportText::terminated()
{
    if (m_buffer.empty())
        return "";
    // The zero is not counted in m_length, so a later append overwrites it.
    m_buffer[std::min(m_length, m_buffer.size() - 1)] = '\0';
    return m_buffer.data();
}

void appendCrashDate(CrashReportText& text, int64_t unixSeconds, int64_t utcOffsetSeconds)
{
    const int64_t local = unixSeconds + utcOffsetSeconds;
    const int64_t days = floorDivide(local, 86400);
    const int64_t secondOfDay = local - days * 86400;
    const CivilDate date = civilFromDays(days);
    const auto twoDigits = [&text](int64_t value) {
        text.append(value < 10 ? "0" : "");
        text.appendDecimal(static_cast<uint64_t>(value));
    };

    text.append(kMonths[date.month - 1]).append(" ");
    twoDigits(date.day);
    // appendDecimal takes unsigned values, so a year before 0 is printed as 0.
    text.append(" ").appendDecimal(static_cast<uint64_t>(std::max<int64_t>(date.year, 0))).append(" ");
    // Second 3661 of the day prints as "01:01:01".
    twoDigits(secondOfDay / 3600);
    text.append(":");
    twoDigits(secondOfDay / 60 % 60);
    text.append(":");
    twoDigits(secondOfDay % 60);
}
