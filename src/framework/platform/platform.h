#pragma once

#include "childprocesses.h"
#include "device.h"
#include "platformidentity.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// What the program and its scripts ask of the operating system: the device
// record, processes, plain files on real paths, folders, URLs and a few
// figures about the machine. No service throws or logs; a failure answers
// false, the empty text or 0.
//
// Scripts are not trusted with the whole machine: files are copied or
// removed only inside the write directory, only web addresses and existing
// folders are opened, and only processes this program started are ended.
class Platform
{
public:
    // Hands a web address or a folder to the desktop; answers whether that
    // could be started.
    using Opener = std::function<bool(const std::string& target)>;

    // Delay of a requested opening that need not happen at once.
    static constexpr int kDeferredOpenDelay = 50;

    bool spawnProcess(std::string process, const std::vector<std::string>& args);
    int getProcessId();
    bool isProcessRunning(std::string_view name);
    bool killProcess(std::string_view name);

    bool copyFile(std::string from, std::string to);
    bool fileExists(std::string file);
    bool removeFile(std::string file);
    // 100-nanosecond intervals since 1601-01-01 UTC, so that stored times
    // compare across systems; 0 when the file cannot be examined.
    int64_t getFileModificationTime(std::string file);
    std::string getTempPath();
    std::string getCurrentDir();

    bool openUrl(std::string url, bool now = false);
    bool openDir(std::string path, bool now = false);

    std::string getCPUName();
    double getTotalSystemMemory();
    double getMemoryUsage();
    std::string getOSName();

    Device getDevice() const { return m_device; }
    void setDevice(Device device) { m_device = device; }
    // Unknown asks for this device's own name.
    std::string getDeviceShortName(DeviceType type = DeviceUnknown) const;
    std::string getOsShortName(OperatingSystem os = OsUnknown) const;
    bool isDesktop() const { return m_device.type == DeviceDesktop; }
    bool isMobile() const { return m_device.type == DeviceMobile; }
    bool isBrowser() const { return m_device.type == DeviceBrowser; }
    bool isConsole() const { return m_device.type == DeviceConsole; }

    // The real folder inside which files may be copied or removed; the
    // resource manager keeps it equal to the write directory. Empty refuses
    // every such request.
    void setWriteRoot(std::string path);
    // Replaces the desktop's opener (tests record what would be opened).
    // An empty opener restores the desktop's.
    void setOpener(Opener opener);

private:
    bool requestOpening(const std::string& target, bool now);
    bool openWithDesktop(const std::string& target);
    bool isInsideWriteRoot(const std::string& path);

    Device m_device = kHostDevice;
    ChildProcesses m_children;
    std::mutex m_settingsMutex;
    std::string m_writeRoot;
    Opener m_opener;
};

extern Platform g_platform;
