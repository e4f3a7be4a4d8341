/*
 * A stand-in for the system's Vulkan loader library, for the loader and
 * probe tests: it exports vkGetInstanceProcAddr and answers as a machine
 * that the environment variable ZB_FAKE_VULKAN describes, read at each call:
 *   unset or ""             one extension, two devices (discrete, then a type out of range)
 *   "no-globals"            vkGetInstanceProcAddr gives nothing
 *   "no-extensions"         zero instance extensions
 *   "failing-extensions"    the extension count cannot be read
 *   "no-devices"            an instance without physical devices
 *   "no-instance-functions" an instance without vkCreateDevice
 */
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>

#include <stdlib.h>
#include <string.h>

/* An unset or unknown value matches no name, so every function then takes its default path. */
static int mode(const char* name)
{
    const char* value = getenv("ZB_FAKE_VULKAN");
    return value && strcmp(value, name) == 0;
}

static VkResult VKAPI_CALL enumerateExtensions(const char* layer, uint32_t* count, VkExtensionProperties* properties)
{
    (void)layer;
    if (mode("failing-extensions"))
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    if (mode("no-extensions")) {
        *count = 0;
        return VK_SUCCESS;
    }
    /* A null array asks for the count only. Otherwise one entry is written without looking at the
       incoming count, so the caller must have room for it. */
    if (properties) {
        memset(properties, 0, sizeof(*properties));
        strcpy(properties->extensionName, "VK_KHR_surface");
    }
    *count = 1;
    return VK_SUCCESS;
}

static VkResult VKAPI_CALL createInstance(const VkInstanceCreateInfo* info, const VkAllocationCallbacks* allocator, VkInstance* instance)
{
    (void)info;
    (void)allocator;
    /* The address serves only as a non-null handle, which vkGetInstanceProcAddr needs to see
       before it gives out instance functions. Nothing reads what it points to. */
    static int fakeInstance;
    *instance = (VkInstance)&fakeInstance;
    return VK_SUCCESS;
}

static void VKAPI_CALL destroyInstance(VkInstance instance, const VkAllocationCallbacks* allocator)
{
    (void)instance;
    (void)allocator;
}

/* The handles are the addresses of these elements, and the queries below tell the devices apart by
   comparing with the first. */
static int fakeDevices[2];

static VkResult VKAPI_CALL enumeratePhysicalDevices(VkInstance instance, uint32_t* count, VkPhysicalDevice* devices)
{
    (void)instance;
    const uint32_t available = mode("no-devices") ? 0 : 2;
    if (!devices) {
        *count = available;
        return VK_SUCCESS;
    }
    /* Room for 1 writes one handle and returns VK_INCOMPLETE, while room for 5 writes two and
       returns VK_SUCCESS. With no devices 0 is not below 0, so that succeeds too. */
    const uint32_t written = *count < available ? *count : available;
    for (uint32_t i = 0; i < written; ++i)
        devices[i] = (VkPhysicalDevice)&fakeDevices[i];
    *count = written;
    return written < available ? VK_INCOMPLETE : VK_SUCCESS;
}

static void VKAPI_CALL getProperties(VkPhysicalDevice device, VkPhysicalDeviceProperties* properties)
{
    /* Everything not set below, such as the limits and the vendor id, reads as zero. */
    memset(properties, 0, sizeof(*properties));
    if (device == (VkPhysicalDevice)&fakeDevices[0]) {
        strcpy(properties->deviceName, "Fake Discrete");
        properties->deviceType = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
        /* Variant 0, version 1.2.3, packed as (1 << 22) + (2 << 12) + 3 = 4202499. */
        properties->apiVersion = VK_MAKE_API_VERSION(0, 1, 2, 3);
    } else {
        strcpy(properties->deviceName, "Fake Odd");
        /* Vulkan's device types run from 0 to 4, so 9 makes the caller handle a value without a
           name. */
        properties->deviceType = (VkPhysicalDeviceType)9;
        properties->apiVersion = VK_MAKE_API_VERSION(0, 1, 1, 0);
    }
}

/* Answers with the count alone, 3 for the first device and 1 for the other, and leaves a given
   array untouched. */
static void VKAPI_CALL getQueueFamilies(VkPhysicalDevice device, uint32_t* count, VkQueueFamilyProperties* properties)
{
    (void)properties;
    *count = device == (VkPhysicalDevice)&fakeDevices[0] ? 3 : 1;
}

static VkResult VKAPI_CALL createDevice(VkPhysicalDevice physical, const VkDeviceCreateInfo* info, const VkAllocationCallbacks* allocator, VkDevice* device)
{
    (void)physical;
    (void)info;
    (void)allocator;
    (void)device;
    /* The function can be looked up, but no device ever comes of it, and the output handle is not
       written. */
    return VK_ERROR_INITIALIZATION_FAILED;
}

static PFN_vkVoidFunction VKAPI_CALL getDeviceProcAddr(VkDevice device, const char* name)
{
    (void)device;
    (void)name;
    return NULL;
}

/* VK_NO_PROTOTYPES removes the header's prototype, so the exported function is declared here ahead
   of its definition. */
PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance instance, const char* name);

PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance instance, const char* name)
{
    if (mode("no-globals"))
        return NULL;
    /* These two come before the instance check because callers look them up with a null instance,
       before one exists. */
    if (strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0)
        return (PFN_vkVoidFunction)enumerateExtensions;
    if (strcmp(name, "vkCreateInstance") == 0)
        return (PFN_vkVoidFunction)createInstance;
    if (!instance)
        return NULL;
    if (strcmp(name, "vkDestroyInstance") == 0)
        return (PFN_vkVoidFunction)destroyInstance;
    if (strcmp(name, "vkEnumeratePhysicalDevices") == 0)
        return (PFN_vkVoidFunction)enumeratePhysicalDevices;
    if (strcmp(name, "vkGetPhysicalDeviceProperties") == 0)
        return (PFN_vkVoidFunction)getProperties;
    if (strcmp(name, "vkGetPhysicalDeviceQueueFamilyProperties") == 0)
        return (PFN_vkVoidFunction)getQueueFamilies;
    /* In "no-instance-functions" mode this name matches nothing further down and ends at the final
       NULL, while the other instance functions are still found. */
    if (strcmp(name, "vkCreateDevice") == 0 && !mode("no-instance-functions"))
        return (PFN_vkVoidFunction)createDevice;
    if (strcmp(name, "vkGetDeviceProcAddr") == 0)
        return (PFN_vkVoidFunction)getDeviceProcAddr;
    return NULL;
}
