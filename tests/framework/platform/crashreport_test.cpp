/*
 * Checks the pieces a crash report is put together from, starting with the bounded text that the
 * other parts append to. The date, exception and frame tests write into such a text and compare
 * the whole result, so spacing, padding and line ends are part of what is held fixed. The header
 * is tested as a finished string.
 */
#include <framework/platform/buildinfo.h>
#include <framework/platform/crashreport.h>
#include <framework/platform/crashreporttext.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using LetterCase = CrashReportText::LetterCase;

// A text over a buffer of its own.
template<size_t Capacity>
struct Text
{
    // The buffer has to stay declared before the text, because members are initialised in this
    // order and the text is built over the buffer.
    std::array<char, Capacity> buffer{};
    CrashReportText text{buffer};
};

TEST(CrashReportText, numbersAreWrittenInTheirForms)
{
    Text<128> out;
    out.text.appendDecimal(0).append(" ").appendDecimal(18446744073709551615u).append(" ");
    // The width is a minimum: 0x1f is padded to 0000001F, while the twelve digits of the next
    // address are written in full.
    out.text.appendHex(0xC0000094, 8, LetterCase::Upper).append(" ").appendHex(0x1f, 8, LetterCase::Upper).append(" ");
    out.text.appendHex(0x55d0c1a2b3c4, 8, LetterCase::Upper).append(" ").appendHex(0xabc, 1, LetterCase::Lower);
    EXPECT_EQ(out.text.view(), "0 18446744073709551615 C0000094 0000001F 55D0C1A2B3C4 abc");
    EXPECT_FALSE(out.text.isCut());
}

TEST(CrashReportText, whatDoesNotFitIsCutAndMarked)
{
    Text<16> out;
    // These 16 characters would leave no room for the closing zero. The result keeps 8 characters
    // and the 7 of the mark, 15 in all, with the zero as the sixteenth.
    out.text.append("0123456789").append("abcdef");
    EXPECT_TRUE(out.text.isCut());
    EXPECT_EQ(out.text.view(), "01234567\n[cut]\n");
    // Once cut, the text takes nothing more, so the mark stays at its end.
    out.text.append("more");
    EXPECT_EQ(out.text.view(), "01234567\n[cut]\n");
    EXPECT_EQ(std::string(out.text.terminated()), "01234567\n[cut]\n");

    // With room for three characters and the zero, even the mark is shortened.
    Text<4> tiny;
    tiny.text.append("too long");
    EXPECT_EQ(tiny.text.view(), "\n[c");
}

TEST(CrashReportText, datesAreLocalTimeInTheReportsForm)
{
    struct Case
    {
        int64_t unixSeconds;
        int64_t utcOffset;
        std::string_view date;
    };
    // The offset is added before the date is split: 21:04:59 plus 3 hours is 00:04:59 on the next
    // day, and minus 22 hours is 23:04:59 on the day before. Second -1 needs the day rounded down,
    // since division towards zero would leave it in 1970.
    const Case cases[] = {
        {0, 0, "Jan 01 1970 00:00:00"},
        {1741381499, 0, "Mar 07 2025 21:04:59"},
        {1741381499, 3 * 3600, "Mar 08 2025 00:04:59"},
        {1741381499, -22 * 3600, "Mar 06 2025 23:04:59"},
        {951782400, 0, "Feb 29 2000 00:00:00"},
        {4107542399, 0, "Feb 28 2100 23:59:59"},
        {-1, 0, "Dec 31 1969 23:59:59"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.unixSeconds);
        Text<32> out;
        appendCrashDate(out.text, row.unixSeconds, row.utcOffset);
        EXPECT_EQ(out.text.view(), row.date);
    }
}

TEST(CrashReport, theHeaderNamesTheApplicationAndItsBuild)
{
    // The build values differ from one build to the next, so the expected text takes them from
    // BuildInfo and fixes just the labels and their order.
    const std::string header = crashReportHeader({"Zembra - Dravelin", "1.0.0", "0.001", "main"});
    const std::string expected = "== application crashed\n"
                                 "app name: Zembra - Dravelin\n"
                                 "app version: 1.0.0\n"
                                 "build compiler: " +
        std::string(BuildInfo::compiler()) + " - " + std::string(BuildInfo::arch()) + "\n" +
        "build date: " + std::string(BuildInfo::date()) + "\n" + "build type: " + std::string(BuildInfo::type()) + "\n" +
        "build revision: 0.001 (main)\n";
    EXPECT_EQ(header, expected);
}

TEST(CrashReport, theExceptionIsNamedWithItsCodeAndAddress)
{
    Text<256> out;
    // Here addresses are padded to eight digits, and longer ones are kept whole; frame lines pad
    // theirs to sixteen.
    appendExceptionLines(out.text, 0xC0000094, 0x401a2b);
    appendExceptionLines(out.text, 0x0BADC0DE, 0x7f3e5a6b7c8d);
    EXPECT_EQ(out.text.view(),
        "exception: Integer divide by zero (0xC0000094)\n"
        "exception address: 0x00401A2B\n"
        "exception: Unknown exception (0x0BADC0DE)\n"
        "exception address: 0x7F3E5A6B7C8D\n");
}

TEST(CrashReport, framesShowTheirSymbolWhenOneIsKnown)
{
    Text<512> out;
    // The offset is the address less the symbol's start: 0x5566778899aa - 0x556677889900 = 0xaa.
    // Without a symbol the parentheses go, and without a file the line says Unknown.
    appendFrameLine(out.text, 0, {0x5566778899aa, "/opt/zembra/zembra", "_Z5crashv", 0x556677889900});
    appendFrameLine(out.text, 1, {0x7f0011223344, "/lib/x86_64-linux-gnu/libc.so.6", "", 0});
    appendFrameLine(out.text, 12, {0x10, "", "", 0});
    EXPECT_EQ(out.text.view(),
        "    0: /opt/zembra/zembra(_Z5crashv+0xaa) [0x00005566778899AA]\n"
        "    1: /lib/x86_64-linux-gnu/libc.so.6 [0x00007F0011223344]\n"
        "    12: Unknown [0x0000000000000010]\n");
}

}
