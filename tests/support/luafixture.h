#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

// What a LuaFixture puts into its state beside the standard libraries.
enum class LuaApi {
    None,
    Framework,
    // The framework's and the game client's.
    Client,
};

// A fresh Lua state per test (g_lua), with the framework's API when asked.
class LuaFixture : public testing::Test
{
protected:
    explicit LuaFixture(LuaApi api = LuaApi::None) : m_api(api) {}

    void SetUp() override;
    void TearDown() override;

    // Runs a code string, leaving `numRets` results on the stack.
    static void run(const std::string& code, int numRets = 0);
    // The expression's value as Lua's tostring gives it.
    static std::string text(const std::string& expression);
    // The message of the error that the code raises, caught by pcall as a
    // script would catch it; empty when it raises none.
    static std::string errorOf(const std::string& code);

    // How often the part occurs in the text.
    static size_t count(std::string_view text, std::string_view part);

private:
    LuaApi m_api;
};
