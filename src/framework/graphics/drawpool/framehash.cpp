/*
 * Folds values into a running hash in the order they come; reset() then keeps the result for
 * comparison.
 */
#include "framehash.h"

#include "drawhash.h"

bool FrameHash::add(uint64_t value)
{
    if (m_keepValues)
        m_values.insert(value);
    if (value == m_last)
        return false;
    m_current = DrawHash::combine(m_current, value);
    m_last = value;
    return true;
}

void FrameHash::reset()
{
    if (m_current != 1)
        m_previous = m_current;
    m_values.clear();
    m_current = 0;
    m_last = 0;
}
