#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

using Display = struct _XDisplay;
using XEvent = union _XEvent;

// The window's side of the X server's CLIPBOARD selection, with Latin-1 text.
//
// Setting the text makes the window the selection's owner; the window's poll
// then hands the text to whoever asks (its targets TARGETS, UTF8_STRING and
// STRING), until another client takes the selection over. Reading asks the
// owner over a connection of its own, so that it may run on any thread and
// wait for the answer without holding up the window's events; the text the
// window owns itself is answered at once.
class X11Clipboard
{
public:
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{1000};

    // The window's connection and the window that owns the selection.
    void init(Display* display, unsigned long window);
    void terminate();

    // Main thread.
    void setText(std::string_view latin1Text);
    // Answers whether the event was one about the selection.
    bool handleEvent(const XEvent& event);

    // Any thread. Empty when nobody owns the selection, its owner offers no
    // text or does not answer within the time-out.
    std::string getText() const;
    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout.store(timeout); }

private:
    struct Atoms
    {
        unsigned long clipboard = 0;
        unsigned long targets = 0;
        unsigned long utf8String = 0;
        unsigned long incremental = 0;
        unsigned long transfer = 0;
    };

    void answerRequest(const XEvent& event) const;
    bool handOver(unsigned long requestor, unsigned long target, unsigned long property) const;
    std::string askOwner() const;

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    Atoms m_atoms;
    mutable std::mutex m_textMutex;
    std::string m_text;
    std::atomic<bool> m_owned{false};
    std::atomic<std::chrono::milliseconds> m_readTimeout{kDefaultReadTimeout};
};
