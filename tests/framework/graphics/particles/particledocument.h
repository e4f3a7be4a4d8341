#pragma once

// Particle documents for the particle tests: nodes written inline, and
// documents imported from a scratch work directory.

#include <framework/graphics/particles/particlemanager.h>
#include <framework/resources/zbmldocument.h>

#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace particletest {

// The first top-level node of the text.
inline ZBMLNodePtr firstNodeOf(std::string_view text)
{
    return ZBMLDocument::parseString(text, "test.zbps", {})->children().front();
}

// g_particles over a work directory of the test's own; it forgets every
// type and effect at the end.
class ParticleDocuments : public testing::Test, public VfsFixture
{
protected:
    ~ParticleDocuments() override { g_particles.terminate(); }

    // Writes the document as "/<name>.zbps" of the work directory.
    void writeDocument(std::string_view name, std::string_view text) const { writeReal("work/" + std::string(name) + ".zbps", text); }
    bool importDocument(std::string_view name, std::string_view text) const
    {
        writeDocument(name, text);
        return g_particles.importParticle("/" + std::string(name));
    }
};

}
