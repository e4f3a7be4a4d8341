// The minimap file through the real program: a script loads a given file,
// saves it into its write directory, loads that back and refuses a broken one.

#include <support/filecontents.h>
#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/zbmmbuilder.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProgramMinimap, AScriptSavesAndLoadsTheMinimapFile)
{
    TemporaryDirectory workDirectory;
    const std::string given = ZbmmBuilder().block(640, 1280, 7, ZbmmBuilder::patternTiles(3)).end().text();
    workDirectory.writeFile("given.zbmm", given);
    workDirectory.writeFile("bad.zbmm", "XXXX and more");
    std::filesystem::create_directory(workDirectory.path() / "out");
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local workDir = g_resources.getWorkDir()
        if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
        g_resources.setWriteDir(workDir .. 'out')
        say('load ' .. tostring(g_minimap.loadZbmm('/given.zbmm')))
        say('save ' .. tostring(g_minimap.saveZbmm('minimap.zbmm')))
        g_minimap.clean()
        say('reload ' .. tostring(g_minimap.loadZbmm('/minimap.zbmm')))
        say('bad ' .. tostring(g_minimap.loadZbmm('/bad.zbmm')))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("load true\nsave true\nreload true\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ERROR: failed to load ZBMM minimap: invalid ZBMM file\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("bad false\n"), std::string::npos) << run.output;
    // The same block at the same level: the same bytes.
    EXPECT_EQ(readFileContents(workDirectory.path() / "out" / "minimap.zbmm"), given);
}

} // namespace
