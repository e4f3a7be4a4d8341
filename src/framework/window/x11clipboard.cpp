/*
 * Shares text with other programs through the X11 CLIPBOARD selection. In X11 the owner keeps the
 * text and hands it over on request, so setText stores it and claims ownership, and handleEvent
 * must be given the window's events for others to be able to paste. getText returns the stored
 * text while this window is the owner; otherwise it asks the owner over a short-lived second
 * connection and waits no longer than the read timeout. m_textMutex guards the text, and the
 * atomic m_owned says which way to read.
 */
#include "x11clipboard.h"

#include <framework/core/logger.h>
#include <framework/core/unicode.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <memory>
#include <optional>

namespace {

using SteadyClock = std::chrono::steady_clock;

// What one ChangeProperty request may carry, with room for its header.
size_t largestPropertyBytes(Display* display)
{
    // Answers 0 when the server lacks the extension for big requests, hence the fallback. Both
    // sizes count units of 4 bytes: 65535 units give 262140 bytes, less 64 for the header.
    long units = XExtendedMaxRequestSize(display);
    if (units == 0)
        units = XMaxRequestSize(display);
    return static_cast<size_t>(units) * 4 - 64;
}

// The text of a property, as Latin-1 whether it came as UTF-8 or as Latin-1.
std::string textOf(std::string_view bytes, bool utf8)
{
    if (utf8)
        return stdext::utf8_to_latin1(bytes);
    // Latin-1 passes through UTF-8 too, so that both lose the same controls.
    return stdext::utf8_to_latin1(stdext::latin1_to_utf8(bytes));
}

// A connection of the reader's own, with a window for the owner's answers.
class ReaderConnection
{
public:
    // With its own connection the wait below takes no events from the main window's queue. If the
    // display can't be opened no window is made, and isOpen must be checked before anything else
    // is used.
    explicit ReaderConnection(const char* displayName) : m_display(XOpenDisplay(displayName))
    {
        if (m_display)
            m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    }
    ~ReaderConnection()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    ReaderConnection(const ReaderConnection&) = delete;
    ReaderConnection& operator=(const ReaderConnection&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    Display* display() const { return m_display; }
    ::Window window() const { return m_window; }

    // The owner's answer to a conversion request, or nothing at the deadline.
    std::optional<XSelectionEvent> waitForAnswer(SteadyClock::time_point deadline)
    {
        while (true) {
            // Xlib's queue is emptied before sleeping: an event it has already read no longer
            // makes the socket readable, and poll would sleep on past it. Events other than the
            // awaited answer are dropped.
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionNotify && event.xselection.requestor == m_window)
                    return event.xselection;
            }
            // Rounded up, so that 0.4 ms left still waits 1 ms instead of counting as an expired
            // deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left.count()));
        }
    }

private:
    Display* m_display;
    ::Window m_window = 0;
};

}

void X11Clipboard::init(Display* display, unsigned long window)
{
    m_display = display;
    m_window = window;
    // m_atoms is filled by position, so a name added or moved here must match the order of its
    // fields.
    char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"), const_cast<char*>("UTF8_STRING"),
        const_cast<char*>("INCR"), const_cast<char*>("ZEMBRA_CLIPBOARD")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, static_cast<int>(std::size(names)), False, atoms);
    m_atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
}

void X11Clipboard::terminate()
{
    m_owned.store(false);
    m_display = nullptr;
    m_window = 0;
    const std::lock_guard lock(m_textMutex);
    m_text.clear();
}

void X11Clipboard::setText(std::string_view latin1Text)
{
    if (!m_display)
        return;
    {
        // The text is in place before ownership is claimed, so the first request finds the new
        // text. The lock ends before the calls to the server.
        const std::lock_guard lock(m_textMutex);
        m_text = latin1Text;
    }
    // NOTE: without the time of the user's action at hand, the server's own
    // time decides which of two competing owners wins.
    XSetSelectionOwner(m_display, m_atoms.clipboard, m_window, CurrentTime);
    // XSetSelectionOwner does not tell whether the claim won, so the server is asked who the owner
    // is now.
    m_owned.store(XGetSelectionOwner(m_display, m_atoms.clipboard) == m_window);
}

