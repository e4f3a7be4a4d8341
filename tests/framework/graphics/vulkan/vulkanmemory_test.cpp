// Buffers and image memory on the software device: what is made, and what
// each failing step leaves for the caller's shutdown.

#include <framework/graphics/vulkan/vulkanfunctions.h>
#include <framework/graphics/vulkan/vulkanmemory.h>

#include <support/vulkandevice.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The list is used twice, to declare the members of MemoryTestFunctions and to fetch them in
// SetUp. A function added here is therefore declared and loaded together.
#define ZB_MEMORY_TEST_FUNCTIONS(X)                                                                                                     \
    X(vkCreateBuffer)                                                                                                                  \
    X(vkDestroyBuffer)                                                                                                                 \
    X(vkGetBufferMemoryRequirements)                                                                                                   \
    X(vkBindBufferMemory)                                                                                                              \
    X(vkCreateImage)                                                                                                                   \
    X(vkDestroyImage)                                                                                                                  \
    X(vkGetImageMemoryRequirements)                                                                                                    \
    X(vkBindImageMemory)                                                                                                               \
    X(vkAllocateMemory)                                                                                                                \
    X(vkFreeMemory)                                                                                                                    \
    X(vkMapMemory)                                                                                                                     \
    X(vkUnmapMemory)

// The functions of the test's own device. vulkanMemoryFunctions makes from it the table that the
// code under test calls, while createImage and release use it directly.
struct MemoryTestFunctions
{
    ZB_MEMORY_TEST_FUNCTIONS(ZB_DECLARE_VULKAN_FUNCTION)
};

// Like the other refusals, this changes no output and makes nothing, so a handle found afterwards
// comes from another step.
VKAPI_ATTR VkResult VKAPI_CALL refuseBuffer(VkDevice, const VkBufferCreateInfo*, const VkAllocationCallbacks*, VkBuffer*)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

VKAPI_ATTR VkResult VKAPI_CALL refuseAllocation(VkDevice, const VkMemoryAllocateInfo*, const VkAllocationCallbacks*, VkDeviceMemory*)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

// The bind is the last step, so by the time it is refused both the buffer and its memory exist.
VKAPI_ATTR VkResult VKAPI_CALL refuseBufferBind(VkDevice, VkBuffer, VkDeviceMemory, VkDeviceSize)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

VKAPI_ATTR VkResult VKAPI_CALL refuseImageBind(VkDevice, VkImage, VkDeviceMemory, VkDeviceSize)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

// Has room for one buffer, one image and one memory at a time. A test that makes another has to
// call release first, or the old handle is overwritten and can no longer be freed.
class VulkanMemoryTest : public VulkanDeviceTest
{
protected:
    void SetUp() override
    {
        VulkanDeviceTest::SetUp();
        // A failed assertion in the base's SetUp ends only that function, so it has to be noticed
        // here before the device is used.
        if (HasFatalFailure())
            return;
// A missing function is named and ends SetUp. TearDown still runs then, but all handles are null
// and release calls nothing.
#define ZB_FETCH(name) ASSERT_TRUE(ZB_FETCH_DEVICE_FUNCTION(vulkan.device(), m_vk, name)) << #name;
        ZB_MEMORY_TEST_FUNCTIONS(ZB_FETCH)
#undef ZB_FETCH
    }

    // Buffers, images and memory have to go before their device does, and TearDown runs before the
    // fixture is destroyed.
    void TearDown() override { release(); }

    // Takes any mix of handles, since a failed step may leave a buffer without memory. The buffer
    // and the image go before the memory they may be bound to. Setting the handles to null makes a
    // second call harmless, such as the one from TearDown after a test has released by itself.
    void release()
    {
        if (m_buffer)
            m_vk.vkDestroyBuffer(vulkan.device(), m_buffer, nullptr);
        if (m_image)
            m_vk.vkDestroyImage(vulkan.device(), m_image, nullptr);
        if (m_memory)
            m_vk.vkFreeMemory(vulkan.device(), m_memory, nullptr);
        m_buffer = VK_NULL_HANDLE;
        m_image = VK_NULL_HANDLE;
        m_memory = VK_NULL_HANDLE;
    }

    // The table is a parameter so that a test can replace a single function in it. The handles go
    // straight into the members, so what a failed call leaves behind is still freed by release.
    VulkanAllocation createBuffer(const VulkanMemoryFunctions& functions)
    {
        return createVulkanHostBuffer(functions, vulkan.physicalDevice(), vulkan.device(), 256, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, m_buffer, m_memory);
    }

