// What the globals hold when main starts, before any manager's init: the
// managers' first state, and the seams they installed.

#include <framework/core/logger.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>
#include <framework/resources/resourcemanager.h>

#include <programseams.h>

#include <support/buildpaths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace {

// The expected count comes from the pool's own rule, so the test holds on a machine with any
// number of cores, also where hardware_concurrency() gives 0 because the number is unknown.
TEST(StartupGlobals, theThreadPoolHasItsDefaultWorkerCount)
{
    EXPECT_EQ(g_threadPool.getThreadCount(), ThreadPool::workerCountFor(std::thread::hardware_concurrency()));
}

TEST(StartupGlobals, theMainThreadTookTheFirstThreadIndex)
{
    EXPECT_EQ(g_mainThreadIndex, 0);
    // googletest runs the test bodies on the thread that called it, so this ties the stored index
    // to the thread that really is the main one.
    EXPECT_EQ(stdext::getThreadIndex(), g_mainThreadIndex);
}

TEST(StartupGlobals, nothingIsBoundOrStoppedYet)
{
    // The list holds pointers, so the loop looks at the dispatchers themselves and not at copies.
    for (const EventDispatcher* dispatcher : {&g_dispatcher, &g_foregroundMapDispatcher, &g_mainThreadDispatcher})
        EXPECT_FALSE(dispatcher->isStopped());
    EXPECT_EQ(g_logger.getLogicThreadIndex(), Logger::kNoThread);
    // "No thread" can't be 0 here, since 0 is a real index: the main thread's.
    EXPECT_EQ(g_luaThreadIndex.load(), -1);
    EXPECT_FALSE(g_lua.hasState());
}

TEST(StartupGlobals, thePlatformIsThisLinuxDesktop)
{
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_EQ(g_platform.getDevice(), (Device{DeviceDesktop, OsLinux}));
}

TEST(StartupGlobals, theResourceManagerHasNoDirectories)
{
    // Globals live as long as the process, so a test in this program that set a directory earlier
    // would break these checks.
    EXPECT_EQ(g_resources.getWorkDir(), "");
    EXPECT_EQ(g_resources.getWriteDir(), "");
    EXPECT_TRUE(g_resources.getSearchPaths().empty());
}

} // namespace

