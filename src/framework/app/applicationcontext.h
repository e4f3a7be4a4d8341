#pragma once

#include <cstdint>

// What the entry tells the application before anything is loaded: values the
// game configuration holds at that moment.
class ApplicationContext
{
public:
    explicit ApplicationContext(uint8_t spriteSize) : m_spriteSize(spriteSize) {}
    virtual ~ApplicationContext() = default;

    uint8_t getSpriteSize() const { return m_spriteSize; }

private:
    uint8_t m_spriteSize;
};
