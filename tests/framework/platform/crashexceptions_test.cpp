/*
 * Checks two tables that work one after the other: a signal with its detail code and addresses
 * becomes an exception code, and an exception code becomes the name shown to a reader. Both tests
 * walk rows of inputs and expected results, with a trace that tells which row failed.
 */
#include <framework/platform/crashexceptions.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(CrashExceptions, codesHaveTheirNamesAndOthersAreUnknown)
{
    struct Case
    {
        uint32_t code;
        std::string_view name;
    };
    // The last two rows have no name of their own. 6 is the number of SIGABRT on Linux, which
    // codeOfSignal hands through unchanged, so an abort ends up as an unknown exception.
    const Case cases[] = {
        {0x80000001, "Guard page"},
        {0x80000003, "Breakpoint"},
        {0xC0000005, "Access violation"},
        {0xC000001D, "Illegal instruction"},
        {0xC000008C, "Array bounds exceeded"},
        {0xC0000092, "Float stack check"},
        {0xC0000094, "Integer divide by zero"},
        {0xC00000FD, "Stack overflow"},
        {0xC0000001, "Unknown exception"},
        {6, "Unknown exception"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(CrashExceptions::nameOf(row.code), row.name);
    }
}

TEST(CrashExceptions, signalsBecomeTheCodesOfTheirFaults)
{
    // An unmapped address close to this value counts as a stack overflow: 64 bytes below it gives
    // 0xC00000FD, while address 0 with the same SEGV_MAPERR stays an access violation.
    constexpr uintptr_t stack = 0x7ffd00000000;
    struct Case
    {
        const char* name;
        int signal;
        int signalCode;
        uintptr_t faultAddress;
        uint32_t code;
    };
    const Case cases[] = {
        {"null write", SIGSEGV, SEGV_MAPERR, 0, 0xC0000005},
        {"protected page", SIGSEGV, SEGV_ACCERR, 0x1000, 0xC0000005},
        {"beyond the stack", SIGSEGV, SEGV_MAPERR, stack - 64, 0xC00000FD},
        {"misaligned", SIGBUS, BUS_ADRALN, 0x1001, 0x80000002},
        {"truncated mapping", SIGBUS, BUS_ADRERR, 0x1000, 0xC0000006},
        {"integer division", SIGFPE, FPE_INTDIV, 0, 0xC0000094},
        {"integer overflow", SIGFPE, FPE_INTOVF, 0, 0xC0000095},
        {"float division", SIGFPE, FPE_FLTDIV, 0, 0xC000008E},
        {"float invalid", SIGFPE, FPE_FLTINV, 0, 0xC0000090},
        {"illegal opcode", SIGILL, ILL_ILLOPC, 0, 0xC000001D},
        {"privileged opcode", SIGILL, ILL_PRVOPC, 0, 0xC0000096},
        {"breakpoint", SIGTRAP, TRAP_BRKPT, 0, 0x80000003},
        {"single step", SIGTRAP, TRAP_TRACE, 0, 0x80000004},
        {"abort", SIGABRT, SI_TKILL, 0, SIGABRT},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CrashExceptions::codeOfSignal(row.signal, row.signalCode, row.faultAddress, stack), row.code);
    }
}

}
