#include "poolstate.h"

#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/textureatlas.h>
#include <framework/graphics/gl/texturematrixtable.h>

void PoolState::execute(TextureAtlas* atlas) const
{
    Painter& painter = *g_painter;
    if (painter.getColor().rgba() != color.rgba())
        painter.setColor(color);
    if (painter.getOpacity() != opacity)
        painter.setOpacity(opacity);
    painter.setCompositionMode(compositionMode);
    painter.setBlendEquation(blendEquation);
    painter.setClipRect(clipRect);
    if (painter.getShaderProgram() != shaderProgram)
        painter.setShaderProgram(shaderProgram);
    if (painter.getTransformMatrix() != transform)
        painter.setTransformMatrix(transform);
    if (action)
        action();

    if (texture) {
        painter.setTexture(texture);
        // Placed now, the texture is drawn from the atlas from the next
        // recording on, once the atlas has copied it.
        if (atlas && texture->isAtlasEligible()) {
            atlas->addTexture(*texture);
            // Its first texture makes an atlas layer's storage, which binds it.
            painter.setTexture(texture);
        }
        return;
    }
    if (textureId == 0)
        return;
    const Matrix3* matrix = g_textureMatrices.get(textureMatrixIndex);
    if (painter.getTexture() != textureId || painter.getTextureMatrix() != matrix)
        painter.setTexture(textureId, matrix);
}
