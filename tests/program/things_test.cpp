// The game objects through the real program: a work directory whose
// "init.lua" registers attached-effect templates and takes copies of them.

#include <support/datwriter.h>
#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramThings, AScriptRegistersAnEffectAndTakesDistinctCopiesThatShareItsFields)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = 1100}));
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setClientVersion(1100)
        g_things.loadDat('/things/sample')
        local spark = g_attachedEffects.registerByThing(1, 'spark', 1, 2)
        spark:setSpeed(0.5)
        spark.onAttach = function() end
        local first, second = g_attachedEffects.getById(1), g_attachedEffects.getById(1)
        say('distinct ' .. tostring(first ~= second and first ~= spark))
        say('speed ' .. second:getSpeed())
        say('same handler ' .. tostring(first.onAttach == spark.onAttach))
        first.mark = 'from the copy'
        say('shared field ' .. tostring(spark.mark))
        say('taken ' .. tostring(g_attachedEffects.registerByThing(1, 'again', 1, 2)))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("distinct true\nspeed 0.5\nsame handler true\nshared field from the copy\n"), std::string::npos) << output;
    // The refusal logs before the script prints its answer.
    EXPECT_NE(output.find("ERROR: AttachedEffectManager::registerByThing(1, again): has already been registered.\ntaken nil\n"),
        std::string::npos)
        << output;
}

} // namespace
