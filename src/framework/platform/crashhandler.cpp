#include "crashhandler.h"

#include "crashexceptions.h"
#include "crashreport.h"
#include "crashreporttext.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <mutex>
#include <string>

namespace CrashHandler {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr std::string_view kReportFileName = "crashreport.log";
constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr int kMaxFrames = 128;

// The header lines, prepared outside the handler. Two copies: a new name is
// written into the one the handler does not read, then published.
struct PreparedHeader
{
    std::array<char, 2048> text{};
    size_t length = 0;
};
PreparedHeader s_headers[2];
std::atomic<int> s_publishedHeader{0};

// What the header is built from; only touched outside the handler.
std::mutex s_identityMutex;
std::string s_name;
std::string s_version;
std::string s_buildRevision;
std::string s_buildCommit;

// Fixed at install.
std::atomic<long> s_utcOffsetSeconds{0};
std::array<char, PATH_MAX> s_executablePath{};
std::atomic<const void*> s_executableBase{nullptr};
void* s_alternateStack = nullptr;

// The report and the texts around it; one crash at a time uses them.
std::atomic<bool> s_handling{false};
std::array<char, 256 * 1024> s_reportBuffer;
std::array<char, PATH_MAX + 64> s_pathBuffer;
std::array<char, PATH_MAX + 128> s_messageBuffer;

void publishHeader()
{
    const std::string header = crashReportHeader({s_name, s_version, s_buildRevision, s_buildCommit});
    const int next = 1 - s_publishedHeader.load();
    PreparedHeader& prepared = s_headers[next];
    prepared.length = header.copy(prepared.text.data(), prepared.text.size());
    s_publishedHeader.store(next);
}

std::string_view publishedHeader()
{
    const PreparedHeader& header = s_headers[s_publishedHeader.load()];
    return {header.text.data(), header.length};
}

void writeAll(int file, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(file, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(written));
    }
}

uintptr_t programCounterOf(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

uintptr_t stackPointerOf(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

CrashFrame frameAt(uintptr_t address)
{
    CrashFrame frame;
    frame.address = address;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(address), &info))
        return frame;
    // The dynamic linker knows the program itself only by the name it was
    // started with.
    frame.module = info.dli_fbase == s_executableBase.load() && s_executablePath[0] ? std::string_view(s_executablePath.data())
        : info.dli_fname                                                            ? std::string_view(info.dli_fname)
                                                                                    : std::string_view();
    if (info.dli_sname && info.dli_saddr) {
        frame.symbol = info.dli_sname;
        frame.symbolAddress = reinterpret_cast<uintptr_t>(info.dli_saddr);
    }
    return frame;
}

// The frames from the faulting one on: the handler's own frames and the
// signal trampoline come first in what backtrace sees.
void appendBacktrace(CrashReportText& report, uintptr_t faultingAddress)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    int first = 0;
    while (first < count && reinterpret_cast<uintptr_t>(frames[first]) != faultingAddress)
        ++first;
    if (first == count) {
        // The unwinder lost the faulting frame (a jump to nowhere): it alone.
        appendFrameLine(report, 0, frameAt(faultingAddress));
        return;
    }
    for (int frame = first; frame < count; ++frame)
        appendFrameLine(report, static_cast<size_t>(frame - first), frameAt(reinterpret_cast<uintptr_t>(frames[frame])));
}

void buildReport(CrashReportText& report, int signal, const siginfo_t& info, const ucontext_t& context)
{
    const uintptr_t address = programCounterOf(context);
    const uint32_t code =
        CrashExceptions::codeOfSignal(signal, info.si_code, reinterpret_cast<uintptr_t>(info.si_addr), stackPointerOf(context));
    report.append(publishedHeader());
    report.append("crash date: ");
    appendCrashDate(report, static_cast<int64_t>(::time(nullptr)), s_utcOffsetSeconds.load());
    report.append("\n");
    appendExceptionLines(report, code, address);
    report.append("  backtrace:\n");
    appendBacktrace(report, address);
    report.append("\n");
}

