/*
 * Keeps one table of function pointers for the process. fetchEfxFunctions overwrites each field by
 * name, and both accessors return a reference to the table itself, so code holding one sees the
 * result of a later fetch. Until the first fetch the pointers are null.
 */
#include "efxfunctions.h"

#include <framework/core/logger.h>

#include <string_view>

namespace {

EfxFunctions g_efx;

template<typename Function>
void fetch(Function& function, std::string_view name)
{
    // alGetProcAddress takes a C string, so the name must end in a zero byte, as the literals
    // passed below do. A function that is not found stays null and the fetching goes on.
    function = reinterpret_cast<Function>(alGetProcAddress(name.data()));
    if (!function)
        g_logger.error("Failed to Load Proc Address during SoundEffect ctor for preset : {}", name);
}

}

bool EfxFunctions::hasEffectFunctions() const
{
    // The other fourteen pointers may still be null when this answers true, so code that wants one
    // of them has to test it first.
    return alGenEffects && alDeleteEffects && alEffecti && alEffectf && alEffectfv && alGenAuxiliaryEffectSlots &&
        alDeleteAuxiliaryEffectSlots && alAuxiliaryEffectSloti;
}

const EfxFunctions& fetchEfxFunctions()
{
    fetch(g_efx.alGenEffects, "alGenEffects");
    fetch(g_efx.alDeleteEffects, "alDeleteEffects");
    fetch(g_efx.alIsEffect, "alIsEffect");
    fetch(g_efx.alEffecti, "alEffecti");
    fetch(g_efx.alEffectiv, "alEffectiv");
    fetch(g_efx.alEffectf, "alEffectf");
    fetch(g_efx.alEffectfv, "alEffectfv");
    fetch(g_efx.alGetEffecti, "alGetEffecti");
    fetch(g_efx.alGetEffectiv, "alGetEffectiv");
    fetch(g_efx.alGetEffectf, "alGetEffectf");
    fetch(g_efx.alGetEffectfv, "alGetEffectfv");
    fetch(g_efx.alGenAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots");
    fetch(g_efx.alDeleteAuxiliaryEffectSlots, "alDeleteAuxiliaryEffectSlots");
    fetch(g_efx.alIsAuxiliaryEffectSlot, "alIsAuxiliaryEffectSlot");
    fetch(g_efx.alAuxiliaryEffectSloti, "alAuxiliaryEffectSloti");
    fetch(g_efx.alAuxiliaryEffectSlotiv, "alAuxiliaryEffectSlotiv");
    fetch(g_efx.alAuxiliaryEffectSlotf, "alAuxiliaryEffectSlotf");
    fetch(g_efx.alAuxiliaryEffectSlotfv, "alAuxiliaryEffectSlotfv");
    fetch(g_efx.alGetAuxiliaryEffectSloti, "alGetAuxiliaryEffectSloti");
    fetch(g_efx.alGetAuxiliaryEffectSlotiv, "alGetAuxiliaryEffectSlotiv");
    fetch(g_efx.alGetAuxiliaryEffectSlotf, "alGetAuxiliaryEffectSlotf");
    fetch(g_efx.alGetAuxiliaryEffectSlotfv, "alGetAuxiliaryEffectSlotfv");
    return g_efx;
}

const EfxFunctions& efxFunctions()
{
    return g_efx;
}
