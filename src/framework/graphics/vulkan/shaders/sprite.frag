#version 450

layout(set = 0, binding = 0) uniform sampler2DArray atlas;

layout(location = 0) in vec3 texCoord;
layout(location = 1) in vec4 colour;
layout(location = 0) out vec4 fragColour;

void main()
{
    fragColour = texture(atlas, texCoord) * colour;
}
