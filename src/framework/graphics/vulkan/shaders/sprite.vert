#version 450

// Positions in framebuffer pixels, origin top left; the push constant is
// (2 / width, 2 / height).
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoordIn;
layout(location = 2) in float layerIn;
layout(location = 3) in vec4 colourIn;

layout(push_constant) uniform Viewport
{
    vec2 scale;
} viewport;

layout(location = 0) out vec3 texCoord;
layout(location = 1) out vec4 colour;

void main()
{
    gl_Position = vec4(position * viewport.scale - 1.0, 0.0, 1.0);
    texCoord = vec3(texCoordIn, layerIn);
    colour = colourIn;
}