bool X11Clipboard::handleEvent(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest: answerRequest(event); return true;
    case SelectionClear:
        // Losing another selection changes nothing here. After losing the clipboard the old text
        // stays in m_text, but getText no longer uses it.
        if (event.xselectionclear.selection == m_atoms.clipboard)
            m_owned.store(false);
        return true;
    default: return false;
    }
}

void X11Clipboard::answerRequest(const XEvent& event) const
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None means refused. It stays unless handOver succeeds, so a request that can't be met still
    // gets an answer and the requestor isn't left waiting.
    reply.xselection.property = None;
    // Clients of the oldest conventions name no property: the target is one.
    const Atom property = request.property != None ? request.property : request.target;
    // The property has to be written before the reply announces it, since the requestor reads it
    // as soon as the reply arrives.
    if (request.selection == m_atoms.clipboard && m_owned.load() && handOver(request.requestor, request.target, property))
        reply.xselection.property = property;
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

bool X11Clipboard::handOver(unsigned long requestor, unsigned long target, unsigned long property) const
{
    if (target == m_atoms.targets) {
        const Atom targets[] = {m_atoms.targets, m_atoms.utf8String, XA_STRING};
        // For format 32 Xlib expects an array of long, even where long has 64 bits, so the Atom
        // array is passed as it is.
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(targets),
            static_cast<int>(std::size(targets)));
        return true;
    }
    if (target != m_atoms.utf8String && target != XA_STRING)
        return false;

    std::string text;
    {
        const std::lock_guard lock(m_textMutex);
        // The size check below sees the converted text: each Latin-1 character above 127 takes two
        // bytes in UTF-8, so a text may be too long as UTF-8 and still fit as XA_STRING.
        text = target == m_atoms.utf8String ? stdext::latin1_to_utf8(m_text) : m_text;
    }
    // FIXME: a text beyond one request needs the incremental transfer.
    if (text.size() > largestPropertyBytes(m_display)) {
        g_logger.warning("The clipboard text of {} bytes is too long to hand over", text.size());
        return false;
    }
    XChangeProperty(m_display, requestor, property, target, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
        static_cast<int>(text.size()));
    return true;
}

std::string X11Clipboard::getText() const
{
    if (!m_display)
        return {};
    // Asking the server here would mean waiting for an answer that this object's own handleEvent
    // has to give.
    if (m_owned.load()) {
        const std::lock_guard lock(m_textMutex);
        return m_text;
    }
    return askOwner();
}

std::string X11Clipboard::askOwner() const
{
    ReaderConnection reader(DisplayString(m_display));
    if (!reader.isOpen())
        return {};
    // One deadline covers both targets: if refusing UTF-8 takes 300 ms of a 1000 ms timeout,
    // Latin-1 has 700 ms left.
    const SteadyClock::time_point deadline = SteadyClock::now() + m_readTimeout.load();
    // Text as UTF-8 first; owners of the oldest conventions offer Latin-1 only.
    for (const Atom target : {m_atoms.utf8String, static_cast<Atom>(XA_STRING)}) {
        XConvertSelection(reader.display(), m_atoms.clipboard, target, m_atoms.transfer, reader.window(), CurrentTime);
        XFlush(reader.display());
        const std::optional<XSelectionEvent> answer = reader.waitForAnswer(deadline);
        if (!answer)
            return {};
        // A refusal moves on to the next target, while silence ended the read above because the
        // shared deadline has passed.
        if (answer->property == None)
            continue;

        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // XGetWindowProperty takes its length in units of 4 bytes; whatever lies beyond it is
        // reported in remaining.
        const long maxUnits = static_cast<long>(largestPropertyBytes(reader.display()) / 4);
        if (XGetWindowProperty(reader.display(), reader.window(), answer->property, 0, maxUnits, True, AnyPropertyType, &type, &format,
                &count, &remaining, &data) != Success)
            return {};
        // Takes ownership before the checks below, so every return frees the data.
        const std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
        // FIXME: a text beyond one request comes incrementally (INCR), which
        // is not read.
        if (type == m_atoms.incremental || remaining > 0) {
            g_logger.warning("The clipboard text is too long to read");
            return {};
        }
        // Only with format 8 is count a number of bytes, as the string_view below needs.
        if (format != 8 || (type != m_atoms.utf8String && type != XA_STRING))
            return {};
        return textOf(std::string_view(reinterpret_cast<const char*>(data), count), type == m_atoms.utf8String);
    }
    return {};
}
