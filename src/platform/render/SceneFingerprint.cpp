/*
 * Feeds a frame's size, clock, settings, shadow and camera passes into one running digest in a
 * fixed order. Of adds the frame-wide values and calls AddPass for each camera, which goes down
 * through lighting and batches to single materials. Lists are preceded by their length, and data
 * behind pointers goes in by content or version. Anything new that affects the scene's pixels has
 * to be added here, or a paused picture would stay on screen after it changed.
 */
#include "platform/render/SceneFingerprint.h"

#include <cmath>

#include "platform/render/FrameDigest.h"

namespace engine {
namespace {

// Places and poses on a grid of 1/65536 unit: the rounding noise of a world that stands still (a
// body written back from its physics copy every frame) is no change.
class Digest : public FrameDigest {
public:
    // 1.5 becomes 98304, and 1.500001 rounds to the same step. Noise that straddles a rounding
    // boundary still counts as a change, which costs a redraw but never shows a wrong picture.
    void Fine(float f) { Word(uint64_t(std::llround(double(f) * 65536.0))); }
    void Vec3(const Vector3& v) {
        Fine(v.x);
        Fine(v.y);
        Fine(v.z);
    }
    void Matrix(const Matrix4x4& m) {
        for (float f : m.m) Fine(f);
    }
};

void AddMaterial(Digest& d, const Material* material) {
    // The address catches a swapped material, the values below one edited in place. A null
    // material adds only its pointer.
    d.Pointer(material);
    if (!material) return;
    d.Word(uint64_t(material->shader));
    d.Word(uint64_t(uint32_t(material->renderQueue)));
    d.Float(material->metallic);
    d.Float(material->smoothness);
    d.Word(material->textureAlphaMasksTint);
    d.Float(material->textureScroll.x);
    d.Float(material->textureScroll.y);
    d.Tint(material->color());
    d.Tint(material->emissionColor());
    d.Texture(material->mainTexture().get());
}

void AddBatches(Digest& d, const std::vector<RenderFrame::DrawBatch>& batches) {
    // Without the count, a batch moved from the end of the opaque list to the start of the blended
    // one would feed the same words.
    d.Word(batches.size());
    for (const RenderFrame::DrawBatch& batch : batches) {
        d.Pointer(batch.mesh);
        // The address stays the same when a mesh is edited in place; the version tells the two
        // states apart.
        if (batch.mesh) d.Word(batch.mesh->version());
        d.Word(uint64_t(uint32_t(batch.subMesh)));
        AddMaterial(d, batch.material);
        d.Word(uint64_t(batch.firstInstance) << 32 | batch.instanceCount);
        d.Float(batch.fadeStart);
        d.Float(batch.fadeEnd);
        d.Pointer(batch.indices);
        if (batch.indices) d.Word(batch.indices->version());
        d.Word(uint64_t(batch.firstIndex) << 32 | batch.indexCount);
        d.Word(batch.paletteSize);
        if (batch.palette) {
            // The matrices themselves are added, since the same palette memory can hold a new
            // pose.
            for (uint32_t i = 0; i < batch.paletteSize; ++i) d.Matrix(batch.palette[i]);
        }
    }
}

void AddInstances(Digest& d, const std::vector<Matrix4x4>& instances, const std::vector<Color32>& colors) {
    d.Word(instances.size());
    for (const Matrix4x4& m : instances) d.Matrix(m);
    d.Word(colors.size());
    for (Color32 c : colors) d.Tint32(c);
}

void AddLighting(Digest& d, const RenderFrame::Lighting& lighting) {
    d.Vec3(lighting.sunDirection);
    d.Tint(lighting.sunColor);
    d.Tint(lighting.ambientSky);
    d.Tint(lighting.ambientGround);
    d.Word(uint64_t(uint32_t(lighting.localCount)));
    // Only the first localCount slots are in use, so the rest must not influence the digest.
    for (int i = 0; i < lighting.localCount; ++i) {
        const RenderFrame::LocalLight& light = lighting.locals[size_t(i)];
        d.Vec3(light.position);
        d.Float(light.range);
        d.Tint(light.color);
        d.Vec3(light.direction);
        d.Float(light.cosOuter);
        d.Float(light.cosInner);
    }
}

void AddPass(Digest& d, const RenderFrame::CameraPass& pass) {
    d.Matrix(pass.view);
    d.Matrix(pass.projection);
    d.Vec3(pass.position);
    d.Vec3(pass.forward);
    // Reads x and the three floats after it, so the viewport has to stay four floats in a row.
    d.Floats({&pass.viewport.x, 4});
    d.Word(uint64_t(pass.clear));
    d.Tint(pass.background);
    AddLighting(d, pass.lighting);
    AddBatches(d, pass.opaque);
    AddBatches(d, pass.blended);
    AddInstances(d, pass.instances, pass.instanceColors);
    d.Word(pass.spriteVertices.size());
    for (const RenderFrame::SpriteVertex& v : pass.spriteVertices) {
        d.Vec3(v.position);
        d.Float(v.uv.x);
        d.Float(v.uv.y);
        d.Tint32(v.color);
    }
    d.Word(pass.sprites.size());
    for (const RenderFrame::SpriteBatch& batch : pass.sprites) {
        AddMaterial(d, batch.material);
        d.Word(uint64_t(batch.firstQuad) << 32 | batch.quadCount);
    }
}

}  // namespace

uint64_t SceneFingerprint::Of(const RenderFrame& frame) {
    Digest d;
    // Width fills the upper half and height the lower, so 1280 by 720 differs from 720 by 1280.
    // The cast to uint32_t keeps a negative height from spilling into the width's bits.
    d.Word(uint64_t(uint32_t(frame.width)) << 32 | uint32_t(frame.height));
    d.Float(frame.time);
    d.Float(frame.renderScale);

    const RenderSettings::Fog& fog = frame.fog;
    d.Word(fog.enabled);
    d.Word(uint64_t(fog.mode));
    d.Tint(fog.color);
    d.Float(fog.density);
    d.Float(fog.startDistance);
    d.Float(fog.endDistance);
    const RenderSettings::Sky& sky = frame.sky;
    d.Tint(sky.topColor);
    d.Tint(sky.horizonColor);
    d.Tint(sky.groundColor);
    d.Float(sky.sunSize);
    d.Texture(sky.clouds.get());
    d.Float(sky.cloudTiling);
    d.Float(sky.cloudDrift.x);
    d.Float(sky.cloudDrift.y);

    const RenderFrame::Shadow& shadow = frame.shadow;
    d.Word(shadow.enabled);
    // With shadows off only the flag counts: the matrix and size may be left from an earlier frame
    // and would make equal scenes differ.
    if (shadow.enabled) {
        d.Word(uint64_t(uint32_t(shadow.size)) << 32 | uint32_t(shadow.filterTaps));
        d.Matrix(shadow.viewProjection);
        AddBatches(d, shadow.casters);
        AddInstances(d, shadow.instances, shadow.instanceColors);
    }

    d.Word(frame.passCount);
    // Stops at passCount rather than the vector's size, as later entries can be stale passes from
    // a frame with more cameras.
    for (size_t i = 0; i < frame.passCount; ++i) AddPass(d, frame.passes[i]);
    return d.value();
}

}  // namespace engine
