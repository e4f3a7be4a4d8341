/*
 * Keeps one OpenAL device and one context through their whole life: open fills m_device,
 * createContext builds m_context on it, and close releases both in the reverse order. open has to
 * succeed before createContext or reopen is called, since both hand m_device to OpenAL. reopen
 * moves the existing device, so the handle and the context stay the same; a false answer leaves
 * both members untouched and the caller to close and open anew.
 */
#include "sounddevice.h"

#include "alcontext.h"

#include <framework/core/logger.h>
#include <framework/platform/quietstandarderror.h>

#include <cstring>

#include <AL/alc.h>

namespace {

// ALC_SOFT_reopen_device, which the installed headers do not declare yet.
using ReopenDeviceFunction = ALCboolean(ALC_APIENTRY*)(ALCdevice* device, const ALCchar* name, const ALCint* attributes);

// The library and the system's sound backends it tries print their own
// diagnostics while they look for a device; the outcome is ours to report.
ALCdevice* openOutput(const std::string& name)
{
    const QuietStandardError quiet;
    return alcOpenDevice(name.empty() ? nullptr : name.c_str());
}

// A list of NUL-terminated names, ended by an empty one.
std::vector<std::string> splitNames(const ALCchar* names)
{
    std::vector<std::string> list;
    // Each step skips a name and its terminator: for "A\0BC\0\0" the pointer moves by 2, then by
    // 3, and lands on the empty name that ends the list.
    for (const ALCchar* name = names; name && *name != '\0'; name += std::strlen(name) + 1)
        list.emplace_back(name);
    return list;
}

}

SoundDevice::~SoundDevice()
{
    close();
}

bool SoundDevice::open(std::string& name, Fw::LogLevel failureLevel, std::string_view failureText)
{
    m_device = openOutput(name);
    // name is the caller's own string, so clearing it tells the caller that the default was tried.
    // An empty name has just tried the default and is not tried twice.
    if (!m_device && !name.empty()) {
        g_logger.warning("Unable to open audio device '{}', falling back to default", name);
        name.clear();
        m_device = openOutput(name);
    }
    if (!m_device) {
        g_logger.log(failureLevel, failureText);
        return false;
    }
    return true;
}

std::string SoundDevice::errorText() const
{
    const ALCchar* text = alcGetString(m_device, alcGetError(m_device));
    return text ? text : "unknown error";
}

bool SoundDevice::createContext()
{
    m_context = alcCreateContext(m_device, nullptr);
    if (!m_context) {
        // The text is fetched before the device is closed, because errorText asks the device for
        // it.
        g_logger.error("unable to create audio context: {}", errorText());
        alcCloseDevice(m_device);
        m_device = nullptr;
        return false;
    }
    // A failure here is only logged: the context exists, so the answer is still true.
    if (alcMakeContextCurrent(m_context) == ALC_FALSE)
        g_logger.error("unable to make context current: {}", errorText());
    alcontext::begin();
    return true;
}

void SoundDevice::makeCurrent() const
{
    if (m_context)
        alcMakeContextCurrent(m_context);
}

bool SoundDevice::reopen(const std::string& name, const std::string& requested)
{
    // A reopener that was set wins over the extension. The extension's function goes into the
    // local copy only, so a device opened later is asked for its own.
    Reopener reopener = m_reopener;
    if (!reopener && alcIsExtensionPresent(m_device, "ALC_SOFT_reopen_device") == ALC_TRUE) {
        if (auto* function = reinterpret_cast<ReopenDeviceFunction>(alcGetProcAddress(m_device, "alcReopenDeviceSOFT"))) {
            reopener = [function](ALCdevice* device, const char* output) { return function(device, output, nullptr) == ALC_TRUE; };
        }
    }
    if (!reopener)
        return false;
    if (reopener(m_device, name.empty() ? nullptr : name.c_str()))
        return true;
    g_logger.warning("alcReopenDeviceSOFT failed for device '{}'", requested);
    return false;
}

void SoundDevice::close()
{
    // The context goes before the device, as OpenAL does not close a device that still has one.
    // Nulling both members makes a second call, such as the destructor's, do nothing.
    if (m_context) {
        alcontext::end();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device) {
        alcCloseDevice(m_device);
        m_device = nullptr;
    }
}

void SoundDevice::processContext() const
{
    if (m_context)
        alcProcessContext(m_context);
}

std::vector<std::string> SoundDevice::listOutputs()
{
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE)
        return splitNames(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE)
        return splitNames(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
    return {};
}
