/*
 * Releases long-unused textures in bounded steps, keeping its place between runs in m_category and
 * m_index.
 */
#include "thingtexturesweep.h"

#include <algorithm>

void ThingTextureSweep::run(ThingTextureSource& source, int64_t now)
{
    const size_t count = source.getTypeCount(m_category);
    // With 1200 types the runs stop at 500, 1000 and 1200, and the third moves on to the next
    // category.
    const size_t end = std::min(count, m_index + kTypesPerRun);
    for (; m_index < end; ++m_index) {
        if (source.hasTexture(m_category, m_index) && now - source.getLastTextureUse(m_category, m_index) > kUnusedTime)
            source.releaseTextures(m_category, m_index);
    }
    // A list that shrank since the last run ends here too.
    if (m_index >= count) {
        m_index = 0;
        m_category = (m_category + 1) % ThingTextureSource::kCategoryCount;
    }
}