// The report file in the current directory; empty when that cannot be read.
std::string_view reportPath()
{
    std::array<char, PATH_MAX> directory;
    if (!::getcwd(directory.data(), directory.size()))
        return {};
    CrashReportText path(s_pathBuffer);
    path.append(directory.data()).append("/").append(kReportFileName);
    return path.isCut() ? std::string_view() : std::string_view(path.terminated());
}

bool appendToReportFile(std::string_view path, std::string_view report)
{
    CrashReportText message(s_messageBuffer);
    // The path ends with the zero that reportPath wrote.
    const int file = ::open(path.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file >= 0) {
        writeAll(file, report);
        ::close(file);
        message.append("Crash report saved to file ").append(path).append("\n");
    } else {
        message.append("ERROR: Failed to save crash report to ").append(path).append("\n");
    }
    writeAll(STDOUT_FILENO, message.view());
    return file >= 0;
}

// Where a desktop would show a message box: the user who started the program
// reads standard error.
void tellUser(std::string_view path, bool saved)
{
    CrashReportText notice(s_messageBuffer);
    notice.append("Application crashed\nThe application has crashed.\n\n");
    notice.append(saved ? "A crash report has been written to:\n" : "The crash report could not be written to:\n")
        .append(path)
        .append("\n");
    writeAll(STDERR_FILENO, notice.view());
}

void handleFatalSignal(int signal, siginfo_t* info, void* context)
{
    // A second thread that faults meanwhile waits for the first to end the
    // process.
    if (s_handling.exchange(true)) {
        while (true)
            ::pause();
    }
    const int savedErrno = errno;
    CrashReportText report(s_reportBuffer);
    buildReport(report, signal, *info, *static_cast<const ucontext_t*>(context));
    // Standard output is where the log's lines go.
    writeAll(STDOUT_FILENO, report.view());
    const std::string_view path = reportPath();
    if (path.empty()) {
        writeAll(STDOUT_FILENO, "ERROR: Failed to get current directory for crash report\n");
    } else {
        tellUser(path, appendToReportFile(path, report.view()));
    }
    errno = savedErrno;
    // The handler was reset on entry: the signal, delivered again once the
    // handler returns, takes its default course.
    ::raise(signal);
}

void noteExecutable()
{
    const ssize_t length = ::readlink("/proc/self/exe", s_executablePath.data(), s_executablePath.size() - 1);
    s_executablePath[length > 0 ? static_cast<size_t>(length) : 0] = '\0';
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&noteExecutable), &info))
        s_executableBase.store(info.dli_fbase);
}

void noteUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        s_utcOffsetSeconds.store(local.tm_gmtoff);
}

void setUpAlternateStack()
{
    if (!s_alternateStack) {
        void* memory = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED)
            return;
        s_alternateStack = memory;
    }
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = kAlternateStackSize;
    ::sigaltstack(&stack, nullptr);
}

void installHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = handleFatalSignal;
    // Reset on entry, so that a fault inside the handler ends the process;
    // the other fatal signals wait until it is done.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
}

}

void install(const CrashReportIdentity& identity)
{
    {
        const std::lock_guard lock(s_identityMutex);
        s_name = identity.name;
        s_version = identity.version;
        s_buildRevision = identity.buildRevision;
        s_buildCommit = identity.buildCommit;
        publishHeader();
    }
    noteExecutable();
    noteUtcOffset();
    // The first backtrace loads the unwinder, which allocates: never first
    // inside the handler.
    void* frame = nullptr;
    backtrace(&frame, 1);
    setUpAlternateStack();
    installHandlers();
}

void setApplicationName(std::string_view name)
{
    const std::lock_guard lock(s_identityMutex);
    s_name = name;
    publishHeader();
}

}
