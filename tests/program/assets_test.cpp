// The game assets through the real program: a work directory whose
// "init.lua" loads a dat file and reads a type back.

#include <support/datwriter.h>
#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramAssets, AScriptLoadsADatFileAndReadsItsTypes)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = 1100}));
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        function g_things.onLoadDat(file) say('onLoadDat ' .. file) end
        g_game.setClientVersion(1100)
        say('loaded ' .. tostring(g_things.loadDat('/things/sample')))
        say('ground speed ' .. g_things.getThingType(100, 0):getGroundSpeed())
        say('stackable ' .. tostring(g_things.getThingType(101, 0):isStackable()))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("onLoadDat /things/sample.dat\nloaded true\nground speed 150\nstackable true\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Failed to read dat"), std::string::npos) << run.output;
}

} // namespace
