/*
 * Keeps each drawing option in an atomic of its own, so one thread can write while others read
 * without a lock. Relaxed ordering gives no order between options: after two setters run, a reader
 * may see the second value and still the old first one. Code that needs two options to change
 * together cannot get that from here.
 */
#pragma once

#include <atomic>

// The drawing switches and text scales that scripts set on g_app and the
// game's drawing code reads, on any thread.
class DisplaySettings
{
public:
    void optimize(bool on) { m_optimize.store(on, std::memory_order_relaxed); }
    bool isOptimized() const { return m_optimize.load(std::memory_order_relaxed); }
    // A flag of its own: optimize(false) leaves it set, and combining the two is up to the reader.
    void forceEffectOptimization(bool on) { m_forceEffectOptimization.store(on, std::memory_order_relaxed); }
    bool isEffectOptimizationForced() const { return m_forceEffectOptimization.load(std::memory_order_relaxed); }
    void setDrawEffectOnTop(bool on) { m_drawEffectOnTop.store(on, std::memory_order_relaxed); }
    bool isDrawingEffectsOnTop() const { return m_drawEffectOnTop.load(std::memory_order_relaxed); }
    void setDrawTexts(bool on) { m_drawTexts.store(on, std::memory_order_relaxed); }
    bool isDrawingTexts() const { return m_drawTexts.load(std::memory_order_relaxed); }

    // The scale setters store the value as given, so zero, a negative number or NaN reaches the
    // reader unchanged.
    void setCreatureInformationScale(float scale) { m_creatureInformationScale.store(scale, std::memory_order_relaxed); }
    float getCreatureInformationScale() const { return m_creatureInformationScale.load(std::memory_order_relaxed); }
    void setAnimatedTextScale(float scale) { m_animatedTextScale.store(scale, std::memory_order_relaxed); }
    float getAnimatedTextScale() const { return m_animatedTextScale.load(std::memory_order_relaxed); }
    void setStaticTextScale(float scale) { m_staticTextScale.store(scale, std::memory_order_relaxed); }
    float getStaticTextScale() const { return m_staticTextScale.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_optimize{true};
    std::atomic<bool> m_forceEffectOptimization{true};
    std::atomic<bool> m_drawEffectOnTop{false};
    std::atomic<bool> m_drawTexts{true};
    std::atomic<float> m_creatureInformationScale{1.0f};
    std::atomic<float> m_animatedTextScale{1.0f};
    std::atomic<float> m_staticTextScale{1.0f};
};
