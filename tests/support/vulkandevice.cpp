/*
 * Gives tests a Vulkan device on Mesa's software driver, lets them replace single Vulkan
 * functions, and brings rendered pixels back to memory. VulkanTestDevice holds the shared
 * instance, device, queue and command pool, on which OffscreenTarget and readImageLayer record and
 * submit their work. The loader and its table g_vk are shared too, so a fixture that unloads them
 * refills the table for the shared device when it ends. VulkanFunctionOverride hooks the getters
 * in that table, while the helpers here look their device functions up behind the hooks.
 */
#include "vulkandevice.h"

#include "buildpaths.h"

#include <framework/graphics/vulkan/vulkanfunctions.h>
#include <framework/graphics/vulkan/vulkanloader.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Being a function's static, the table is built on first use, whatever the order in which other
// statics are initialised.
std::map<std::string, PFN_vkVoidFunction>& overrides()
{
    static std::map<std::string, PFN_vkVoidFunction> replacements;
    return replacements;
}

// The getters that the overriding ones forward to. The device getter can be set in two places: by
// an override's constructor, or by overridingInstanceGetter when vkGetDeviceProcAddr is looked up
// by name.
PFN_vkGetInstanceProcAddr g_realInstanceGetter = nullptr;
PFN_vkGetDeviceProcAddr g_realDeviceGetter = nullptr;

