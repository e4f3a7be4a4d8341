// The game objects through the real program: a work directory whose
// "init.lua" registers attached-effect templates and takes copies of them.

#include <support/datwriter.h>
#include <support/program.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

namespace {

// Registers one template, takes two copies of it by id and compares all three. The copies are
// objects of their own, yet a field written on one is read back through the template, so script
// fields are shared and not copied. The script reaches g_app.exit() at the end of "init.lua"
// itself, without waiting for a frame.
TEST(ProgramThings, AScriptRegistersAnEffectAndTakesDistinctCopiesThatShareItsFields)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = 1100}));
    // The order of the steps carries the proof. The speed is set on the template before the copies
    // are taken and read from the second copy; the mark is set on the first copy after both exist
    // and read from the template. The second registerByThing uses id 1 again and must answer nil.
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
    // One search text for four lines: they must follow one another with nothing between, so a
    // message logged by one of these calls would fail the test too.
    EXPECT_NE(output.find("distinct true\nspeed 0.5\nsame handler true\nshared field from the copy\n"), std::string::npos) << output;
    // The refusal logs before the script prints its answer.
    EXPECT_NE(output.find("ERROR: AttachedEffectManager::registerByThing(1, again): has already been registered.\ntaken nil\n"),
        std::string::npos)
        << output;
}

// Checks items and a colour straight through, then leaves the program running for the attached
// effect. The script's only exit is in onDetach, so the run ends by itself only if the effect
// really leaves the item.
TEST(ProgramThings, AScriptMakesItemsAndAnEffectAttachedForHalfASecondLeavesThen)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = 1100}));
    // sampleDat holds items 100 and 101: 101 is the stackable one, and 5000 lies beyond the last,
    // so that item reports id 0. Both handlers are set before attachEffect so that neither event
    // can be missed. The clock is read before attaching, so the measured time includes the whole
    // 500 ms; comparing with 490 leaves 10 ms for rounding between clocks and frames.
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setClientVersion(1100)
        g_things.loadDat('/things/sample')
        local it = Item.create(101)
        it:setCount(25)
        say('count ' .. it:getCount() .. ' stackable ' .. tostring(it:isStackable()))
        say('beyond ' .. Item.create(5000):getId())
        local blue = getOutfitColor(88)
        say('colour ' .. blue.r .. ' ' .. blue.g .. ' ' .. blue.b .. ' ' .. blue.a)
        g_attachedEffects.registerByThing(1, 'spark', 1, 2)
        local spark = g_attachedEffects.getById(1)
        spark:setDuration(500)
        local attachedAt = g_clock.millis()
        spark.onAttach = function(self, owner) say('attached to the item ' .. tostring(owner == it)) end
        spark.onDetach = function(self, owner)
            -- Not before its time. No upper bound: a loaded machine may run
            -- the program's first frames many seconds after "init.lua", and
            -- the detach ending the program at all shows it came.
            local after = g_clock.millis() - attachedAt
            say('detached after ' .. after .. ' ms')
            say('detached after its 500 ms ' .. tostring(after >= 490))
            g_app.exit()
        end
        it:attachEffect(spark)
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("count 25 stackable true\nbeyond 0\ncolour 0 0 255 255\n"), std::string::npos) << output;
    // Searched apart from the lines above, since other output may come between the attaching and
    // the detaching.
    EXPECT_NE(output.find("attached to the item true\n"), std::string::npos) << output;
    EXPECT_NE(output.find("detached after its 500 ms true\n"), std::string::npos) << output;
}

// Follows a creature through a health change, an outfit change and a paperdoll. The handler of the
// paperdoll holds the script's only exit, so the run also shows that the handler is called.
TEST(ProgramThings, AScriptWatchesACreaturesHealthOutfitAndPaperdoll)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("things/sample.dat", sampleDat(DatLayout{.clientVersion = 1100}));
    // Health is set to 50 twice, but only the first call changes it, so a single "health" line is
    // expected. The paperdoll worn is a clone of the registered one, and its handler is set before
    // it is attached.
    workDirectory.writeFile("init.lua", R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_game.setClientVersion(1100)
        g_things.loadDat('/things/sample')
        local c = Creature.create()
        c.onHealthPercentChange = function(self, new, old) say('health ' .. new .. ' from ' .. old) end
        c:setHealthPercent(50)
        c:setHealthPercent(50)
        c:setOutfit({type = 1}, true)
        say('category ' .. c:getOutfit().category .. ' step ' .. c:getStepDuration(false, 0) .. ' walking ' .. tostring(c:isWalking()))
        g_paperdolls.register(1, 1)
        local wings = g_paperdolls.getById(1):clone()
        wings.onAttach = function(self, owner)
            say('paperdoll on the creature ' .. tostring(owner == c) .. ', ' .. #c:getPaperdolls() .. ' worn')
            g_app.exit()
        end
        c:attachPaperdoll(wings)
        say('attached, waiting for the event')
    )");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    // The text fixes the order: "attached, waiting for the event" comes before the handler's line,
    // so onAttach must run after attachPaperdoll has returned. By then the creature already counts
    // 1 paperdoll. The old health of 101 is the value a new creature has before its first change.
    EXPECT_NE(output.find("health 50 from 101\ncategory 1 step 0 walking false\nattached, waiting for the event\n"
                          "paperdoll on the creature true, 1 worn\n"),
        std::string::npos)
        << output;
}

} // namespace
