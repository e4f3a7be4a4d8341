/*
 * Checks how a file name is joined to the folder of the source that mentions it, and the error
 * raised when that source has no folder.
 */
#include <framework/core/exception.h>
#include <framework/core/path.h>

#include <gtest/gtest.h>

namespace {

TEST(ResolvePath, joinsRelativeNamesToTheSourceFolder)
{
    const struct
    {
        const char* file;
        const char* source;
        const char* path;
    } rows[] = {
        {"image.png", "/modules/game/style.zbui", "/modules/game/image.png"},
        {"/data/image.png", "/modules/game/style.zbui", "/data/image.png"},
        {"/data/image.png", "nofolder", "/data/image.png"},
        {"image.png", "/style.zbui", "/image.png"},
        {"image.png", "/modules/game/", "/modules/game/image.png"},
        // Not normalised.
        {"../x/./y.png", "/a//b.zbui", "/a//../x/./y.png"},
        {"", "/a/b.zbui", "/a/"},
    };
    // The folder is the source up to and including its last slash, so "/a/b.zbui" with an empty
    // name gives "/a/". A name starting with a slash comes back unchanged, even with "nofolder".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(stdext::resolvePath(row.file, row.source), row.path);
    }
}

TEST(ResolvePath, throwsNamingBothPathsWhenTheSourceHasNoFolder)
{
    // An empty name still needs a folder.
    for (const char* file : {"image.png", ""}) {
        try {
            stdext::resolvePath(file, "style.zbui");
            ADD_FAILURE() << "no exception";
        } catch (const stdext::string_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid source path 'style.zbui' for file '" + std::string(file) + "'");
        }
    }
}

}
