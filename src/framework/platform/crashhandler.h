#pragma once

#include <string_view>

struct CrashReportIdentity;

// Writes a crash report when the process faults: a segmentation fault, a bus
// error, an arithmetic fault, an illegal instruction, a trap or an abort. The
// report names the program, its build and the fault, with a backtrace of the
// faulting thread; it goes to standard output, is appended to
// "crashreport.log" in the current directory, and standard error tells the
// user where it is. The signal then takes its default course and ends the
// process.
//
// NOTE: the handler runs on an alternate stack of the thread that installed
// it, so that a stack overflow there is reported too; on the other threads it
// runs on the thread's own stack, and an overflow of it ends the process
// without a report. Everything the handler does is safe in a signal handler:
// it neither allocates nor logs through the logger.
namespace CrashHandler {

// Installs the handler for the fatal signals; again, the identity replaces
// the one before.
void install(const CrashReportIdentity& identity);
// The name that scripts give the application.
void setApplicationName(std::string_view name);

}
