#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CrashReportText;

// The parts of the program's identity that a crash report names first.
struct CrashReportIdentity
{
    std::string_view name;
    std::string_view version;
    std::string_view buildRevision;
    std::string_view buildCommit;
};

// One frame of a crash's backtrace: its program-counter address, the module
// that holds it ("Unknown" for none) and the symbol that holds it, if known.
struct CrashFrame
{
    uintptr_t address = 0;
    std::string_view module;
    std::string_view symbol;
    uintptr_t symbolAddress = 0;
};

// The lines of a report that are known before any crash, from
// "== application crashed" to the build revision; built ahead, outside the
// signal handler.
std::string crashReportHeader(const CrashReportIdentity& identity);

// The rest is written inside the handler, without allocating.
void appendExceptionLines(CrashReportText& report, uint32_t code, uintptr_t address);
void appendFrameLine(CrashReportText& report, size_t index, const CrashFrame& frame);
