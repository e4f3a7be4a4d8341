// The quiet scope around a library's probing: what anything writes to the
// standard error in the scope, through stdio or the descriptor, is gone;
// what comes before and after reaches the stream as ever.

#include <framework/platform/quietstandarderror.h>

#include <support/filecontents.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

void writeToDescriptor(std::string_view text)
{
    ASSERT_EQ(::write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(QuietStandardError, swallowsWhatIsWrittenInItsScopeOnly)
{
    TemporaryDirectory directory;
    const std::filesystem::path file = directory / "stderr.txt";
    std::fflush(stderr);
    const int original = ::dup(STDERR_FILENO);
    ASSERT_GE(original, 0);
    const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    ASSERT_GE(::dup2(capture, STDERR_FILENO), 0);
    ::close(capture);

    std::fputs("before ", stderr);
    {
        const QuietStandardError quiet;
        std::fputs("library chatter ", stderr);
        writeToDescriptor("more chatter ");
    }
    std::fputs("after ", stderr);
    writeToDescriptor("end");

    std::fflush(stderr);
    ::dup2(original, STDERR_FILENO);
    ::close(original);
    EXPECT_EQ(readFileContents(file), "before after end");
}

}
