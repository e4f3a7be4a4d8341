#pragma once

class DrawPool;

// What the Vulkan path does with the draw pools, once per frame on the main
// thread. The process has one (instance).
class VulkanRenderer
{
public:
    static VulkanRenderer& instance();

    // Takes the published frame of every pool without drawing it, so that
    // the logic thread can record the next; for frames that nothing can draw.
    void discardPools();
    // The same for one pool, enabled or not.
    static void discardPool(DrawPool& pool);
};
