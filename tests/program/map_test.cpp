// The map store through the real program: the start hook sizes the floors,
// a script makes tiles, moves the centre so that some leave the aware area,
// and the stop hook empties the store.

#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramMap, AScriptMakesTilesAndTheAwareAreaKeepsTheNearOnes)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local near = {x = 100, y = 100, z = 7}
        local made = g_map.createTile(near)
        g_map.createTile({x = 300, y = 100, z = 7})
        g_map.createTile({x = 100, y = 100, z = 15})
        say('same ' .. tostring(made == g_map.getTile(near)))
        say('outside ' .. tostring(g_map.getTile({x = 65535, y = 1, z = 7})))
        say('floor 16 ' .. tostring(g_map.createTile({x = 1, y = 1, z = 16})))
        say('tiles ' .. #g_map.getTiles(-1))
        g_map.setCentralPosition({x = 101, y = 100, z = 7})
        say('kept ' .. #g_map.getTiles(-1) .. ' ' .. tostring(g_map.getTile(near) == made))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("same true\noutside nil\nfloor 16 nil\ntiles 3\nkept 1 true\n"), std::string::npos)
        << run.output;
}

} // namespace
