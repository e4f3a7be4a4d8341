/*
 * Checks the tables that pair device types and operating systems with short names, the lookups in
 * both directions and the platform string. The tables are compared as whole maps, so a missing,
 * extra or renamed entry fails.
 */
#include <framework/platform/platformidentity.h>
#include <framework/platform/platformnames.h>

#include <map>

#include <gtest/gtest.h>

using DeviceNames = std::map<DeviceType, std::string_view>;
using OsNames = std::map<OperatingSystem, std::string_view>;

TEST(PlatformNames, DeviceNames)
{
    // The keys are cast from plain numbers, so the numeric values are pinned along with the names.
    const DeviceNames expected = {{DeviceType(1), "desktop"}, {DeviceType(2), "mobile"}, {DeviceType(4), "console"}};
    EXPECT_EQ(DeviceNames(deviceNames.begin(), deviceNames.end()), expected);
}

TEST(PlatformNames, OsNames)
{
    const OsNames expected = {
        {OperatingSystem(1), "windows"},
        {OperatingSystem(2), "linux"},
        {OperatingSystem(3), "macos"},
        {OperatingSystem(4), "android"},
        {OperatingSystem(5), "ios"},
    };
    EXPECT_EQ(OsNames(osNames.begin(), osNames.end()), expected);
}

TEST(PlatformNames, LookUpBothWaysWithEmptyOrZeroForWhatHasNoEntry)
{
    EXPECT_EQ(deviceShortName(DeviceBrowser), "");
    EXPECT_EQ(deviceShortName(DeviceUnknown), "");
    EXPECT_EQ(osShortName(OsIOS), "ios");
    // Six is one past the last of the five entries.
    EXPECT_EQ(osShortName(OperatingSystem(6)), "");

    EXPECT_EQ(deviceTypeFromName("console"), DeviceConsole);
    EXPECT_EQ(deviceTypeFromName("browser"), DeviceUnknown);
    EXPECT_EQ(osFromName("linux"), OsLinux);
    // Names are matched by exact case.
    EXPECT_EQ(osFromName("Linux"), OsUnknown);
    EXPECT_EQ(osFromName(""), OsUnknown);
}

TEST(PlatformIdentity, DrawsThroughX11AndEgl)
{
    EXPECT_EQ(kPlatformType, "X11-EGL");
}
