/*
 * Turns renderers, particles, flares and lights into flat draw lists for one camera pass or the
 * shadow map. Geometry goes first into items_ and matrices_, while a 64-bit key with the item's
 * index goes into opaque_ or blended_; the sorted keys then tell Batch in which order to copy
 * matrices and where neighbours merge. Both public builds share these working lists and
 * shadowKeys_, and clear or set them before use, so one builder can make passes one after another
 * but not at the same time.
 */
#include "platform/render/PassBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"

namespace engine {

namespace {

bool IsBlended(Material::Shader shader) {
    return shader == Material::Shader::Transparent || shader == Material::Shader::Additive;
}

// How far into the cone a spot light shines at full strength before it fades to its edge.
constexpr float SpotInnerFraction = 0.75f;

// Opaque geometry is drawn in bands of this depth, nearest band first.
constexpr float DepthBand = 120;

// Surfaces on a layer with a cull distance dissolve over its last fifth.
constexpr float FadeFrom = 0.8f;

// Depth along the view direction, not straight-line distance; points behind the camera come out
// negative, which OrderedBits can still sort.
float DistanceAlongView(const VisibilityCuller::Frustum& frustum, Vector3 point) {
    return Vector3::Dot(point - frustum.position, frustum.forward);
}

// With bands of 120, a distance of 119 gives band 0 and 250 gives band 2.
int DepthBandAt(float distance) {
    return static_cast<int>(distance / DepthBand);
}

// A float's bits as an unsigned number that sorts as the float does.
uint32_t OrderedBits(float value) {
    // Positive floats already sort by their bits, so setting the top bit lifts them above the
    // negatives; negatives sort backwards, so all their bits are flipped. Thus -2, -1 and 1 become
    // 0x3FFFFFFF, 0x407FFFFF and 0xBF800000.
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

}  // namespace

// Refills `pass` from scratch. Opaque and blended batches share one instance list, each batch
// naming its first entry, so both Batch calls must append to it and nothing may reorder it
// afterwards.
void PassBuilder::Build(const Camera& camera, const VisibilityCuller::Frustum& frustum,
                        std::span<Renderer* const> seen, const Defaults& defaults, int view,
                        RenderFrame::CameraPass& pass) {
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.position = frustum.position;
    pass.forward = frustum.forward;
    pass.viewport = camera.pixelRect();
    pass.clear = camera.clearFlags;
    pass.background = camera.backgroundColor;
    pass.opaque.clear();
    pass.blended.clear();
    pass.instances.clear();
    pass.instanceColors.clear();
    pass.spriteVertices.clear();
    pass.sprites.clear();

    // Set before collecting, since AddItems, AddChunks and Add all read it and an earlier
    // BuildShadowCasters leaves it true.
    shadowKeys_ = false;
    CollectGeometry(frustum, seen, camera.farClipPlane, view);
    RadixSort(opaque_, scratch_);
    RadixSort(blended_, scratch_);
    Batch(opaque_, pass.instances, pass.instanceColors, pass.opaque);
    Batch(blended_, pass.instances, pass.instanceColors, pass.blended);

    CollectSprites(frustum);
    EmitSprites(camera, defaults, pass);
    ChooseLights(frustum, pass.lighting);
}

void PassBuilder::CollectGeometry(const VisibilityCuller::Frustum& frustum, std::span<Renderer* const> seen,
                                  float farPlane, int view) {
    items_.clear();
    matrices_.clear();
    opaque_.clear();
    blended_.clear();
    for (Renderer* renderer : seen) {
        const float reach = frustum.layerDistance[size_t(renderer->gameObject().layer())];
        // A fade end of 0 stands for no dissolve: the far plane cuts these surfaces off before
        // their layer's own limit does.
        const float fadeEnd = reach < farPlane ? reach : 0;
        if (renderer->drawnByCombined()) continue;
        if (ChunkedMeshRenderer* chunked = renderer->chunked()) {
            AddChunks(*chunked, frustum, fadeEnd, view);
            continue;
        }
        const Bounds& box = renderer->culledBounds();
        // Clamping the camera position to the box gives the box's closest point, or the camera
        // itself when it is inside. A box from 100 to 300 ahead lands in band 0, though its centre
        // at 200 would be in band 1, so large ground under the camera is drawn early.
        const Vector3 nearest = Vector3::Min(Vector3::Max(frustum.position, box.min()), box.max());
        // Blended sub-meshes sort by the depth of the object's origin, while opaque ones use the
        // band of the nearest box point.
        AddItems(*renderer,
                 DistanceAlongView(frustum, renderer->transform().localToWorldMatrix().GetPosition()),
                 fadeEnd, DepthBandAt((nearest - frustum.position).magnitude()));
    }
}

// Adds one item per drawable sub-mesh, or a single one for the whole mesh in a depth pass.
// Sub-meshes beyond the material list, with a null material or without indices are left out.
void PassBuilder::AddItems(const Renderer& renderer, float distance, float fadeEnd, int depthBand) {
    // A combined model's palette first: a part that changed since LateUpdate combines it anew.
    CombinedMeshRenderer* combined = renderer.combined();
    const std::span<const Matrix4x4> palette = combined ? combined->Palette() : std::span<const Matrix4x4>{};
    const Mesh* mesh = renderer.drawnMesh();
    if (!mesh) return;
    const auto& materials = renderer.sharedMaterials();
    const int count = std::min(mesh->subMeshCount(), static_cast<int>(materials.size()));
    const Matrix4x4* matrix = &renderer.transform().localToWorldMatrix();
    const Color32 color = Color32::FromColor(renderer.instanceColor);
    if (shadowKeys_) {
        // A depth pass draws every sub-mesh at once when all of them are opaque.
        bool allOpaque = count == mesh->subMeshCount();
        // Summed over the sub-meshes because the single item covers the index range of them all.
        size_t indices = 0;
        for (int subMesh = 0; allOpaque && subMesh < count; ++subMesh) {
            const Material* material = materials[size_t(subMesh)].get();
            allOpaque = material && !IsBlended(material->shader);
            indices += mesh->GetTriangles(subMesh).size();
        }
        if (allOpaque) {
            // A positive sum also proves there is at least one sub-mesh and so a materials[0].
            // Which material it is does not matter, as BuildShadowCasters replaces it before
            // batching.
            if (indices > 0)
                Add({materials[0].get(), mesh, RenderFrame::AllSubMeshes, matrix, color, 0, nullptr, 0,
                     static_cast<uint32_t>(indices), palette},
                    0, 0);
            return;
        }
    }
    for (int subMesh = 0; subMesh < count; ++subMesh) {
        const Material* material = materials[size_t(subMesh)].get();
        const size_t indices = mesh->GetTriangles(subMesh).size();
        if (!material || indices == 0) continue;
        Add({material, mesh, subMesh, matrix, color, fadeEnd, nullptr, 0, static_cast<uint32_t>(indices),
             palette, combined ? combined->LooksOf(subMesh) : std::span<const RenderFrame::Look>{}},
            distance, depthBand);
    }
}

// Lets the renderer cull its chunks for this view and adds each resulting draw with its own index
// list and range. The nearest distance serves both as the blended sort depth and for the opaque
// band.
void PassBuilder::AddChunks(ChunkedMeshRenderer& renderer, const VisibilityCuller::Frustum& frustum,
                            float fadeEnd, int view) {
    const auto& materials = renderer.sharedMaterials();
    const Color32 color = Color32::FromColor(renderer.instanceColor);
    for (const ChunkedMeshRenderer::ViewDraw& draw : renderer.Cull(frustum, view, shadowKeys_)) {
        // A negative sub-mesh means the draw is not tied to one, so it takes the first material.
        const size_t slot = draw.subMesh < 0 ? 0 : size_t(draw.subMesh);
        const Material* material = slot < materials.size() ? materials[slot].get() : nullptr;
        if (!material) continue;
        Add({material,
             renderer.mesh().get(),
             draw.subMesh,
             draw.matrix,
             color,
             fadeEnd,
             draw.indices,
             draw.firstIndex,
             draw.indexCount,
             {}},
            draw.nearest, DepthBandAt(draw.nearest));
    }
}

void PassBuilder::Add(const Item& item, float distance, int depthBand) {
    // items_ and matrices_ grow together, so this one index finds both after sorting.
    const uint32_t index = static_cast<uint32_t>(items_.size());
    items_.push_back(item);
    // Copied while it is at hand: batching reads the items in sorted order, which would otherwise
    // reach into every transform a second time, scattered over memory.
    matrices_.push_back(*item.matrix);
    // The shift by one turns -1 into 0. Sub-meshes from 62 up share the value 63, and sort ids are
    // cut to 20 bits; such clashes can only cost merging, because Batch compares the real mesh,
    // material and sub-mesh.
    const uint64_t subMesh = static_cast<uint64_t>(std::min(item.subMesh + 1, 63));
    const uint64_t mesh = item.mesh->sortId() & 0xfffff;
    if (shadowKeys_) {
        // Depth only: the material does not matter, so every instance of a mesh goes in one draw.
        opaque_.push_back({mesh << 6 | subMesh, index});
        return;
    }
    // Queues from -128 to 127 keep their order, with 0 becoming 128; values outside are clamped to
    // the ends.
    const uint64_t queue = static_cast<uint64_t>(std::clamp(item.material->renderQueue + 128, 0, 255));
    if (IsBlended(item.material->shader)) {
        // By queue, then furthest first.
        blended_.push_back({queue << 56 | (0xffffffffu - OrderedBits(distance)), index});
        return;
    }
    // By queue, then roughly nearest first (so hidden surfaces fail the depth test before they are
    // shaded), then shader, material and mesh, so equal neighbours become one instanced draw.
    const uint64_t band = static_cast<uint64_t>(std::clamp(depthBand, 0, 255));
    const uint64_t shader = static_cast<uint64_t>(item.material->shader) & 3;
    const uint64_t material = item.material->sortId() & 0xfffff;
    // From the top: 8 bits of queue, 8 of band, 2 of shader, 20 of material, 20 of mesh and 6 of
    // sub-mesh, 64 in all. Widening one field means narrowing another.
    opaque_.push_back(
        {queue << 56 | band << 48 | shader << 46 | material << 26 | mesh << 6 | subMesh, index});
}

// Only opaque_ is sorted and batched here, because Add sends every item there while shadowKeys_ is
// set. Distance, band and fade are passed as 0, as depth keys ignore the first two and a differing
// fade would split batches.
void PassBuilder::BuildShadowCasters(std::span<Renderer* const> casters,
                                     const VisibilityCuller::Frustum& frustum, RenderFrame::Shadow& shadow) {
    shadowKeys_ = true;
    items_.clear();
    matrices_.clear();
    opaque_.clear();
    blended_.clear();
    for (Renderer* renderer : casters) {
        if (!renderer->castShadows || renderer->drawnByCombined()) continue;
        if (ChunkedMeshRenderer* chunked = renderer->chunked())
            AddChunks(*chunked, frustum, 0, ShadowView);
        else
            AddItems(*renderer, 0, 0, 0);
    }
    RadixSort(opaque_, scratch_);
    if (!opaque_.empty()) {
        // Batch merges only equal materials, so two instances of a mesh with different materials
        // would otherwise stay two draws. The check for an empty list guards front().
        const Material* any = items_[opaque_.front().index].material;
        for (Item& item : items_) item.material = any;
    }
    shadow.casters.clear();
    shadow.instances.clear();
    shadow.instanceColors.clear();
    Batch(opaque_, shadow.instances, shadow.instanceColors, shadow.casters);
}

// Walks the sorted items and appends each one's matrix and colour, then extends the last batch or
// opens a new one. Items A, A, B give one batch starting at instance 0 with count 2 and one
// starting at 2 with count 1.
void PassBuilder::Batch(std::vector<SortEntry>& order, std::vector<Matrix4x4>& instances,
                        std::vector<Color32>& colors, std::vector<RenderFrame::DrawBatch>& out) {
    for (const SortEntry& entry : order) {
        const Item& item = items_[entry.index];
        const uint32_t instance = static_cast<uint32_t>(instances.size());
        instances.push_back(matrices_[entry.index]);
        colors.push_back(item.color);
        // Chunk draws have their own index range and combined models their own palette, so neither
        // joins a batch; the test on `last` below keeps plain items from joining theirs.
        if (!out.empty() && !item.indices && item.palette.empty()) {
            RenderFrame::DrawBatch& last = out.back();
            if (!last.indices && !last.palette && last.material == item.material && last.mesh == item.mesh &&
                last.subMesh == item.subMesh && last.fadeEnd == item.fadeEnd) {
                ++last.instanceCount;
                continue;
            }
        }
        // A layer reach of 500 fades from 400 to 500. Palette, looks and indices are stored as
        // bare pointers, so what they point to must stay in place until the batch has been drawn.
        out.push_back(
            {item.mesh, item.subMesh, item.material, instance, 1, item.fadeEnd * FadeFrom, item.fadeEnd,
             item.indices, item.firstIndex, item.indexCount,
             item.palette.empty() ? nullptr : item.palette.data(), static_cast<uint32_t>(item.palette.size()),
             item.looks.empty() ? nullptr : item.looks.data(), static_cast<uint32_t>(item.looks.size())});
    }
}

void PassBuilder::CollectSprites(const VisibilityCuller::Frustum& frustum) {
    sprites_.clear();
    for (const ParticleSystem* system : RenderRegistry::particleSystems()) {
        // Also protects particles[0] below.
        if (system->particleCount() == 0) continue;
        const int layer = system->gameObject().layer();
        if (!frustum.mask.Contains(layer)) continue;
        // The box around every particle, grown by the largest quad.
        const auto particles = system->particles();
        // Starts at the first particle with no size, so the box does not stretch to the world
        // origin.
        Bounds box{system->WorldPosition(particles[0]), Vector3::zero};
        float largest = 0;
        for (const auto& particle : particles) {
            box.Encapsulate(system->WorldPosition(particle));
            largest = std::max(largest, system->SizeOf(particle));
        }
        box.Expand(largest);
        if (!frustum.Sees(box, layer)) continue;
        // A system is sorted as a whole by its box centre; its particles are later emitted in
        // their stored order.
        sprites_.push_back({DistanceAlongView(frustum, box.center), system, nullptr});
    }
    for (const LensFlare* flare : RenderRegistry::flares()) {
        const int layer = flare->gameObject().layer();
        if (!frustum.mask.Contains(layer) || flare->brightness <= 0) continue;
        const Vector3 at = flare->transform().position();
        // The same width EmitSprites draws, so the culling box and the quad must change together.
        const float across = flare->size * flare->brightness;
        if (!frustum.Sees({at, Vector3::one * (across * 0.5f)}, layer)) continue;
        sprites_.push_back({DistanceAlongView(frustum, at), nullptr, flare});
    }
    std::sort(sprites_.begin(), sprites_.end(),
              [](const Sprite& a, const Sprite& b) { return a.distance > b.distance; });
}

// Writes the sorted sprites as quads. The camera's own right and up axes span each one, which
// keeps it parallel to the screen.
void PassBuilder::EmitSprites(const Camera& camera, const Defaults& defaults, RenderFrame::CameraPass& pass) {
    const Vector3 right = camera.transform().right(), up = camera.transform().up();
    auto quad = [&](const Material* material, Vector3 centre, float size, Color32 color) {
        const Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        pass.spriteVertices.push_back({centre - r - u, {0, 0}, color});
        pass.spriteVertices.push_back({centre - r + u, {0, 1}, color});
        pass.spriteVertices.push_back({centre + r + u, {1, 1}, color});
        pass.spriteVertices.push_back({centre + r - u, {1, 0}, color});
        // The vertex list holds nothing but quads, so a quarter of its size counts them: after the
        // third quad, 12 / 4 - 1 gives index 2.
        const uint32_t index = static_cast<uint32_t>(pass.spriteVertices.size() / 4 - 1);
        // Only direct neighbours merge, which keeps the back-to-front order; the same material
        // further back in the list starts a new run.
        if (!pass.sprites.empty() && pass.sprites.back().material == material)
            ++pass.sprites.back().quadCount;
        else
            pass.sprites.push_back({material, index, 1});
    };
    for (const Sprite& sprite : sprites_) {
        if (sprite.system) {
            const Material* material =
                sprite.system->material ? sprite.system->material.get() : defaults.particleMaterial;
            for (const auto& particle : sprite.system->particles()) {
                quad(material, sprite.system->WorldPosition(particle), sprite.system->SizeOf(particle),
                     Color32::FromColor(sprite.system->ColorOf(particle)));
            }
        } else {
            const LensFlare& flare = *sprite.flare;
            // Brightness above 1 makes a flare larger but no stronger: size 3 at brightness 2 is 6
            // across in full colour, at 0.5 it is 1.5 across in half colour.
            Color glow = flare.color * Mathf::Min(flare.brightness, 1.0f);
            glow.a = 1;
            quad(defaults.flareMaterial, flare.transform().position(), flare.size * flare.brightness,
                 Color32::FromColor(glow));
        }
    }
}

void PassBuilder::ChooseLights(const VisibilityCuller::Frustum& frustum, RenderFrame::Lighting& lighting) {
    const RenderSettings::Ambient& ambient = RenderSettings::ambient;
    lighting.ambientSky = ambient.skyColor * ambient.intensity;
    lighting.ambientGround = ambient.groundColor * ambient.intensity;

    // The sun: the one named in the settings, else the brightest directional light.
    const Light* sun = RenderSettings::sun.get();
    // A named sun that is disabled leaves the scene without one, since the loop looks for a
    // substitute only when none is named.
    if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    localLights_.clear();
    for (const Light* light : RenderRegistry::lights()) {
        if (light->type == Light::Type::Directional) {
            if (!RenderSettings::sun && (!sun || light->intensity > sun->intensity)) sun = light;
            continue;
        }
        const Vector3 at = light->transform().position();
        if (light->range <= 0 || !frustum.SeesAnyLayer({at, Vector3::one * light->range})) continue;
        // Squared distances order the lights just as well and save the root.
        localLights_.emplace_back((at - frustum.position).sqrMagnitude(), light);
    }
    if (sun && sun->type == Light::Type::Directional) {
        lighting.sunDirection = sun->transform().forward();
        lighting.sunColor = sun->color * sun->intensity;
    } else {
        // Black alone switches the sun off; sunDirection is left as it was.
        lighting.sunColor = Color::black;
    }
    // Only the nearest lights that fit need sorting. localCount bounds the valid entries, and
    // those past it may hold lights of an earlier pass.
    const size_t keep = std::min(localLights_.size(), size_t(Light::MaxLocalLights));
    std::partial_sort(localLights_.begin(), localLights_.begin() + static_cast<std::ptrdiff_t>(keep),
                      localLights_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lighting.localCount = static_cast<int>(keep);
    for (size_t i = 0; i < keep; ++i) {
        const Light& light = *localLights_[i].second;
        RenderFrame::LocalLight& out = lighting.locals[i];
        out = {light.transform().position(), light.range, light.color * light.intensity};
        if (light.type == Light::Type::Spot) {
            // The clamp keeps the half-angle below 90 degrees, so both cosines stay positive. A 60
            // degree spot has its edge at 30 degrees (cosine 0.866) and full strength up to 22.5
            // (0.924); the inner cosine is the larger one.
            const float halfAngle = Mathf::Clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
            out.direction = light.transform().forward();
            out.cosOuter = std::cos(halfAngle);
            out.cosInner = std::cos(halfAngle * SpotInnerFraction);
        }
    }
}

}  // namespace engine
