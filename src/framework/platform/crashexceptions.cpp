/*
 * Turns a signal and its details into an exception code, and an exception code into a readable
 * name. codeOfSignal chooses by signal number first, then by si_code, or for a segmentation fault
 * by the distance between the faulting address and the stack pointer. The work is done on
 * constants and plain arithmetic, without allocation, locks or changing state, so it can run
 * inside a signal handler.
 */
#include "crashexceptions.h"

#include <csignal>
#include <utility>

namespace CrashExceptions {

namespace {

constexpr uint32_t kDatatypeMisalignment = 0x80000002;
constexpr uint32_t kBreakpoint = 0x80000003;
constexpr uint32_t kSingleStep = 0x80000004;
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kFloatDenormalOperand = 0xC000008D;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kStackOverflow = 0xC00000FD;

// The codes written as plain numbers are ones that codeOfSignal maps no signal to; they are here
// for nameOf alone. The order does not matter, since the table is searched from start to end.
constexpr std::pair<uint32_t, std::string_view> kNames[] = {
    {0x80000001, "Guard page"},
    {kDatatypeMisalignment, "Datatype misalignment"},
    {kBreakpoint, "Breakpoint"},
    {kSingleStep, "Single step"},
    {kAccessViolation, "Access violation"},
    {kInPageError, "In page error"},
    {0xC0000008, "Invalid handle"},
    {kIllegalInstruction, "Illegal instruction"},
    {0xC0000025, "Noncontinuable exception"},
    {0xC0000026, "Invalid disposition"},
    {kArrayBoundsExceeded, "Array bounds exceeded"},
    {kFloatDenormalOperand, "Float denormal operand"},
    {kFloatDivideByZero, "Float divide by zero"},
    {kFloatInexactResult, "Float inexact result"},
    {kFloatInvalidOperation, "Float invalid operation"},
    {kFloatOverflow, "Float overflow"},
    {0xC0000092, "Float stack check"},
    {kFloatUnderflow, "Float underflow"},
    {kIntegerDivideByZero, "Integer divide by zero"},
    {kIntegerOverflow, "Integer overflow"},
    {kPrivilegedInstruction, "Privileged instruction"},
    {kStackOverflow, "Stack overflow"},
};

// A fault this close below or above the stack pointer ran into the end of the
// stack: the kernel reports it as any other access fault.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

bool isNearStackPointer(uintptr_t faultAddress, uintptr_t stackPointer)
{
    // The smaller address is taken from the larger because an unsigned difference would otherwise
    // wrap. With the stack pointer at 0x70000000, a fault at 0x6FFFF000 is 4096 bytes away and
    // counts as a stack overflow; one exactly 65536 bytes away does not.
    const uintptr_t distance = faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
    // A fault at address 0 is a null access, however low the stack pointer is.
    return faultAddress != 0 && distance < kStackOverflowReach;
}

uint32_t codeOfSegmentationFault(uintptr_t faultAddress, uintptr_t stackPointer)
{
    return isNearStackPointer(faultAddress, stackPointer) ? kStackOverflow : kAccessViolation;
}

uint32_t codeOfArithmeticFault(int signalCode)
{
    switch (signalCode) {
    case FPE_INTDIV: return kIntegerDivideByZero;
    case FPE_INTOVF: return kIntegerOverflow;
    case FPE_FLTDIV: return kFloatDivideByZero;
    case FPE_FLTOVF: return kFloatOverflow;
    case FPE_FLTUND: return kFloatUnderflow;
    case FPE_FLTRES: return kFloatInexactResult;
    // This si_code reports a subscript out of range, so it maps to the array code and not to a
    // floating-point one.
    case FPE_FLTSUB: return kArrayBoundsExceeded;
    case FPE_FLTINV:
    // Also takes an si_code that names no arithmetic fault, as when another process sent the
    // signal.
    default: return kFloatInvalidOperation;
    }
}

}

std::string_view nameOf(uint32_t code)
{
    for (const auto& [knownCode, name] : kNames) {
        if (knownCode == code)
            return name;
    }
    return "Unknown exception";
}

uint32_t codeOfSignal(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer)
{
    switch (signal) {
    case SIGSEGV: return codeOfSegmentationFault(faultAddress, stackPointer);
    // Bus errors other than misalignment, such as touching a mapped file beyond its end, count as
    // a failed page read.
    case SIGBUS: return signalCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGFPE: return codeOfArithmeticFault(signalCode);
    case SIGILL: return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGTRAP: return signalCode == TRAP_TRACE ? kSingleStep : kBreakpoint;
    // SIGABRT, which is 6 on Linux, gives code 6, and nameOf answers "Unknown exception" for it.
    default: return static_cast<uint32_t>(signal);
    }
}

}
