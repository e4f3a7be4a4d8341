#pragma once

#include <framework/lua/luainterface.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// A fresh Lua state per test; the log lines of the test are read from
// standard output, where the logger writes them.
class LuaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lua.init();
        testing::internal::CaptureStdout();
    }

    void TearDown() override
    {
        // The capture swallows the failure messages too; a failed test shows them.
        if (!m_logTaken) {
            const std::string captured = testing::internal::GetCapturedStdout();
            if (HasFailure())
                std::fputs(captured.c_str(), stdout);
        }
        g_luaThreadIndex = -1;
        g_lua.terminate();
    }

    // Everything logged so far; ends the capture.
    std::string takeLog()
    {
        m_logTaken = true;
        return testing::internal::GetCapturedStdout();
    }

    // Runs a code string, leaving `numRets` results.
    static void run(const std::string& code, int numRets = 0)
    {
        g_lua.loadBuffer(code, "=test");
        g_lua.call(0, numRets);
    }

    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }

private:
    bool m_logTaken = false;
};
