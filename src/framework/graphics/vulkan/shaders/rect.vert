#version 450

// The unit square, scaled and moved into clip space by the push constants.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoordIn;

layout(push_constant) uniform Placement
{
    vec2 scale;
    vec2 offset;
} placement;

layout(location = 0) out vec2 texCoord;

void main()
{
    gl_Position = vec4(position * placement.scale + placement.offset, 0.0, 1.0);
    texCoord = texCoordIn;
}
