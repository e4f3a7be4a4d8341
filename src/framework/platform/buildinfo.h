#pragma once

#include <string_view>

// Fixed texts about the build, which the application reports to scripts and
// the crash report prints.
namespace BuildInfo {

// The compiler and its version, as the compiler names itself.
std::string_view compiler();
// The compiler's date macro: three-letter month, day padded to two, year.
std::string_view date();
// The build configuration ("Debug", "Release", "RelWithDebInfo", ...).
std::string_view type();
// The processor architecture the program was built for.
std::string_view arch();

}
