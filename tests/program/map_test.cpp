// The map store through the real program: the start hook sizes the floors,
// a script makes tiles, moves the centre so that some leave the aware area,
// asks which tiles the floors above cover, and the stop hook empties the
// store.

#include <client/assets/thingattr.h>

#include <support/datwriter.h>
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

// The tiles ask the creatures on them through calls the program installs:
// a creature that leaves its tile with no health left plays its death.
TEST(ProgramMap, ACreatureLeavingItsTileDeadDiesThroughItsOwnCalls)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local position = {x = 100, y = 100, z = 7}
        local creature = Creature.create()
        creature.onDeath = function() say('died') end
        g_map.addThing(creature, position, -1)
        creature:setHealthPercent(0)
        say('removed ' .. tostring(g_map.removeThing(creature)))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("died\nremoved true\n"), std::string::npos) << run.output << run.errors;
}

// The covering tests the map view asks, as scripts ask them of the map's
// tiles.
TEST(ProgramMap, AScriptAsksWhetherTheFloorsAboveCoverATile)
{
    TemporaryDirectory workDirectory;
    // Item 100 a full ground, item 101 a plain one.
    workDirectory.writeFile("things/covering.dat",
        DatWriter(DatLayout{.clientVersion = 860})
            .item(DatRecord().attr(ThingAttrGround).u16(100).attr(ThingAttrFullGround).group({}))
            .item(DatRecord().attr(ThingAttrGround).u16(100).group({}))
            .creature(DatRecord().group({}))
            .bytes());
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setClientVersion(860)
        g_things.loadDat('/things/covering')
        local x, y = 100, 100
        g_map.addThing(Item.create(101), {x = x, y = y, z = 7}, -1)
        g_map.addThing(Item.create(100), {x = x + 1, y = y + 1, z = 6}, -1)
        local below = g_map.getTile({x = x, y = y, z = 7})
        local above = g_map.getTile({x = x + 1, y = y + 1, z = 6})
        say('covered ' .. tostring(below:isCovered(6)) .. ' ' .. tostring(below:isCovered(7)))
        say('opaque ' .. tostring(above:isFullyOpaque()) .. ' ' .. tostring(below:isFullyOpaque()))
        say('completely ' .. tostring(below:isCompletelyCovered(6, true)))
        g_map.addThing(Creature.create(), {x = x, y = y, z = 7}, -1)
        say('with a creature ' .. tostring(below:isCompletelyCovered(6, true)))
        g_app.exit()
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("covered true false\nopaque true false\ncompletely true\n"), std::string::npos) << output << run.errors;
    // The new creature logs its missing typing icon on the way.
    EXPECT_NE(output.find("with a creature false\n"), std::string::npos) << output << run.errors;
}

// A bubble's fields live as long as the bubble: a weak table of them tells,
// after a full collection, which bubbles the map still holds. The map's
// texts live on the foreground-map dispatcher, which the frames drain
// although no map is drawn.
TEST(ProgramMap, ScriptsAddBubblesThatJoinAndCleanTextsEmptiesTheListsByTheNextFrame)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local fields = setmetatable({}, {__mode = 'v'})
        local names = {'first', 'joined', 'second', 'third', 'off'}
        local function bubble(name)
            local made = StaticText.create()
            made.tag = {}
            fields[name] = made.tag
            return made
        end
        local function living()
            collectgarbage() collectgarbage()
            local held = {}
            for _, name in ipairs(names) do
                if fields[name] then held[#held + 1] = name end
            end
            return table.concat(held, ' ')
        end
        local square = {x = 100, y = 100, z = 7}
        -- Bubbles without a speaker or mode: the second at a square joins the first.
        g_map.addStaticText(bubble('first'), square)
        g_map.addStaticText(bubble('joined'), square)
        g_map.addStaticText(bubble('second'), {x = 101, y = 100, z = 7})
        g_map.addStaticText(bubble('third'), {x = 102, y = 100, z = 7})
        g_app.setDrawTexts(false)
        g_map.addStaticText(bubble('off'), square)
        g_app.setDrawTexts(true)
        -- A second of frames later. The dispatcher runs twice in each
        -- iteration of the loop: an event posted from an event posted now
        -- runs in the next iteration, after its frame. (It holds the
        -- functions weakly: these are global.)
        function afterTheClean()
            say('after the clean ' .. living())
            g_app.exit()
        end
        function nextFrame()
            g_dispatcher.addEvent(afterTheClean)
        end
        g_app.onFps = function()
            g_app.onFps = nil
            say('held ' .. living())
            g_map.cleanTexts()
            g_dispatcher.addEvent(nextFrame)
        end
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // The first bubble took the joining one's message, whose timer holds it
    // until the message is over.
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("held first second third\nafter the clean first\n"), std::string::npos)
        << run.output << run.errors;
}

} // namespace
