#pragma once

// Checks a record's Lua form as one text: `show` renders a value with its
// keys sorted (integer keys first, as [k]), strings quoted, objects as
// "object", so that one comparison covers the exact key set and every value.
// The expected text is built from the keys in the order the record lists
// them.

#include <client/game/game.h>
#include <client/things/item.h>
#include <framework/lua/luainterface.h>

#include <support/luafixture.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Keys with the text of their values.
using Fields = std::vector<std::pair<std::string, std::string>>;

class RecordTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        clearFeatures();
        g_lua.registerClass<Item>();
        run(R"(
            local function less(a, b)
                if type(a) ~= type(b) then return type(a) == 'number' end
                return a < b
            end
            function show(value)
                local kind = type(value)
                if kind == 'string' then return string.format('%q', value) end
                if kind == 'userdata' then return 'object' end
                if kind ~= 'table' then return tostring(value) end
                local keys = {}
                for key in pairs(value) do keys[#keys + 1] = key end
                table.sort(keys, less)
                local parts = {}
                for _, key in ipairs(keys) do
                    local name = type(key) == 'number' and '[' .. key .. ']' or key
                    parts[#parts + 1] = name .. '=' .. show(value[key])
                end
                return '{' .. table.concat(parts, ',') .. '}'
            end
            function showAll(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = show((select(i, ...))) end
                return table.concat(parts, ' ')
            end
        )");
    }

    void TearDown() override
    {
        clearFeatures();
        LuaFixture::TearDown();
    }

    static void clearFeatures()
    {
        for (int feature = 0; feature < Zmb::LastGameFeature; ++feature)
            g_game.disableFeature(static_cast<Zmb::GameFeature>(feature));
    }

    static void enableFeatures(std::initializer_list<Zmb::GameFeature> features)
    {
        for (const Zmb::GameFeature feature : features)
            g_game.enableFeature(feature);
    }

    // Pushes the value, shows everything it pushed and pops it; the values
    // are separated by blanks.
    template<typename T>
    static std::string shown(const T& value, int expectedCount = 1)
    {
        const int top = g_lua.stackSize();
        const int count = luavalue_push(value);
        EXPECT_EQ(count, expectedCount);
        EXPECT_EQ(g_lua.stackSize(), top + count);
        g_lua.getGlobal("showAll");
        g_lua.insert(-count - 1);
        g_lua.call(count, 1);
        return g_lua.popString();
    }

    // What show gives for a table of these fields.
    static std::string table(Fields fields)
    {
        std::sort(fields.begin(), fields.end());
        std::string text = "{";
        for (const auto& [key, value] : fields) {
            if (text.size() > 1)
                text += ',';
            text += key + '=' + value;
        }
        return text + '}';
    }

    static std::string quoted(const std::string& text) { return '"' + text + '"'; }

    static std::shared_ptr<Item> makeItem() { return std::make_shared<Item>(); }
};
