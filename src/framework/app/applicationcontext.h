#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class ApplicationDrawEvents;

// What the entry tells the application before anything is loaded: values the
// game configuration holds at that moment, and how to fill the new Lua state
// with the program's functions, singletons and classes (the entry knows the
// whole program; the application does not).
class ApplicationContext
{
public:
    using LuaApiRegistration = std::function<void()>;

    explicit ApplicationContext(uint8_t spriteSize, LuaApiRegistration registerLuaApi = {})
        : m_spriteSize(spriteSize), m_registerLuaApi(std::move(registerLuaApi))
    {}
    virtual ~ApplicationContext() = default;

    uint8_t getSpriteSize() const { return m_spriteSize; }
    // Called once, right after the Lua state is made and before any script runs.
    void registerLuaApi() const
    {
        if (m_registerLuaApi)
            m_registerLuaApi();
    }

private:
    uint8_t m_spriteSize;
    LuaApiRegistration m_registerLuaApi;
};

// The context of the graphical application: also the game client's draw
// hooks, which the application asks every frame.
class GraphicalApplicationContext : public ApplicationContext
{
public:
    GraphicalApplicationContext(
        uint8_t spriteSize, std::shared_ptr<ApplicationDrawEvents> drawEvents, LuaApiRegistration registerLuaApi = {})
        : ApplicationContext(spriteSize, std::move(registerLuaApi)), m_drawEvents(std::move(drawEvents))
    {}

    const std::shared_ptr<ApplicationDrawEvents>& getDrawEvents() const { return m_drawEvents; }

private:
    std::shared_ptr<ApplicationDrawEvents> m_drawEvents;
};
