#pragma once

#include <cstddef>
#include <cstdint>

// The game's thing types as the texture clean-up sees them: four lists by
// category (item, creature, effect, missile), each type with its textures and
// the clock milliseconds of their last use. The asset subsystem installs its
// own (GraphicalApplication::setThingTextureSource); until it exists every
// list is empty.
class ThingTextureSource
{
public:
    static constexpr int kCategoryCount = 4;

    virtual ~ThingTextureSource() = default;

    virtual size_t getTypeCount(int category) const
    {
        (void)category;
        return 0;
    }
    // Whether the type's first texture is built.
    virtual bool hasTexture(int category, size_t index) const
    {
        (void)category;
        (void)index;
        return false;
    }
    virtual int64_t getLastTextureUse(int category, size_t index) const
    {
        (void)category;
        (void)index;
        return 0;
    }
    // Empties each texture record, keeping the list's length: the textures
    // are built again on their next use.
    virtual void releaseTextures(int category, size_t index)
    {
        (void)category;
        (void)index;
    }
};

// The logic thread's clean-up of thing textures that nothing drew for a
// minute, spread over its runs: each run looks at up to 500 types of one
// category, resuming where the last run stopped; past a category's end the
// next run starts on the next category (item, creature, effect, missile,
// then item again).
class ThingTextureSweep
{
public:
    static constexpr size_t kTypesPerRun = 500;
    static constexpr int64_t kUnusedTime = 60'000;

    void run(ThingTextureSource& source, int64_t now);

    int getCategory() const { return m_category; }
    size_t getIndex() const { return m_index; }

private:
    int m_category = 0;
    size_t m_index = 0;
};
