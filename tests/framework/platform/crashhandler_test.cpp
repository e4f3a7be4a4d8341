#include <framework/platform/crashhandler.h>
#include <framework/platform/crashreport.h>

#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Outside any anonymous namespace and declared first: the test program
// exports them, and the reports name them.
void crashByIntegerDivision();
void crashByNullWrite();

// The sanitizers must neither check nor trap the faults themselves.
__attribute__((noinline, no_sanitize("address", "undefined"))) void crashByIntegerDivision()
{
    // Both read at run time: a constant dividend of 1 lets the compiler
    // answer without dividing.
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void crashByNullWrite()
{
    // Through a pointer the compiler cannot see, so that it keeps the store.
    volatile int* volatile target = nullptr;
    *target = 1;
}

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::StartsWith;

// The address sanitizer lets a program's own handler replace its own, but
// only while no option forbids it: the death tests' children say so.
std::string sanitizerOptionsForCrashes()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string joined = options ? std::string(options) + ":" : std::string();
    return joined + "allow_user_segv_handler=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

constexpr const char* kReportDirectoryVariable = "ZB_CRASH_TEST_DIRECTORY";

// Runs in a death test's child: installs the handler and faults with the
// report going into the directory.
[[noreturn]] void crashIn(const std::filesystem::path& directory, void (*crash)())
{
    std::filesystem::current_path(directory);
    CrashHandler::install({"Crash Test", "1.0.0", "0.001", "main"});
    crash();
    std::_Exit(0);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The frame lines of one report.
std::vector<std::string> framesOf(const std::string& report)
{
    std::vector<std::string> lines = linesOf(report);
    const auto backtrace = std::find(lines.begin(), lines.end(), "  backtrace:");
    if (backtrace == lines.end())
        return {};
    std::vector<std::string> frames(std::next(backtrace), lines.end());
    while (!frames.empty() && frames.back().empty())
        frames.pop_back();
    return frames;
}

uint64_t hexAfter(const std::string& text, const std::string& marker)
{
    const size_t start = text.find(marker);
    return start == std::string::npos ? 0 : std::stoull(text.substr(start + marker.size()), nullptr, 16);
}

class CrashHandlerTest : public testing::Test
{
protected:
    std::filesystem::path reportFile() const { return directory / "crashreport.log"; }

    std::string reportText() const
    {
        std::ifstream in(reportFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Every report in the file, oldest first.
    std::vector<std::string> reports() const
    {
        const std::string text = reportText();
        const std::string header = "== application crashed\n";
        std::vector<std::string> found;
        for (size_t start = text.find(header); start != std::string::npos;) {
            const size_t next = text.find(header, start + header.size());
            found.push_back(text.substr(start, next - start));
            start = next;
        }
        return found;
    }

    void expectFramesOf(const std::string& report, const std::string& crashFunction) const
    {
        const std::vector<std::string> frames = framesOf(report);
        ASSERT_GE(frames.size(), 2u) << report;
        for (const std::string& frame : frames)
            EXPECT_THAT(frame, ContainsRegex("^    [0-9]+: [^ ].* \\[0x[0-9A-F]{16}\\]$"));
        // Frame 0 is the faulting instruction, in the function that faulted.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        EXPECT_THAT(frames[0], StartsWith("    0: " + program + "(_Z"));
        EXPECT_THAT(frames[0], HasSubstr(crashFunction + "v+0x"));
        EXPECT_EQ(hexAfter(frames[0], "[0x"), hexAfter(report, "exception address: 0x"));
        EXPECT_THAT(frames[1], StartsWith("    1: "));
        EXPECT_THAT(report, HasSubstr("(main+0x"));
        EXPECT_THAT(report, HasSubstr("libc.so.6"));
    }

    const ScopedEnv sanitizerOptions{"ASAN_OPTIONS", sanitizerOptionsForCrashes()};
    // A death test's child runs the test again from its start: it writes
    // into the directory of the parent, which reads the reports.
    const std::optional<TemporaryDirectory> ownDirectory =
        std::getenv(kReportDirectoryVariable) ? std::nullopt : std::make_optional<TemporaryDirectory>();
    const std::filesystem::path directory =
        ownDirectory ? ownDirectory->path() : std::filesystem::path(std::getenv(kReportDirectoryVariable));
    const ScopedEnv reportDirectory{kReportDirectoryVariable, directory.string()};
};

TEST_F(CrashHandlerTest, anIntegerDivisionByZeroLeavesItsReportAndTellsWhere)
{
    EXPECT_EXIT(crashIn(directory, crashByIntegerDivision), testing::KilledBySignal(SIGFPE),
        "The application has crashed.\n\nA crash report has been written to:\n.*/crashreport\\.log");

    const std::vector<std::string> found = reports();
    ASSERT_EQ(found.size(), 1u) << reportText();
    const std::string& report = found.front();
    EXPECT_THAT(report,
        StartsWith("== application crashed\n"
                   "app name: Crash Test\n"
                   "app version: 1.0.0\n"
                   "build compiler: "));
    EXPECT_THAT(report, HasSubstr("\nbuild revision: 0.001 (main)\n"));
    EXPECT_THAT(report,
        ContainsRegex("\ncrash date: [A-Z][a-z]{2} [0-9]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
                      "exception: Integer divide by zero \\(0xC0000094\\)\n"
                      "exception address: 0x[0-9A-F]{8,16}\n"
                      "  backtrace:\n"));
    EXPECT_THAT(report, testing::EndsWith("]\n\n"));
    expectFramesOf(report, "crashByIntegerDivision");
}

TEST_F(CrashHandlerTest, aSecondCrashAppendsItsReport)
{
    EXPECT_EXIT(crashIn(directory, crashByIntegerDivision), testing::KilledBySignal(SIGFPE), "");
    EXPECT_EXIT(crashIn(directory, crashByNullWrite), testing::KilledBySignal(SIGSEGV),
        "A crash report has been written to:\n.*/crashreport\\.log");

    const std::vector<std::string> found = reports();
    ASSERT_EQ(found.size(), 2u) << reportText();
    EXPECT_THAT(found[0], HasSubstr("exception: Integer divide by zero (0xC0000094)\n"));
    EXPECT_THAT(found[1], HasSubstr("exception: Access violation (0xC0000005)\n"));
    expectFramesOf(found[1], "crashByNullWrite");
}

TEST_F(CrashHandlerTest, aReportThatCannotBeSavedIsNotSaidToBe)
{
    // Not even root can open a directory for writing.
    std::filesystem::create_directory(reportFile());
    EXPECT_EXIT(crashIn(directory, crashByNullWrite), testing::KilledBySignal(SIGSEGV),
        "The application has crashed.\n\nThe crash report could not be written to:\n.*/crashreport\\.log");
}

}
