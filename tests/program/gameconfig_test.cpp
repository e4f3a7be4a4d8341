// The game configuration and the client's opacities through the real
// program: a work directory whose setup names its widget font, and whose
// "init.lua" imports that font, loads the configured fonts and reads back
// what it set.

#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/truetypefont.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramGameConfig, AScriptScalesTheSpritesLoadsTheConfiguredFontsAndSetsAnOpacity)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("fonts/DejaVuSans.ttf", readDejaVuSans());
    workDirectory.writeFile("data/setup.zbml", "font\n  widget: DejaVuSans_14\n");
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        say('tables ' .. type(g_gameConfig) .. ' ' .. type(g_client) .. ' ' .. tostring(getmetatable(g_gameConfig)) .. ' '
            .. tostring(getmetatable(g_client)))
        say('sprite size ' .. g_gameConfig.getSpriteSize())
        g_sprites.setScaleFactor(2)
        say('scaled sprite size ' .. g_gameConfig.getSpriteSize())
        say('widget font before [' .. g_gameConfig.getWidgetTextFontName() .. ']')
        g_fonts.importFontWithSize('/fonts/DejaVuSans.ttf', 14)
        g_gameConfig.loadFonts()
        say('widget font ' .. g_gameConfig.getWidgetTextFontName())
        say('creature name font ' .. g_gameConfig.getCreatureNameFontName())
        g_client.setOwnSpellEffectAlpha(0.5)
        say('own spell effect alpha ' .. g_client.getOwnSpellEffectAlpha())
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("tables table table nil nil\nsprite size 32\nscaled sprite size 64\nwidget font before []\n"), std::string::npos)
        << output;
    // The creature names' font is not there: its lookup falls back to the
    // first font imported, and says so.
    EXPECT_NE(output.find("ERROR: font 'verdana-11px-rounded' not found\n"), std::string::npos) << output;
    EXPECT_NE(output.find("widget font DejaVuSans_14\ncreature name font DejaVuSans_14\nown spell effect alpha 0.5\n"), std::string::npos)
        << output;
}

} // namespace
