/*
 * Answers from preprocessor macros, so the texts are literals fixed at compile time and the views
 * stay valid for the whole run.
 */
#include "buildinfo.h"

#ifndef ZB_BUILD_TYPE
#define ZB_BUILD_TYPE "unknown"
#endif

namespace BuildInfo {

// Clang defines __GNUC__ too, so it has to be tested first.
std::string_view compiler()
{
#if defined(__clang__)
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "unknown";
#endif
}

std::string_view date()
{
    return __DATE__;
}

std::string_view type()
{
    return ZB_BUILD_TYPE;
}

std::string_view arch()
{
#if defined(__x86_64__)
    return "x64";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__i386__)
    return "x86";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

}
