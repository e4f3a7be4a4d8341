#pragma once

#include <string_view>

// The GLSL of the painter's built-in programs. A vertex source is a main part
// followed by a position part, a fragment source a main part followed by a
// pixel part; scripts' fragment shaders are linked against the textured
// vertex source, so they may read v_TexCoord and the painter's uniforms.
namespace PainterShaderSources {

inline constexpr std::string_view kFragmentMain = R"(
    uniform lowp float u_Opacity;
    lowp vec4 calculatePixel();
    void main()
    {
        gl_FragColor = calculatePixel();
        gl_FragColor.a *= u_Opacity;
    }
)";

inline constexpr std::string_view kTexturedPixel = R"(
    varying mediump vec2 v_TexCoord;
    uniform lowp vec4 u_Color;
    uniform sampler2D u_Tex0;
    lowp vec4 calculatePixel() {
        return texture2D(u_Tex0, v_TexCoord) * u_Color;
    }
)";

inline constexpr std::string_view kSolidPixel = R"(
    uniform lowp vec4 u_Color;
    lowp vec4 calculatePixel() {
        return u_Color;
    }
)";

// The draw colour where the texture is not transparent.
// NOTE: the definition repeats the prototype's lowp: GLSL ES wants the
// precisions of a declaration and its definition to match, and strict
// compilers refuse the program otherwise.
inline constexpr std::string_view kAlphaMaskPixel = R"(
    uniform vec4 u_Color;
    varying vec2 v_TexCoord;
    uniform sampler2D u_Tex0;
    lowp vec4 calculatePixel() {
        if(texture2D(u_Tex0, v_TexCoord).a > 0.01)
            return u_Color;
        return vec4(0,0,0,0);
    }
)";

inline constexpr std::string_view kTexturedVertexMain = R"(
    attribute highp vec2 a_TexCoord;
    uniform highp mat3 u_TextureMatrix;
    varying highp vec2 v_TexCoord;
    highp vec4 calculatePosition();
    void main()
    {
        gl_Position = calculatePosition();
        v_TexCoord = (u_TextureMatrix * vec3(a_TexCoord,1.0)).xy;
    }
)";

inline constexpr std::string_view kPlainVertexMain = R"(
    highp vec4 calculatePosition();
    void main() {
        gl_Position = calculatePosition();
    }
)";

inline constexpr std::string_view kPosition = R"(
    attribute highp vec2 a_Vertex;
    uniform highp mat3 u_TransformMatrix;
    uniform highp mat3 u_ProjectionMatrix;
    highp vec4 calculatePosition() {
        return vec4(u_ProjectionMatrix * u_TransformMatrix * vec3(a_Vertex.xy, 1.0), 1.0);
    }
)";

inline constexpr std::string_view kLineVertex = R"(
    attribute vec2 a_Vertex;
    uniform mat3 u_TransformMatrix;
    uniform mat3 u_ProjectionMatrix;
    void main()
    {
        gl_Position = vec4((u_ProjectionMatrix * u_TransformMatrix * vec3(a_Vertex.xy, 1.0)).xy, 1.0, 1.0);
    }
)";

inline constexpr std::string_view kLineFragment = R"(
    uniform vec4 u_Color;
    void main()
    {
        gl_FragColor = u_Color;
    }
)";

}
