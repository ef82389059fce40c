#version 330 core
#include "include/varyings_frag.glsl"

// A selection's share of each pixel as alpha, for a pass that multiplies what
// is drawn already by it. A pixel the blit through a selection leaves out
// keeps nothing here either.
uniform sampler2D f_currentLayerTexture;

void main(void)
{
    float selection = texture(f_currentLayerTexture, v_texCoords0).a;
    f_color = vec4(0.0, 0.0, 0.0, selection < 0.01 ? 0.0 : selection);
}
