/*
 * Turns one node into a particle recipe in a single pass over its children, each tag picking the
 * member or reader that takes its value. Bounds share readBounds, while colours, stops and the
 * texture have readers of their own; a tag that is absent leaves the member's default. Colours and
 * stops are compared only after the pass, since either key may come first. The texture handle is
 * fetched during the pass, but its preparation is posted to the main thread's dispatcher.
 */
#include "particletype.h"

#include "particlemanager.h"
#include "particletexturesource.h"

#include <framework/core/cast.h>
#include <framework/core/exception.h>
#include <framework/core/point.h>
#include <framework/core/string.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/zbmlnode.h>

#include <fmt/format.h>

namespace {

// What a particle without colours of its own looks like: half-transparent white.
constexpr Color kDefaultColor{255, 255, 255, 128};

// Pieces are split at blanks alone: a colour written with blanks inside
// falls apart into pieces that are no colours.
std::vector<std::string> piecesOf(const std::string& text)
{
    return stdext::split(text, " ");
}

}

// Order matters where keys overlap: "size" sets both ends, so a "start-size" of 8 followed by a
// "size" of 32 gives 32 at both, while the reverse order keeps the 8 at the start.
void ParticleType::load(const ZBMLNodePtr& node)
{
    for (const ZBMLNodePtr& child : node->children()) {
        const std::string_view tag = child->tag();
        if (tag == "name")
            m_name = child->value<std::string>();
        else if (readBounds(*child))
            continue;
        else if (tag == "ignore-physics-after")
            m_ignorePhysicsAfter = child->value<float>();
        else if (tag == "size")
            m_startSize = m_finalSize = child->value<Size>();
        else if (tag == "start-size")
            m_startSize = child->value<Size>();
        else if (tag == "final-size")
            m_finalSize = child->value<Size>();
        else if (tag == "random-size-multiplier") {
            // The pair is read as a point: x becomes the first bound and y the second.
            const auto multiplier = child->value<PointF>();
            m_sizeMultiplier = {multiplier.x, multiplier.y};
        } else if (tag == "colors")
            readColors(child->value<std::string>());
        else if (tag == "colors-stops")
            readColorStops(child->value<std::string>());
        else if (tag == "texture")
            readTexture(child->value<std::string>());
        else if (tag == "composition-mode") {
            // A mode of another name leaves the current one in place, which is Normal unless an
            // earlier key changed it.
            const std::string mode = child->value<std::string>();
            if (mode == "normal")
                m_compositionMode = CompositionMode::Normal;
            else if (mode == "multiply")
                m_compositionMode = CompositionMode::Multiply;
            else if (mode == "addition")
                m_compositionMode = CompositionMode::Add;
        }
    }

    // Runs before the event is posted, so unequal counts throw without leaving work behind on the
    // main thread.
    finishColors();
    if (m_texture) {
        // The source is looked up when the event runs: it may have gone by then.
        g_mainThreadDispatcher.addEvent([texture = m_texture] {
            if (ParticleTextureSource* source = g_particles.getTextureSource())
                source->prepareForDrawing(texture);
        });
    }
}

bool ParticleType::readBounds(const ZBMLNode& child)
{
    // The first read that accepts the child ends the chain, and the true result makes load go on
    // to the next child. The angles alone pass kDegreesToRadians, as the members hold radians.
    return m_spawnRadius.read(child, "position-radius") || m_spawnAngle.read(child, "position-angle", kDegreesToRadians) ||
        m_speed.read(child, "velocity") || m_velocityAngle.read(child, "velocity-angle", kDegreesToRadians) ||
        m_acceleration.read(child, "acceleration") || m_accelerationAngle.read(child, "acceleration-angle", kDegreesToRadians) ||
        m_duration.read(child, "duration");
}

void ParticleType::readColors(const std::string& text)
{
    m_colors.clear();
    for (const std::string& piece : piecesOf(text))
        m_colors.push_back(Color::fromText(piece));
}

void ParticleType::readColorStops(const std::string& text)
{
    // Clearing first makes a repeated key replace the earlier stops instead of adding to them.
    m_colorStops.clear();
    for (const std::string& piece : piecesOf(text)) {
        double stop = 0;
        if (!stdext::stringToDouble(piece, stop)) {
            stdext::cast_exception error;
            error.setText(fmt::format("failed to cast '{}' to a colour stop", piece));
            throw error;
        }
        m_colorStops.push_back(static_cast<float>(stop));
    }
}

void ParticleType::readTexture(const std::string& file)
{
    ParticleTextureSource* source = g_particles.getTextureSource();
    // Both handles are set together: without a source or a texture both become null, even if an
    // earlier key had set them.
    m_texture = source ? source->getTexture(file) : nullptr;
    m_animatedTexture = m_texture ? source->asAnimatedTexture(m_texture) : nullptr;
}

// Colour i is reached at stop i, so the lists pair up one to one.
void ParticleType::finishColors()
{
    // Each empty list gets one entry, so a node with neither key ends with one colour at stop 0.
    // Two colours without stops still throw, as 2 is compared with 1.
    if (m_colors.empty())
        m_colors.push_back(kDefaultColor);
    if (m_colorStops.empty())
        m_colorStops.push_back(0.0f);
    if (m_colors.size() != m_colorStops.size())
        throw stdext::exception("particle colors must be equal to colorstops-1");
}
