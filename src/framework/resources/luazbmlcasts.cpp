#include "luazbmlcasts.h"

#include "zbmlnode.h"

#include <framework/core/cast.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>

#include <luajit-2.1/lua.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Far deeper than any document or style nests, and shallow enough that the
// recursion stays well inside the native stack.
constexpr int kMaxTableDepth = 200;

lua_State* state()
{
    return g_lua.getState();
}

// Digits and minus signs, where a minus sign may only lead: "007", "-12", "-".
bool isIntegerText(std::string_view text)
{
    if (text.find_first_not_of("-0123456789") != std::string_view::npos)
        return false;
    const size_t lastMinus = text.rfind('-');
    return lastMinus == std::string_view::npos || lastMinus == 0;
}

// An integer text as a 32-bit value; beyond the range, the nearest limit. A
// lone minus sign is 0.
int32_t clampedInteger(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    constexpr int64_t kBeyondRange = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (const char digit : text)
        magnitude = std::min(magnitude * 10 + (digit - '0'), kBeyondRange);
    if (negative)
        return static_cast<int32_t>(-magnitude);
    return static_cast<int32_t>(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max()));
}

void pushTypedValue(lua_State* L, std::string_view text)
{
    if (text == "true" || text == "false") {
        lua_pushboolean(L, text == "true");
        return;
    }
    if (isIntegerText(text)) {
        lua_pushinteger(L, clampedInteger(text));
        return;
    }
    double number = 0;
    if (stdext::stringToDouble(text, number)) {
        lua_pushnumber(L, number);
        return;
    }
    lua_pushlstring(L, text.data(), text.size());
}

// Room for a table, a key and a value on top of what is there. A tree too deep
// for the Lua stack is cut where the room runs out.
bool reserveLevel(lua_State* L)
{
    if (lua_checkstack(L, 3))
        return true;
    g_logger.error("a markup node nests too deep to reach Lua; its deepest children are left out");
    return false;
}

void pushNode(lua_State* L, const ZBMLNode& node);

// The table of the node's visible children, or nothing when none of them
// gives a value. Returns whether it pushed the table.
bool pushChildTableIfAny(lua_State* L, const ZBMLNode& node)
{
    lua_newtable(L);
    int index = 1;
    bool stored = false;
    for (const ZBMLNodePtr& child : node.childList()) {
        if (child->isNull())
            continue;
        if (child->isUnique()) {
            lua_pushlstring(L, child->tag().data(), child->tag().size());
            pushNode(L, *child);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 2);
                continue;
            }
            lua_rawset(L, -3);
        } else {
            pushNode(L, *child);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                continue;
            }
            lua_rawseti(L, -2, ++index);
        }
        stored = true;
    }
    if (!stored)
        lua_pop(L, 1);
    return stored;
}

void pushNode(lua_State* L, const ZBMLNode& node)
{
    if (!node.value().empty()) {
        pushTypedValue(L, node.value());
        return;
    }
    if (!reserveLevel(L) || !pushChildTableIfAny(L, node))
        lua_pushnil(L);
}

// Reads Lua tables into node trees. The tables being read are kept open, so
// that a table met again inside itself is refused rather than followed
// forever; a table reached twice along different paths is read twice.
class NodeReader
{
public:
    explicit NodeReader(lua_State* L) : m_L(L) {}

    // The entries of the table at the absolute `index`, as children of `node`.
    bool read(int index, ZBMLNode& node)
    {
        const void* table = lua_topointer(m_L, index);
        if (std::find(m_open.begin(), m_open.end(), table) != m_open.end()) {
            g_logger.error("cannot read a markup node from a Lua table that contains itself");
            return false;
        }
        if (m_open.size() >= kMaxTableDepth || !lua_checkstack(m_L, 4)) {
            g_logger.error("cannot read a markup node from Lua tables nested deeper than {} levels", kMaxTableDepth);
            return false;
        }
        m_open.push_back(table);
        lua_pushnil(m_L);
        while (lua_next(m_L, index)) {
            if (!readEntry(node)) {
                lua_pop(m_L, 2);
                return false;
            }
            lua_pop(m_L, 1);
        }
        m_open.pop_back();
        return true;
    }

private:
    // The entry whose key and value lie on top of the stack.
    bool readEntry(ZBMLNode& node)
    {
        std::string tag = keyText();
        if (lua_istable(m_L, -1)) {
            ZBMLNodePtr child = ZBMLNode::create(tag, !tag.empty());
            if (!read(lua_gettop(m_L), *child))
                return false;
            node.addChild(std::move(child));
            return true;
        }
        // A tagged value is unique, an untagged one joins the list.
        ZBMLNodePtr child = ZBMLNode::create(tag);
        child->setUnique(!child->tag().empty());
        child->setValue(valueText(-1));
        node.addChild(std::move(child));
        return true;
    }

    // The key below the value, as text; a number as Lua writes it. Read from a
    // copy: converting the key itself would break the traversal.
    std::string keyText()
    {
        if (!lua_isstring(m_L, -2))
            return {};
        lua_pushvalue(m_L, -2);
        std::string text = valueText(-1);
        lua_pop(m_L, 1);
        return text;
    }

    std::string valueText(int index)
    {
        switch (lua_type(m_L, index)) {
        case LUA_TBOOLEAN:
            return lua_toboolean(m_L, index) ? "true" : "false";
        case LUA_TNUMBER:
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(m_L, index, &length);
            return {text, length};
        }
        default:
            return {};
        }
    }

    lua_State* m_L;
    std::vector<const void*> m_open;
};

// Pops the value on top into the field of the table below named by `tag`,
// as far as its first NUL character, as the name of a C string.
void setFieldNamedByTag(lua_State* L, std::string_view tag)
{
    const std::string_view name = tag.substr(0, tag.find('\0'));
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_settable(L, -3);
}

ZBMLNodePtr newTableNode()
{
    return ZBMLNode::create({}, true);
}

}

int luavalue_push(const ZBMLNode& node)
{
    pushNode(state(), node);
    return 1;
}

int luavalue_push(const ZBMLNodePtr& node)
{
    lua_State* L = state();
    if (!node || !reserveLevel(L)) {
        lua_pushnil(L);
        return 1;
    }
    // Unlike a child table, this one is there even when empty, and a child
    // that gives nothing still takes its index.
    lua_newtable(L);
    int index = 1;
    for (const ZBMLNodePtr& child : node->childList()) {
        if (child->isNull())
            continue;
        pushNode(L, *child);
        if (child->isUnique() && !child->tag().empty())
            setFieldNamedByTag(L, child->tag());
        else
            lua_rawseti(L, -2, ++index);
    }
    return 1;
}

bool luavalue_cast(int index, ZBMLNodePtr& node)
{
    node = newTableNode();
    lua_State* L = state();
    if (!lua_istable(L, index))
        return false;
    const int top = lua_gettop(L);
    const int table = g_lua.absoluteIndex(index);
    try {
        if (NodeReader(L).read(table, *node))
            return true;
    } catch (const std::exception& e) {
        // Callers expect a failed cast, not a native exception of another kind.
        g_logger.error("cannot read a markup node from a Lua table: {}", e.what());
    }
    lua_settop(L, top);
    node = newTableNode();
    return false;
}