// Null means "not replaced" to both getters, so a name registered with a null pointer resolves to
// the real function.
PFN_vkVoidFunction replacementOf(const char* name)
{
    const auto found = overrides().find(name);
    return found == overrides().end() ? nullptr : found->second;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL overridingDeviceGetter(VkDevice device, const char* name)
{
    if (PFN_vkVoidFunction replacement = replacementOf(name))
        return replacement;
    return g_realDeviceGetter ? g_realDeviceGetter(device, name) : nullptr;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL overridingInstanceGetter(VkInstance instance, const char* name)
{
    if (PFN_vkVoidFunction replacement = replacementOf(name))
        return replacement;
    const PFN_vkVoidFunction real = g_realInstanceGetter(instance, name);
    // The instance tier takes the device getter from here: it gets ours.
    if (real && std::strcmp(name, "vkGetDeviceProcAddr") == 0) {
        // Kept before ours is handed out, because overridingDeviceGetter forwards the names
        // without a replacement to it and answers null while it is unset.
        g_realDeviceGetter = reinterpret_cast<PFN_vkGetDeviceProcAddr>(real);
        return reinterpret_cast<PFN_vkVoidFunction>(overridingDeviceGetter);
    }
    return real;
}

}

std::filesystem::path SoftwareVulkanDriver::manifest()
{
    return "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
}

// The variable limits the Vulkan loader to the manifests it lists, so the machine's hardware
// drivers play no part in the results.
SoftwareVulkanDriver::SoftwareVulkanDriver() : m_icd("VK_ICD_FILENAMES", manifest().string()) {}

void OwnVulkanLoaderTest::SetUp()
{
    VulkanLoader::instance().unload();
}

void OwnVulkanLoaderTest::TearDown()
{
    VulkanLoader::instance().unload();
    // Has to follow the unload: it loads the library again and refills g_vk for the shared device,
    // which later tests go on using. When no shared device has been made, it does nothing.
    VulkanTestDevice::refreshFunctionTable();
}

void SoftwareVulkanTest::SetUp()
{
    OwnVulkanLoaderTest::SetUp();
    // A failed assertion returns from SetUp here, before the driver is set up.
    ASSERT_TRUE(std::filesystem::exists(SoftwareVulkanDriver::manifest()))
        << "the software Vulkan driver is missing (" << SoftwareVulkanDriver::manifest() << "): install mesa-vulkan-drivers";
    driver.emplace();
}

// The library is loaded first so that g_vk holds a real getter to save. Just the first of the live
// overrides installs the hooks; the later ones only add their entry to the table. If a second one
// hooked again, it would save our own getter as the real one, and that getter would then call
// itself without end.
VulkanFunctionOverride::VulkanFunctionOverride(std::string name, PFN_vkVoidFunction replacement) : m_name(std::move(name))
{
    VulkanLoader::instance().load();
    if (overrides().empty()) {
        g_realInstanceGetter = g_vk.vkGetInstanceProcAddr;
        g_vk.vkGetInstanceProcAddr = overridingInstanceGetter;
        // The device getter is in the table already when instance functions were loaded earlier.
        // Otherwise it is hooked later, when overridingInstanceGetter is asked for it. The second
        // condition keeps our own getter from being saved as the real one.
        if (g_vk.vkGetDeviceProcAddr && g_vk.vkGetDeviceProcAddr != overridingDeviceGetter) {
            g_realDeviceGetter = g_vk.vkGetDeviceProcAddr;
            g_vk.vkGetDeviceProcAddr = overridingDeviceGetter;
        }
    }
    // Apart from the getters, pointers already stored in g_vk stay as they are; a replacement
    // reaches callers that look the name up after this point.
    overrides()[m_name] = replacement;
}

VulkanFunctionOverride::~VulkanFunctionOverride()
{
    overrides().erase(m_name);
    // The remaining overrides still need the hooks, so the last one to go removes them.
    if (!overrides().empty())
        return;
    // Loading or unloading since the hooking may have changed the table, so a getter is put back
    // only where ours is still installed.
    if (g_vk.vkGetInstanceProcAddr == overridingInstanceGetter)
        g_vk.vkGetInstanceProcAddr = g_realInstanceGetter;
    if (g_vk.vkGetDeviceProcAddr == overridingDeviceGetter)
        g_vk.vkGetDeviceProcAddr = g_realDeviceGetter;
}

// Lets a replacement call the function it stands in for. Going through g_vk while hooked would
// hand back the replacement itself, so the table serves only as long as no getter has been saved.
PFN_vkVoidFunction VulkanFunctionOverride::real(VkInstance instance, const char* name)
{
    return g_realInstanceGetter ? g_realInstanceGetter(instance, name) : g_vk.vkGetInstanceProcAddr(instance, name);
}

PFN_vkVoidFunction VulkanFunctionOverride::realDevice(VkDevice device, const char* name)
{
    return g_realDeviceGetter ? g_realDeviceGetter(device, name) : g_vk.vkGetDeviceProcAddr(device, name);
}

namespace {

template<typename Function>
Function deviceFunction(VkDevice device, const char* name)
{
    return reinterpret_cast<Function>(VulkanFunctionOverride::realDevice(device, name));
}

// The name gives both the pointer type and the text to look up: vkCreateImage becomes
// deviceFunction<PFN_vkCreateImage>(device, "vkCreateImage"). Each use looks the function up anew
// through the real getter, so the helpers below keep working while a test overrides the same name.
#define ZB_DEVICE_CALL(device, name) deviceFunction<PFN_##name>(device, #name)

// Bit i of the mask allows memory type i, and the first allowed type with all the wanted flags
// wins. With mask 0b1010, type 1 only host visible and type 3 also coherent, a request for both
// flags skips 0 and 2 by the mask and 1 by its flags, and returns 3.
uint32_t memoryTypeFor(VkPhysicalDevice physicalDevice, uint32_t mask, VkMemoryPropertyFlags wanted)
{
    VkPhysicalDeviceMemoryProperties properties{};
    g_vk.vkGetPhysicalDeviceMemoryProperties(physicalDevice, &properties);
    for (uint32_t index = 0; index < properties.memoryTypeCount; ++index) {
        if ((mask & (1u << index)) != 0 && (properties.memoryTypes[index].propertyFlags & wanted) == wanted)
            return index;
    }
    return 0;
}

}

namespace {

// Null until get() has run once, so that refreshFunctionTable can tell whether there is a device
// to serve without creating one.
VulkanTestDevice* g_testDevice = nullptr;

}

// The device is made on the first call and lives until the process ends. A construction that
// failed is not tried again; its reason stays in m_error for each later test to report.
VulkanTestDevice& VulkanTestDevice::get()
{
    static VulkanTestDevice device;
    g_testDevice = &device;
    return device;
}

void VulkanTestDevice::refreshFunctionTable()
{
    if (!g_testDevice || !g_testDevice->m_device)
        return;
    VulkanLoader& loader = VulkanLoader::instance();
    // The order counts: the library gives the global functions, the instance then gives its own,
    // among them the device getter, and the device functions come last. The instance and the
    // device are the existing ones; only the pointers are fetched again.
    loader.load();
    loader.loadInstanceFunctions(g_testDevice->m_instance);
    loader.loadDeviceFunctions(g_testDevice->m_device);
}

bool VulkanTestDevice::fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

// Each stage needs the functions loaded by the one before: library, instance, physical device,
// device, then queue and command pool. The first failure records its reason and stops, and the
// destructor and refreshFunctionTable test the handles for how far this came.
VulkanTestDevice::VulkanTestDevice()
{
    // The rest of the process keeps the software driver.
    setenv("VK_ICD_FILENAMES", SoftwareVulkanDriver::manifest().c_str(), 1);
    VulkanLoader& loader = VulkanLoader::instance();
    if (!loader.load()) {
        fail(loader.getLastError());
        return;
    }
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instance{};
    instance.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instance.pApplicationInfo = &application;
    if (g_vk.vkCreateInstance(&instance, nullptr, &m_instance) != VK_SUCCESS || !loader.loadInstanceFunctions(m_instance)) {
        fail("no instance of the software driver: install mesa-vulkan-drivers");
        return;
    }
    // Going in, count is the room for handles, and coming out, the number written. With several
    // devices present the call reports VK_INCOMPLETE but still fills in the first, so the count
    // and the handle are tested instead of the result.
    uint32_t count = 1;
    g_vk.vkEnumeratePhysicalDevices(m_instance, &count, &m_physicalDevice);
    if (count == 0 || !m_physicalDevice) {
        fail("the software driver offers no device");
        return;
    }
    g_vk.vkGetPhysicalDeviceProperties(m_physicalDevice, &m_properties);

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = m_queueFamily;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo device{};
    device.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    device.queueCreateInfoCount = 1;
    device.pQueueCreateInfos = &queue;
    if (g_vk.vkCreateDevice(m_physicalDevice, &device, nullptr, &m_device) != VK_SUCCESS || !loader.loadDeviceFunctions(m_device)) {
        fail("the software driver's device cannot be made");
        return;
    }
    g_vk.vkGetDeviceQueue(m_device, m_queueFamily, 0, &m_queue);
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Allows a single command buffer to be reset, which OffscreenTarget::render does on each call.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = m_queueFamily;
    ZB_DEVICE_CALL(m_device, vkCreateCommandPool)(m_device, &pool, nullptr, &m_commandPool);
}

VulkanTestDevice::~VulkanTestDevice()
{
    if (m_device) {
        // Objects must not be destroyed while the queue still uses them. After the wait, children
        // go before their parents: pool, device, instance.
        g_vk.vkDeviceWaitIdle(m_device);
        if (m_commandPool)
            ZB_DEVICE_CALL(m_device, vkDestroyCommandPool)(m_device, m_commandPool, nullptr);
        g_vk.vkDestroyDevice(m_device, nullptr);
    }
    // The instance can exist without its functions, when creating it worked but loading them
    // failed, so the pointer is tested as well.
    if (m_instance && g_vk.vkDestroyInstance)
        g_vk.vkDestroyInstance(m_instance, nullptr);
}

void VulkanDeviceTest::SetUp()
{
    ASSERT_TRUE(vulkan.error().empty()) << vulkan.error();
}

std::ostream& operator<<(std::ostream& out, const Rgba& colour)
{
    // Without the casts, channels of a byte type would be streamed as characters.
    return out << "(" << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue) << ", " << int(colour.alpha) << ")";
}

