#pragma once

// Every installable seam of the program: a loader, source, target, route,
// poster, provider, query, display or service that a lower layer reaches
// through a setter, because the layer behind it sits above. globals.cpp
// installs each one whose service is built. The others stay at their
// stand-ins, each with the reason, until the subsystem that provides it
// installs itself in the globals and moves its row to Installed.
//
// The test of the globals holds this list to the code: an Installed seam
// that the globals leave at its default fails it, and so does a seam setter
// declared anywhere under src/ that the list does not name.

#include <span>
#include <string_view>

enum class SeamState {
    // The globals install the real service.
    Installed,
    // The layer that owns both sides fills it when it starts, or its default
    // is the real service; the note says which.
    Provided,
    // Left at its stand-in: the note names the subsystem that is not built.
    StandIn,
};

struct ProgramSeam
{
    // Under src/, the header that declares the setter.
    std::string_view header;
    std::string_view setter;
    SeamState state;
    // Whether the seam holds something other than its default; null for a
    // Provided seam, which is filled later or is its own default.
    bool (*isInstalled)();
    std::string_view note;
};

std::span<const ProgramSeam> programSeams();
