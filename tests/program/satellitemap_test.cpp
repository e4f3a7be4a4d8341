// The satellite map through the real program: a script loads a folder's
// index, asks its floors and a zone mask, and is refused a broken index
// without a word.

#include <support/pngbuilder.h>
#include <support/program.h>
#include <support/satelliteindexbuilder.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramSatelliteMap, AScriptLoadsTheIndexAndReadsAZoneMask)
{
    TemporaryDirectory workDirectory;
    // The index holds one chunk, on floor 7. The script then asks about floor 5, which must find
    // it, and floor 9, which must not.
    workDirectory.writeFile("sat/satellite/index.dat", SatelliteIndexBuilder().chunk({.floor = 7}).finish());
    // Two black pixels side by side that differ only in alpha, 40 and 41. The mask must leave out
    // the first and contain the second, so this pair pins the exact step at which a pixel starts
    // to count.
    const Bytes png = PngBuilder::rgbaImage(2, 1, std::vector<uint8_t>{0, 0, 0, 40, 0, 0, 0, 41});
    workDirectory.writeFile("sat/satellite/zones/3.png", std::string(png.begin(), png.end()));
    workDirectory.writeFile("bad/satellite/index.dat", "SATX");
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        say('load ' .. tostring(g_satelliteMap.loadFloors('/sat', 0, 0)))
        say('view ' .. tostring(g_satelliteMap.hasChunksForView(5)) .. ' ' .. tostring(g_satelliteMap.hasChunksForView(9)))
        say('mask ' .. tostring(g_satelliteMap.maskContains(3, 0, 0, 0, 0)) .. ' ' .. tostring(g_satelliteMap.maskContains(3, 0, 0, 1, 0)))
        say('bad ' .. tostring(g_satelliteMap.loadFloors('/bad', 0, 0)))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // The four answers are matched as one block, so their order counts and no other line may come
    // between them, apart from the Vulkan probe lines filtered out beforehand.
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("load true\nview true false\nmask false true\nbad false\n"), std::string::npos)
        << run.output;
    // The script never prints this word itself, so finding it would mean the refused index had
    // been reported.
    EXPECT_EQ(run.output.find("SatelliteMap"), std::string::npos) << run.output;
}

} // namespace
