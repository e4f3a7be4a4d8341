#pragma once

// While it lives, what the process writes to its standard error goes
// nowhere; the stream comes back when it ends. It is for libraries that
// print their own diagnostics there while they probe the machine (the
// sound library and its system backends do, a dozen lines when there is
// no sound card), where the program reports the outcome itself.
//
// NOTE: the standard error is the process's: another thread's lines written
// meanwhile are lost too. Keep the scope short.
class QuietStandardError
{
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    // A copy of the original descriptor; -1 when silencing failed, in which
    // case the stream was left as it was.
    int m_saved = -1;
};
