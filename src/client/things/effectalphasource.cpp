/*
 * Publishes one unowned source pointer atomically: the release store pairs with the acquire load,
 * so a reader also sees the writes made before installing it.
 */
#include "effectalphasource.h"

#include <framework/core/standin.h>

#include <atomic>

namespace {

std::atomic<EffectAlphaSource*> g_effectAlphaSource{nullptr};

}

EffectAlphaSource& effectAlphaSource()
{
    EffectAlphaSource* alphas = g_effectAlphaSource.load(std::memory_order_acquire);
    return alphas ? *alphas : standIn<EffectAlphaSource>();
}

void setEffectAlphaSource(EffectAlphaSource* source)
{
    g_effectAlphaSource.store(source, std::memory_order_release);
}
