// The GLSL of the GL backend, in the subset that GLSL 3.30 and GLSL ES 3.00 share.
//
// Attribute locations: 0 position, 1 normal, 2 texture coordinate, 3 colour, 4-7 the instance's
// object-to-world matrix. The surface fragment shader serves meshes (LIT or not) and sprites.
#pragma once

namespace engine::GlShaderSources {

extern const char* const MeshVertex;
extern const char* const SpriteVertex;
extern const char* const SurfaceFragment;
extern const char* const SkyVertex;
extern const char* const SkyFragment;
// Depth only, for the shadow map.
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
extern const char* const UiVertex;
extern const char* const UiFragment;

}  // namespace engine::GlShaderSources
