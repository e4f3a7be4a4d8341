#pragma once

#include <framework/app/thingtexturesweep.h>

// The thing types of g_things as the application's texture clean-up sees
// them. The clean-up runs on the logic thread; the textures it drops are
// dropped on the main thread, which owns them.
class ThingTypeTextureSource : public ThingTextureSource
{
public:
    size_t getTypeCount(int category) const override;
    bool hasTexture(int category, size_t index) const override;
    int64_t getLastTextureUse(int category, size_t index) const override;
    void releaseTextures(int category, size_t index) override;
};
