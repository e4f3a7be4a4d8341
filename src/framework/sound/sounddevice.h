#pragma once

#include <framework/core/const.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// OpenAL's device and context handles (ALCdevice, ALCcontext).
struct ALCdevice_struct;
struct ALCcontext_struct;

// The OpenAL output device and the one context on it: opened by name with a
// fallback to the system default, switched in place when the device offers
// it, listed through the enumeration extensions.
class SoundDevice
{
public:
    // Moves the open device to another output (null: the default) and
    // answers whether it did; the device's own function unless one is set.
    using Reopener = std::function<bool(ALCdevice_struct* device, const char* name)>;

    SoundDevice() = default;
    ~SoundDevice();

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Opens the named output, or the default for an empty name; a named one
    // that fails is warned about, the name emptied and the default tried.
    // When nothing opens, failureText is logged at failureLevel.
    bool open(std::string& name, Fw::LogLevel failureLevel, std::string_view failureText);
    // A context on the open device, made current; when it cannot be made,
    // the device is closed.
    bool createContext();
    void makeCurrent() const;
    // False when the device offers no reopening, or (warned about) when it
    // fails; requested is the name as the caller gave it.
    bool reopen(const std::string& name, const std::string& requested);
    // No context current, the context destroyed, the device closed.
    void close();
    void processContext() const;

    bool isOpen() const { return m_device != nullptr && m_context != nullptr; }
    ALCdevice_struct* device() const { return m_device; }

    void setReopener(Reopener reopener) { m_reopener = std::move(reopener); }

    // The outputs the system offers, by the all-devices enumeration or else
    // the plain one; empty when neither is there.
    static std::vector<std::string> listOutputs();

private:
    std::string errorText() const;

    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    Reopener m_reopener;
};
