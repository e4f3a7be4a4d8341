// The game assets through the real program: a work directory whose
// "init.lua" loads a dat file or an asset catalog and reads them back.

#include <support/catalogwriter.h>
#include <support/datwriter.h>
#include <support/program.h>
#include <support/sprwriter.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramAssets, AScriptLoadsADatFileAndASpriteFileAndReadsThem)
{
    TemporaryDirectory workDirectory;
    // The layout is written for version 1100, which the script must set before it loads the file.
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = 1100}));
    const SpritePixels red = solidSprite(32, 255, 0, 0);
    // Two sprites and one empty entry: the empty one counts too, so the script reads a count of 3.
    workDirectory.writeFile("things/sample.spr", SprWriter(false, false).sprite(red).sprite(red).emptyEntry().bytes());
    // The paths passed to the loaders have no extension, while the hooks report the full file
    // names. The scale factor of 9 is beyond the limit and reads back as 4.
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        function g_things.onLoadDat(file) say('onLoadDat ' .. file) end
        g_game.setClientVersion(1100)
        say('loaded ' .. tostring(g_things.loadDat('/things/sample')))
        say('ground speed ' .. g_things.getThingType(100, 0):getGroundSpeed())
        say('stackable ' .. tostring(g_things.getThingType(101, 0):isStackable()))
        function g_sprites.onLoadSpr(file) say('onLoadSpr ' .. file) end
        say('sprites ' .. tostring(g_sprites.loadSpr('/things/sample')) .. ' ' .. g_sprites.getSpritesCount())
        g_sprites.setScaleFactor(9)
        say('scale ' .. g_sprites.getScaleFactor())
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    // The program's error output goes into the failure message, since a script error would
    // otherwise be hard to trace from here.
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // Searched as one piece of text, so the order is checked as well: each hook must have printed
    // before its loader returned. Other output may come before or after, but not in between.
    EXPECT_NE(run.output.find("onLoadDat /things/sample.dat\nloaded true\nground speed 150\nstackable true\n"
                              "onLoadSpr /things/sample.spr\nsprites true 3\nscale 4\n"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Failed to read dat"), std::string::npos) << run.output;
}

TEST(ProgramAssets, AScriptLoadsAnAssetCatalogAndItsRaces)
{
    TemporaryDirectory workDirectory;
    // The fixture yields names and contents, which are put under the directory that the script
    // passes to both loaders.
    for (const auto& [name, bytes] : CatalogWriter::fixture().files())
        workDirectory.writeFile("things/catalog/" + name, bytes);
    // The appearances and the static data are loaded by separate calls from the same directory,
    // and the races can be read only after the second.
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setClientVersion(1300)
        g_game.setProtocolVersion(1300)
        say('catalog ' .. tostring(g_things.loadAppearances('/things/catalog/')) .. ' ' .. tostring(g_things.isDatLoaded()))
        say('ground speed ' .. g_things.getThingType(100, 0):getGroundSpeed())
        say('static data ' .. tostring(g_things.loadStaticData('/things/catalog/')))
        for _, race in ipairs(g_things.getRacesByName('')) do say('race ' .. race.name .. ' ' .. tostring(race.boss)) end
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // Races must come in this order, with only the last one marked as a boss.
    EXPECT_NE(run.output.find("catalog true true\nground speed 150\nstatic data true\n"
                              "race Rat false\nrace Mimic false\nrace Morgath true\n"),
        std::string::npos)
        << run.output;
}

} // namespace