namespace {

// Builds the same "<header> <setter>" text as declaredSeamSetters(), so that the two sets can be
// compared as strings. An entry's header must therefore be spelled relative to src/, with forward
// slashes.
std::string describe(const ProgramSeam& seam)
{
    return std::string(seam.header) + " " + std::string(seam.setter);
}

// A seam left at its default where its service exists used to go unseen: a
// script's multi-textures did nothing, with no word logged.
TEST(ProgramSeams, theGlobalsInstallEverySeamWhoseServiceIsBuiltAndNoOther)
{
    for (const ProgramSeam& seam : programSeams()) {
        SCOPED_TRACE(describe(seam));
        switch (seam.state) {
        case SeamState::Installed:
            // Checked before the call below, which needs a target. ASSERT leaves the whole test,
            // so the seams after this one go unchecked until it is mended.
            ASSERT_TRUE(seam.isInstalled);
            EXPECT_TRUE(seam.isInstalled()) << "the globals leave it at its default; they must install " << seam.note;
            break;
        case SeamState::StandIn:
            ASSERT_TRUE(seam.isInstalled);
            EXPECT_FALSE(seam.isInstalled()) << "installed now: make its state Installed";
            EXPECT_FALSE(seam.note.empty()) << "a stand-in says why";
            break;
        // isInstalled is not called for these, so an entry may leave it empty; only the note is
        // required.
        case SeamState::Provided: EXPECT_FALSE(seam.note.empty()) << "a provided seam says by whom"; break;
        }
    }
}

// The kinds of seams, as the code names their types: a loader, source,
// target, route, poster, provider, query, lookup, display, opener, setter,
// taker, factory or resize callback, or one of the services behind the
// stand-ins (the HTML layout among them).
constexpr std::string_view kSeamKinds[] = {"Loader", "Source", "Target", "Poster", "Route", "Provider", "Query", "Lookup", "Display",
    "Opener", "Setter", "Taker", "Factory", "Resize", "Files", "Interface", "System", "Documents", "Session", "World", "Assets", "Layout",
    "Calls", "List"};

bool isIdentifier(std::string_view text)
{
    // The empty text needs its own check, as all_of() is true for it. The cast is needed because
    // isalnum() is undefined for negative char values. A leading digit passes.
    return !text.empty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// "Type* name", "const Type& name" or "Type name", of a seam's type.
bool isSeamParameter(std::string_view parameter)
{
    if (parameter.starts_with("const "))
        parameter.remove_prefix(6);
    // Splits at the last blank: "const FooLoader* loader" gives the type "FooLoader*" and the name
    // "loader". Two parameters, "A a, B b", give the type "A a, B", which is no identifier, so
    // setters with several parameters are turned down below.
    const size_t blank = parameter.rfind(' ');
    if (blank == std::string_view::npos || !isIdentifier(parameter.substr(blank + 1)))
        return false;
    std::string_view type = parameter.substr(0, blank);
    while (!type.empty() && (type.back() == '*' || type.back() == '&'))
        type.remove_suffix(1);
    // Only the end of the type name counts: "FooLoader" is a seam's type, "LoaderState" is not.
    // Qualified and template types fail isIdentifier() on their colons and angle brackets.
    return isIdentifier(type) &&
        std::any_of(std::begin(kSeamKinds), std::end(kSeamKinds), [type](std::string_view kind) { return type.ends_with(kind); });
}

// "<header> <setter>" for every seam setter declared in a header under src/.
std::set<std::string> declaredSeamSetters()
{
    // The scan is plain text search, so a setter that returns anything but void is not found.
    constexpr std::string_view kDeclaration = "void set";
    const std::filesystem::path sources = std::filesystem::path(sourceDirectory()) / "src";
    std::set<std::string> found;
    // Throws if the folder does not exist, so a wrong source path fails the test instead of giving
    // an empty set.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        if (entry.path().extension() != ".h")
            continue;
        std::ifstream in(entry.path());
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string header = entry.path().lexically_relative(sources).generic_string();
        for (size_t at = text.find(kDeclaration); at != std::string::npos; at = text.find(kDeclaration, at + 1)) {
            const size_t open = text.find('(', at);
            const size_t close = text.find(')', open);
            // A missing bracket here is also missing for every later match in the same text, so
            // the scan of this header can end.
            if (open == std::string::npos || close == std::string::npos)
                break;
            // Skips the five characters of "void " but keeps the "set": for "void setFoo(" at 0
            // the bracket is at 11, and the name is the 6 characters from 5, "setFoo".
            const std::string_view name = std::string_view(text).substr(at + 5, open - at - 5);
            if (isIdentifier(name) && isSeamParameter(std::string_view(text).substr(open + 1, close - open - 1)))
                found.insert(header + " " + std::string(name));
        }
    }
    return found;
}

TEST(ProgramSeams, theListNamesEverySeamSetterDeclaredUnderSrc)
{
    std::set<std::string> listed;
    for (const ProgramSeam& seam : programSeams()) {
        // Setters with other names are left out, because the scan looks for "void set" alone and
        // the second loop below would report them as declared nowhere.
        if (seam.setter.starts_with("set"))
            listed.insert(describe(seam));
    }
    const std::set<std::string> declared = declaredSeamSetters();
    // One loop for each direction, so that a failure names the very seam that is missing or out of
    // date.
    for (const std::string& seam : declared)
        EXPECT_TRUE(listed.contains(seam)) << seam << " is a seam: add it to programSeams() with its state";
    for (const std::string& seam : listed)
        EXPECT_TRUE(declared.contains(seam)) << seam << " is declared nowhere: the list is out of date";
}

} // namespace