    // Makes the image without memory, because allocating and binding that is what the tests check.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    VkImage createImage()
    {
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = VK_FORMAT_R8G8B8A8_UNORM;
        info.extent = {16, 16, 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = VK_IMAGE_USAGE_SAMPLED_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        EXPECT_EQ(m_vk.vkCreateImage(vulkan.device(), &info, nullptr, &m_image), VK_SUCCESS);
        return m_image;
    }

    MemoryTestFunctions m_vk;
    VkBuffer m_buffer = VK_NULL_HANDLE;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
};

}

TEST_F(VulkanMemoryTest, AHostBufferIsBoundToMemoryTheHostWritesAndReads)
{
    ASSERT_EQ(createBuffer(vulkanMemoryFunctions(m_vk)), VulkanAllocation::Done);
    ASSERT_NE(m_buffer, VK_NULL_HANDLE);
    ASSERT_NE(m_memory, VK_NULL_HANDLE);

    void* mapped = nullptr;
    // Only memory that the host can see may be mapped, so this also checks the choice of the
    // memory type.
    ASSERT_EQ(m_vk.vkMapMemory(vulkan.device(), m_memory, 0, 256, 0, &mapped), VK_SUCCESS);
    std::memset(mapped, 0x5a, 256);
    // 255 is the last byte of the 256 asked for, so the whole buffer can be reached.
    EXPECT_EQ(static_cast<const unsigned char*>(mapped)[255], 0x5a);
    m_vk.vkUnmapMemory(vulkan.device(), m_memory);
}

TEST_F(VulkanMemoryTest, AFailingStepLeavesWhatWasMadeForTheShutdown)
{
    struct Case
    {
        const char* name;
        // In these three, null keeps the real function, so each row breaks exactly one step.
        PFN_vkCreateBuffer createBuffer;
        PFN_vkAllocateMemory allocateMemory;
        PFN_vkBindBufferMemory bindMemory;
        // What must be left follows from the order buffer, memory, bind: if the memory is refused,
        // the buffer is already there, but no memory.
        bool bufferLeft;
        bool memoryLeft;
    };
    const Case cases[] = {
        {"the buffer is refused", refuseBuffer, nullptr, nullptr, false, false},
        {"the memory is refused", nullptr, refuseAllocation, nullptr, true, false},
        {"the bind is refused", nullptr, nullptr, refuseBufferBind, true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new table for each row, or the refusal of the row before would still be in it.
        VulkanMemoryFunctions functions = vulkanMemoryFunctions(m_vk);
        if (row.createBuffer)
            functions.vkCreateBuffer = row.createBuffer;
        if (row.allocateMemory)
            functions.vkAllocateMemory = row.allocateMemory;
        if (row.bindMemory)
            functions.vkBindBufferMemory = row.bindMemory;
        EXPECT_EQ(createBuffer(functions), VulkanAllocation::Failed);
        EXPECT_EQ(m_buffer != VK_NULL_HANDLE, row.bufferLeft);
        EXPECT_EQ(m_memory != VK_NULL_HANDLE, row.memoryLeft);
        // Without this, the handles left by one row would be taken for the next row's, and the
        // objects behind them would be lost.
        release();
    }
}

TEST_F(VulkanMemoryTest, ImageMemoryIsBoundOrNamesWhyNot)
{
    EXPECT_EQ(allocateVulkanImageMemory(vulkanMemoryFunctions(m_vk), vulkan.physicalDevice(), vulkan.device(), createImage(),
                  VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, m_memory),
        VulkanAllocation::Done);
    EXPECT_NE(m_memory, VK_NULL_HANDLE);
    // Frees the first image before the next createImage call overwrites m_image.
    release();

    // The software device has no lazily allocated memory.
    EXPECT_EQ(allocateVulkanImageMemory(vulkanMemoryFunctions(m_vk), vulkan.physicalDevice(), vulkan.device(), createImage(),
                  VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT, m_memory),
        VulkanAllocation::NoMemoryType);
    // No type was found, so nothing was allocated and the caller has no memory to free.
    EXPECT_EQ(m_memory, VK_NULL_HANDLE);

    // The image of the call before is used again. That is allowed because it never got any memory,
    // and an image can be bound only once.
    VulkanMemoryFunctions refusing = vulkanMemoryFunctions(m_vk);
    refusing.vkBindImageMemory = refuseImageBind;
    EXPECT_EQ(allocateVulkanImageMemory(refusing, vulkan.physicalDevice(), vulkan.device(), m_image, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, m_memory),
        VulkanAllocation::Failed);
    EXPECT_NE(m_memory, VK_NULL_HANDLE) << "the memory is left for the caller to free";
}
