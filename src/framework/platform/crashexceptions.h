#pragma once

#include <cstdint>
#include <string_view>

// The faults that end the process, as a crash report names them: by the
// exception codes that reports have always carried, whatever the system
// reported them as.
namespace CrashExceptions {

// "Unknown exception" for a code of no fault this list knows.
std::string_view nameOf(uint32_t code);

// The exception code of a fatal signal, its si_code, the address it faulted
// at and the stack pointer of the faulting thread. A signal that names no
// such fault (an abort) reports its own number.
uint32_t codeOfSignal(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer);

}