// Builds the objects in the order they depend on each other: image and memory, view, render pass,
// framebuffer, then the buffer and command buffer that render uses to bring the pixels back.
OffscreenTarget::OffscreenTarget(uint32_t width, uint32_t height) : m_extent{width, height}
{
    const VkDevice device = m_vulkan.device();
    VkImageCreateInfo image{};
    image.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    image.imageType = VK_IMAGE_TYPE_2D;
    image.format = VK_FORMAT_B8G8R8A8_UNORM;
    image.extent = {width, height, 1};
    image.mipLevels = 1;
    image.arrayLayers = 1;
    image.samples = VK_SAMPLE_COUNT_1_BIT;
    image.tiling = VK_IMAGE_TILING_OPTIMAL;
    // Both uses have to be declared at creation: the pass draws to the image, and the copy then
    // reads from it.
    image.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    ZB_DEVICE_CALL(device, vkCreateImage)(device, &image, nullptr, &m_image);
    VkMemoryRequirements requirements{};
    // The driver may need more than width * height * 4 bytes and accepts only certain memory
    // types, so both are asked for.
    ZB_DEVICE_CALL(device, vkGetImageMemoryRequirements)(device, m_image, &requirements);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = memoryTypeFor(m_vulkan.physicalDevice(), requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    ZB_DEVICE_CALL(device, vkAllocateMemory)(device, &allocation, nullptr, &m_imageMemory);
    ZB_DEVICE_CALL(device, vkBindImageMemory)(device, m_image, m_imageMemory, 0);

    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = m_image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = VK_FORMAT_B8G8R8A8_UNORM;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    ZB_DEVICE_CALL(device, vkCreateImageView)(device, &view, nullptr, &m_view);

    VkAttachmentDescription attachment{};
    attachment.format = VK_FORMAT_B8G8R8A8_UNORM;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The pass clears the image, so its old contents may be dropped. That also lets a second
    // render start from the transfer layout the first one left. The final layout is the one the
    // copy expects, which spares render a barrier of its own.
    attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachment.finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    // Makes the copy after the pass wait for the colour writes. The dependency Vulkan implies at
    // the end of a pass does not cover transfer reads, so without this one the copy could read
    // unfinished pixels.
    VkSubpassDependency after{};
    after.srcSubpass = 0;
    after.dstSubpass = VK_SUBPASS_EXTERNAL;
    after.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    after.dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    after.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    after.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    VkRenderPassCreateInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    pass.attachmentCount = 1;
    pass.pAttachments = &attachment;
    pass.subpassCount = 1;
    pass.pSubpasses = &subpass;
    pass.dependencyCount = 1;
    pass.pDependencies = &after;
    ZB_DEVICE_CALL(device, vkCreateRenderPass)(device, &pass, nullptr, &m_renderPass);

    VkFramebufferCreateInfo framebuffer{};
    framebuffer.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebuffer.renderPass = m_renderPass;
    framebuffer.attachmentCount = 1;
    framebuffer.pAttachments = &m_view;
    framebuffer.width = width;
    framebuffer.height = height;
    framebuffer.layers = 1;
    ZB_DEVICE_CALL(device, vkCreateFramebuffer)(device, &framebuffer, nullptr, &m_framebuffer);

    VkBufferCreateInfo buffer{};
    buffer.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // Four bytes a pixel. Widening comes before the multiplication, as 65536 * 65536 would wrap to
    // 0 in 32 bits.
    buffer.size = static_cast<VkDeviceSize>(width) * height * 4;
    buffer.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    ZB_DEVICE_CALL(device, vkCreateBuffer)(device, &buffer, nullptr, &m_readback);
    ZB_DEVICE_CALL(device, vkGetBufferMemoryRequirements)(device, m_readback, &requirements);
    allocation.allocationSize = requirements.size;
    // Host visible so that it can be mapped, coherent so that no mapped range has to be
    // invalidated before reading.
    allocation.memoryTypeIndex = memoryTypeFor(
        m_vulkan.physicalDevice(), requirements.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    ZB_DEVICE_CALL(device, vkAllocateMemory)(device, &allocation, nullptr, &m_readbackMemory);
    ZB_DEVICE_CALL(device, vkBindBufferMemory)(device, m_readback, m_readbackMemory, 0);

    VkCommandBufferAllocateInfo commands{};
    commands.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commands.commandPool = m_vulkan.commandPool();
    commands.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commands.commandBufferCount = 1;
    ZB_DEVICE_CALL(device, vkAllocateCommandBuffers)(device, &commands, &m_commandBuffer);
}

OffscreenTarget::~OffscreenTarget()
{
    const VkDevice device = m_vulkan.device();
    // The last submission has to be over before its objects go. Each object then goes before what
    // it refers to: the framebuffer before the pass and the view, the view before the image, and a
    // buffer or image before its memory.
    g_vk.vkDeviceWaitIdle(device);
    ZB_DEVICE_CALL(device, vkFreeCommandBuffers)(device, m_vulkan.commandPool(), 1, &m_commandBuffer);
    ZB_DEVICE_CALL(device, vkDestroyBuffer)(device, m_readback, nullptr);
    ZB_DEVICE_CALL(device, vkFreeMemory)(device, m_readbackMemory, nullptr);
    ZB_DEVICE_CALL(device, vkDestroyFramebuffer)(device, m_framebuffer, nullptr);
    ZB_DEVICE_CALL(device, vkDestroyRenderPass)(device, m_renderPass, nullptr);
    ZB_DEVICE_CALL(device, vkDestroyImageView)(device, m_view, nullptr);
    ZB_DEVICE_CALL(device, vkDestroyImage)(device, m_image, nullptr);
    ZB_DEVICE_CALL(device, vkFreeMemory)(device, m_imageMemory, nullptr);
}

// Records, submits and waits in one call, then refills m_pixels, so pixel() answers for the latest
// render. The callback runs inside the render pass and must neither end it nor end the command
// buffer; with an empty callback the result is the clear colour throughout.
void OffscreenTarget::render(const std::function<void(VkCommandBuffer)>& draw, const VkClearColorValue& clear)
{
    const VkDevice device = m_vulkan.device();
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    ZB_DEVICE_CALL(device, vkResetCommandBuffer)(m_commandBuffer, 0);
    ZB_DEVICE_CALL(device, vkBeginCommandBuffer)(m_commandBuffer, &begin);
    VkClearValue clearValue{};
    clearValue.color = clear;
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = m_renderPass;
    pass.framebuffer = m_framebuffer;
    pass.renderArea = {{0, 0}, m_extent};
    pass.clearValueCount = 1;
    pass.pClearValues = &clearValue;
    ZB_DEVICE_CALL(device, vkCmdBeginRenderPass)(m_commandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
    if (draw)
        draw(m_commandBuffer);
    ZB_DEVICE_CALL(device, vkCmdEndRenderPass)(m_commandBuffer);
    // Row length and image height stay 0, which means tightly packed rows; the indexing in pixel()
    // relies on that.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {m_extent.width, m_extent.height, 1};
    ZB_DEVICE_CALL(device, vkCmdCopyImageToBuffer)(m_commandBuffer, m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_readback, 1, &region);
    ZB_DEVICE_CALL(device, vkEndCommandBuffer)(m_commandBuffer);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &m_commandBuffer;
    ZB_DEVICE_CALL(device, vkQueueSubmit)(m_vulkan.queue(), 1, &submit, VK_NULL_HANDLE);
    // The CPU reads the buffer next, and the next call resets the command buffer, so the work has
    // to be finished here.
    ZB_DEVICE_CALL(device, vkQueueWaitIdle)(m_vulkan.queue());

    void* mapped = nullptr;
    ZB_DEVICE_CALL(device, vkMapMemory)(device, m_readbackMemory, 0, VK_WHOLE_SIZE, 0, &mapped);
    const auto* bgra = static_cast<const uint8_t*>(mapped);
    m_pixels.resize(static_cast<size_t>(m_extent.width) * m_extent.height);
    // The image format stores blue first: bytes 10, 20, 30, 255 become red 30, green 20, blue 10,
    // alpha 255.
    for (size_t i = 0; i < m_pixels.size(); ++i)
        m_pixels[i] = {bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4], bgra[i * 4 + 3]};
    ZB_DEVICE_CALL(device, vkUnmapMemory)(device, m_readbackMemory);
}

Rgba OffscreenTarget::pixel(uint32_t x, uint32_t y) const
{
    // Rows follow one another, so in a target 4 wide (1, 2) is element 9. An index past the end
    // throws std::out_of_range, as any does before the first render.
    return m_pixels.at(static_cast<size_t>(y) * m_extent.width + x);
}

std::string builtVulkanShader(const std::string& name)
{
    // Binary, since the bytes must arrive unchanged. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(std::filesystem::path(vulkanShaderDirectory()) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies mip level 0 of one layer of a square image through a buffer and command buffer made for
// this call. The image must allow use as a transfer source, be in the shader read-only layout and
// hold four bytes a pixel, red first. It is left in that same layout.
std::vector<Rgba> readImageLayer(VkImage image, uint32_t size, uint32_t layer)
{
    VulkanTestDevice& vulkan = VulkanTestDevice::get();
    const VkDevice device = vulkan.device();
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = VkDeviceSize{size} * size * 4;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    ZB_DEVICE_CALL(device, vkCreateBuffer)(device, &info, nullptr, &buffer);
    VkMemoryRequirements requirements{};
    ZB_DEVICE_CALL(device, vkGetBufferMemoryRequirements)(device, buffer, &requirements);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = memoryTypeFor(
        vulkan.physicalDevice(), requirements.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    ZB_DEVICE_CALL(device, vkAllocateMemory)(device, &allocation, nullptr, &memory);
    ZB_DEVICE_CALL(device, vkBindBufferMemory)(device, buffer, memory, 0);

    VkCommandBufferAllocateInfo commands{};
    commands.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commands.commandPool = vulkan.commandPool();
    commands.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commands.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    ZB_DEVICE_CALL(device, vkAllocateCommandBuffers)(device, &commands, &commandBuffer);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    ZB_DEVICE_CALL(device, vkBeginCommandBuffer)(commandBuffer, &begin);
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Covers the requested layer alone, so the other layers keep their layout.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, layer, 1};
    const auto cmdBarrier = ZB_DEVICE_CALL(device, vkCmdPipelineBarrier);
    cmdBarrier(commandBuffer, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &barrier);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, layer, 1};
    region.imageExtent = {size, size, 1};
    ZB_DEVICE_CALL(device, vkCmdCopyImageToBuffer)(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &region);
    // Swapping both pairs turns the barrier into its own reverse: the layer goes back to the
    // shader read-only layout, where later sampling expects it.
    std::swap(barrier.oldLayout, barrier.newLayout);
    std::swap(barrier.srcAccessMask, barrier.dstAccessMask);
    cmdBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr, 1, &barrier);
    ZB_DEVICE_CALL(device, vkEndCommandBuffer)(commandBuffer);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    ZB_DEVICE_CALL(device, vkQueueSubmit)(vulkan.queue(), 1, &submit, VK_NULL_HANDLE);
    // Has to come before the mapping and before the buffer and command buffer are released below.
    ZB_DEVICE_CALL(device, vkQueueWaitIdle)(vulkan.queue());

    void* mapped = nullptr;
    ZB_DEVICE_CALL(device, vkMapMemory)(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    const auto* rgba = static_cast<const uint8_t*>(mapped);
    std::vector<Rgba> pixels(size_t{size} * size);
    // No channel swap here, unlike in OffscreenTarget::render, because the bytes are taken as red
    // first.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
    ZB_DEVICE_CALL(device, vkUnmapMemory)(device, memory);
    ZB_DEVICE_CALL(device, vkFreeCommandBuffers)(device, vulkan.commandPool(), 1, &commandBuffer);
    ZB_DEVICE_CALL(device, vkDestroyBuffer)(device, buffer, nullptr);
    ZB_DEVICE_CALL(device, vkFreeMemory)(device, memory, nullptr);
    return pixels;
}
