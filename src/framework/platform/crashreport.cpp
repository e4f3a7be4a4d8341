/*
 * Lays out the text of a crash report: the header as one string that fmt allocates, the exception
 * and frame lines piece by piece into the caller's buffer. The line functions check no lengths
 * themselves; CrashReportText cuts what does not fit.
 */
#include "crashreport.h"

#include "buildinfo.h"
#include "crashexceptions.h"
#include "crashreporttext.h"

#include <fmt/format.h>

using LetterCase = CrashReportText::LetterCase;

std::string crashReportHeader(const CrashReportIdentity& identity)
{
    return fmt::format("== application crashed\n"
                       "app name: {}\n"
                       "app version: {}\n"
                       "build compiler: {} - {}\n"
                       "build date: {}\n"
                       "build type: {}\n"
                       "build revision: {} ({})\n",
        identity.name, identity.version, BuildInfo::compiler(), BuildInfo::arch(), BuildInfo::date(), BuildInfo::type(),
        identity.buildRevision, identity.buildCommit);
}

void appendExceptionLines(CrashReportText& report, uint32_t code, uintptr_t address)
{
    report.append("exception: ").append(CrashExceptions::nameOf(code)).append(" (0x").appendHex(code, 8, LetterCase::Upper).append(")\n");
    // Eight digits is a minimum, so a longer 64-bit address is still printed in full.
    report.append("exception address: 0x").appendHex(address, 8, LetterCase::Upper).append("\n");
}

// Address 0x101A in "/opt/app", with symbol "main" at 0x1000, gives "0: /opt/app(main+0x1a)
// [0x000000000000101A]" after the indent for index 0.
void appendFrameLine(CrashReportText& report, size_t index, const CrashFrame& frame)
{
    report.append("    ").appendDecimal(index).append(": ").append(frame.module.empty() ? "Unknown" : frame.module);
    if (!frame.symbol.empty()) {
        report.append("(").append(frame.symbol).append("+0x");
        // The symbol must start at or below the address, or the unsigned difference wraps.
        report.appendHex(frame.address - frame.symbolAddress, 1, LetterCase::Lower).append(")");
    }
    report.append(" [0x").appendHex(frame.address, 16, LetterCase::Upper).append("]\n");
}
