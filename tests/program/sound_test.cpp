// Sound in the real program: its start opens the output device (OpenAL's
// null one here), "init.lua" streams a tone through g_sounds, and the logic
// thread's updates hand the file over and keep it playing, and the client's
// g_sounds.getDebugSnapshot shows it.

#include <support/oggwriter.h>
#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr const char* kSoundScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local tone = g_sounds.play('/sounds/tone', 0, 0, 0)
    say('played ' .. tone:getClassName() .. ' ' .. tostring(g_sounds.isAudioEnabled()))
    say('channel ' .. g_sounds.getChannel(3):getId() .. ', effect ' .. tostring(SoundEffect.create))
    g_app.onFps = function()
        say('after the updates ' .. tostring(tone:isPlaying()))
        local s = g_sounds.getDebugSnapshot()
        say('snapshot ' .. #s.channels .. ' ' .. s.channels[3].name .. ' ' .. s.totalSources .. ' ' .. s.sources[1].kind .. ' ' ..
            tostring(s.sources[1].streaming))
        tone:stop()
        g_app.exit()
    end
)";

TEST(ProgramSound, AScriptStreamsAToneThroughTheRunningProgram)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", kSoundScript);
    workDirectory.writeFile("sounds/tone.ogg", encodeOggTone({.frames = framesOf(5.0, 44100)}));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("played StreamSoundSource true\nchannel 3, effect nil\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("after the updates true\nsnapshot 12 Effect 1 direct true\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("audio"), std::string::npos) << run.output;
}

// Without a sound card the sound library and its system backend print a
// dozen lines of their own; the program says it in one warning and runs on.
TEST(ProgramSound, WithoutASoundDeviceTheProgramSaysSoInOneWarningLine)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    const ScopedEnv drivers("ALSOFT_DRIVERS", "alsa");
    const ScopedEnv card("ALSA_CARD", "ZbNoSuchCard");
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", "print('audio ' .. tostring(g_sounds.isAudioEnabled())) g_app.exit()");
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("audio false\n"), std::string::npos) << run.output;

    std::vector<std::string> soundLines;
    for (const std::string* text : {&run.output, &run.errors}) {
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("sound") != std::string::npos || line.find("audio") != std::string::npos ||
                line.find("ALSA") != std::string::npos || line.find("AL lib") != std::string::npos)
                soundLines.push_back(line);
        }
    }
    EXPECT_EQ(soundLines, (std::vector<std::string>{"WARNING: No sound device: the client runs without sound", "audio false"}))
        << run.output << run.errors;
}

}
