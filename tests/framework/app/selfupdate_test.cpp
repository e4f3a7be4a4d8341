/*
 * Tests how an updated copy lying beside the executable is recognised by name, chosen by age and
 * started in its place. A table covers the name rule alone; the fixture then fills a temporary
 * folder with real files whose permissions and last-write times are set relative to the
 * executable's. findNewerExecutable() both returns the newest copy and deletes the other ones, so
 * the tests check its result and what is left in the folder. startNewerExecutable() is tested with
 * a shell script as the newer copy, run as a child process.
 */
#include <framework/app/selfupdate.h>

#include <support/temporarydirectory.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

TEST(SelfUpdate, CopyNamesAreTheExecutableNameAHyphenAndAUnixTime)
{
    // At least one digit and nothing but digits must follow the hyphen, and letter case counts. An
    // extension stays at the end: the copy of "game.exe" is "game-2.exe", while "game-1" lacks the
    // extension.
    const struct
    {
        std::string_view file;
        std::string_view executable;
        bool copy;
    } cases[] = {
        {"zembra-1767225600", "zembra", true},
        {"zembra-0", "zembra", true},
        {"game-2.exe", "game.exe", true},
        {"zembra", "zembra", false},
        {"zembra-", "zembra", false},
        {"zembra-new", "zembra", false},
        {"zembra-12a", "zembra", false},
        {"zembra-1-2", "zembra", false},
        {"zembra--1", "zembra", false},
        {"Zembra-1", "zembra", false},
        {"zembra-1.old", "zembra", false},
        {"zembra_1", "zembra", false},
        {"xzembra-1", "zembra", false},
        {"game-1.EXE", "game.exe", false},
        {"game-1", "game.exe", false},
        {"-.exe", "game.exe", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(isUpdateCopyName(row.file, row.executable), row.copy);
    }
}

class SelfUpdateFolder : public testing::Test
{
protected:
    // A file beside the executable, its last-write time the given seconds
    // away from the executable's.
    fs::path place(std::string_view name, int secondsAfterExecutable, fs::perms permissions = executablePermissions)
    {
        const fs::path file = folder.writeFile(name, "#!/bin/sh\n");
        fs::permissions(file, permissions);
        // Set after the file is written, since writing would move the time to now.
        fs::last_write_time(file, executableTime + std::chrono::seconds(secondsAfterExecutable));
        return file;
    }

    static constexpr fs::perms executablePermissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;

    TemporaryDirectory folder;
    // An hour back, so that files placed up to 40 seconds after it still lie in the past.
    const fs::file_time_type executableTime = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Must stay below folder and executableTime: members are initialised in the order they are
    // declared, and place() uses both.
    const fs::path executable = place("zembra", 0);
};

TEST_F(SelfUpdateFolder, PicksTheNewestWellNamedExecutableCopyAndRemovesOnlyTheOtherCopies)
{
    const fs::path older = place("zembra-100", -10);
    // Newer than the executable but not the newest, so it is deleted along with the older copy.
    const fs::path newer = place("zembra-200", 10);
    const fs::path newest = place("zembra-300", 20);
    // All of these are younger than the newest copy, so any of them would be picked if its name or
    // its missing execute permission were overlooked.
    const std::vector<fs::path> untouched = {
        place("zembra-400", 30, fs::perms::owner_read | fs::perms::owner_write), // not executable
        place("Zembra-500", 40),
        place("zembra-new", 40),
        place("zembra-600.sh", 40),
        place("other-700", 40),
        place("zembra.log", 40),
    };
    // A folder under a copy's name is neither picked, though it was written last, nor removed.
    fs::create_directory(folder / "zembra-800");

    EXPECT_EQ(findNewerExecutable(executable), newest);

    EXPECT_TRUE(fs::exists(executable));
    EXPECT_TRUE(fs::exists(newest));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_FALSE(fs::exists(newer));
    for (const fs::path& file : untouched)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::is_directory(folder / "zembra-800"));
}

TEST_F(SelfUpdateFolder, KeepsRunningTheExecutableWhenNoCopyIsNewer)
{
    const fs::path older = place("zembra-100", -10);
    // The same age is not newer: the copy is not started, but it is removed like an older one.
    const fs::path sameAge = place("zembra-200", 0);

    EXPECT_EQ(findNewerExecutable(executable), std::nullopt);

    EXPECT_TRUE(fs::exists(executable));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_FALSE(fs::exists(sameAge));
}

TEST_F(SelfUpdateFolder, NeverRemovesTheRunningExecutableUnderACopyName)
{
    const fs::path link = folder / "zembra-100";
    // The link is the executable itself under a copy's name. It is not newer, and unlike the copy
    // of the same age above it must stay, so comparing paths alone would not be enough.
    fs::create_hard_link(executable, link);

    EXPECT_EQ(findNewerExecutable(executable), std::nullopt);
    EXPECT_TRUE(fs::exists(link));
    EXPECT_TRUE(fs::exists(executable));
}

TEST_F(SelfUpdateFolder, AnEmptyFolderListingIsNoUpdate)
{
    // The folder does not exist, so it can't be listed; the answer is "no update" and not an
    // exception.
    EXPECT_EQ(findNewerExecutable(folder / "missing" / "zembra"), std::nullopt);
    EXPECT_TRUE(fs::exists(executable));
}

TEST_F(SelfUpdateFolder, StartsTheNewerCopyWithTheArgumentsAfterTheProgramPath)
{
    const fs::path record = folder / "arguments";
    // The script writes its own path and then its arguments to the record, one a line, because
    // printf repeats its format for each of them.
    const fs::path newer = folder.writeFile("zembra-200", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + record.string() + "\"\n");
    fs::permissions(newer, executablePermissions);
    fs::last_write_time(newer, executableTime + std::chrono::seconds(10));

    const std::optional<pid_t> child = startNewerExecutable(executable, {"./zembra", "a b", "--it's", "-x"});
    ASSERT_TRUE(child);
    int status = 0;
    // Waits for the child to end, so that the record is complete before it is read below.
    ASSERT_EQ(waitpid(*child, &status, 0), *child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(record);
    const std::string recorded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The path of the copy stands where "./zembra" was, and "a b" and "--it's" arrive whole:
    // blanks and quotes in arguments are not interpreted on the way.
    EXPECT_EQ(recorded, newer.string() + "\na b\n--it's\n-x\n");
}

TEST_F(SelfUpdateFolder, StartsNothingWithoutANewerCopy)
{
    EXPECT_EQ(startNewerExecutable(executable, {"./zembra"}), std::nullopt);
}
