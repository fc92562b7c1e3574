/*
 * Builds a whole wheel as one mesh from a handful of numbers. Instantiate creates the object,
 * derives the rim radius from the wheel radius, then passes one ModelMeshBuilder through Tread,
 * RimBand, HubAndDisc and Spokes, which each append shapes to a material slot. Round parts are
 * profiles of radius and offset along the axle, lathed and turned onto x; spokes and blades are
 * placed one by one by angle. AttachTo comes last, once the geometry is in, and pairs the slots
 * with their surfaces.
 */
#include "vehicle/WheelModelFactory.h"

#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Runtime.h"
#include "vehicle/ModelMeshBuilder.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Frame = ModelMeshBuilder::Frame;
using RadiusAt = ModelMeshBuilder::RadiusAt;

namespace {

// The surfaces passed to AttachTo in Instantiate are listed in this order, so a slot added or
// moved here has to be added or moved there too.
enum Slot { Tyre, Rim, Hub, Brake, SlotCount };

// Lathes turn about y; a wheel turns about x.
const Quaternion AxleAlongX = Quaternion::Euler(0, 0, -90);

// The spin axis is x: a point at `radius` and `angle` round it, `across` along it.
Vector3 Round(float radius, float angle, float across) {
    // Angle 0 points along +z and a quarter turn along +y.
    return {across, radius * std::sin(angle), radius * std::cos(angle)};
}

void Tread(ModelMeshBuilder& mesh, float radius, float rimRadius, float width) {
    // With the default wheel, radius 0.35 and rimRadius 0.245 give a wall of 0.105, and half is
    // 0.07.
    const float wall = radius - rimRadius, half = width * 0.5f;
    // Runs from one bead over the tread to the other. The tyre is widest 35% of the way up the
    // wall and flat only across the middle fifth of its width; the steps between round off the
    // shoulders.
    const RadiusAt profile[] = {{rimRadius + wall * 0.05f, -half * 0.78f},
                                {rimRadius + wall * 0.35f, -half},
                                {radius - wall * 0.22f, -half * 0.96f},
                                {radius - wall * 0.04f, -half * 0.62f},
                                {radius, -half * 0.2f},
                                {radius, half * 0.2f},
                                {radius - wall * 0.04f, half * 0.62f},
                                {radius - wall * 0.22f, half * 0.96f},
                                {rimRadius + wall * 0.35f, half},
                                {rimRadius + wall * 0.05f, half * 0.78f}};
    mesh.Lathe(Tyre, {Vector3::zero, AxleAlongX}, profile, 40, false);
}

void RimBand(ModelMeshBuilder& mesh, float rimRadius, float width) {
    const float half = width * 0.5f;
    // The last point repeats the first, closing the band into a ring with thickness. Its lips rise
    // 0.01 above rimRadius; on the default wheel that is more than the tyre's bead, which starts
    // 0.00525 above it, so the lips cover the tyre's open edge.
    const RadiusAt outer[] = {{rimRadius - 0.018f, -half * 0.72f},
                              {rimRadius + 0.008f, -half * 0.82f},
                              {rimRadius + 0.01f, -half * 0.7f},
                              {rimRadius - 0.006f, -half * 0.55f},
                              {rimRadius - 0.006f, half * 0.55f},
                              {rimRadius + 0.01f, half * 0.7f},
                              {rimRadius + 0.008f, half * 0.82f},
                              {rimRadius - 0.018f, half * 0.72f},
                              {rimRadius - 0.028f, 0},
                              {rimRadius - 0.018f, -half * 0.72f}};
    mesh.Lathe(Rim, {Vector3::zero, AxleAlongX}, outer, 40, false);
}

void HubAndDisc(ModelMeshBuilder& mesh, float width, float radius) {
    // Hub radii are fixed sizes that do not grow with the wheel; only the length follows the
    // tyre's width. Spokes start at 0.04 and blades at 0.045, so their roots are sunk in the hub's
    // thick middle.
    const RadiusAt hub[] = {{0.022f, -width * 0.5f},
                            {0.045f, -width * 0.42f},
                            {0.05f, 0},
                            {0.045f, width * 0.42f},
                            {0.022f, width * 0.5f}};
    mesh.Lathe(Hub, {Vector3::zero, AxleAlongX}, hub, 16);
    // A drilled-look disc: a thin ring on the left of the hub.
    const float discOuter = radius * 0.58f, discInner = radius * 0.34f, at = -width * 0.36f;
    // A closed rectangle 0.006 thick. For a radius of 0.35 it spans 0.119 to 0.203 from the axle.
    const RadiusAt disc[] = {{discInner, at - 0.003f},
                             {discOuter, at - 0.003f},
                             {discOuter, at + 0.003f},
                             {discInner, at + 0.003f},
                             {discInner, at - 0.003f}};
    mesh.Lathe(Brake, {Vector3::zero, AxleAlongX}, disc, 32, false);
    // Six arms, 60 degrees apart, carry the disc. Each ends 0.005 beyond the disc's inner edge so
    // that no gap shows at the joint.
    for (int i = 0; i < 6; ++i) {
        const float angle = 2 * engine::Mathf::PI * float(i) / 6.0f;
        mesh.Tube(Hub, Round(0.045f, angle, at), Round(discInner + 0.005f, angle, at), 0.008f, 6);
    }
}

// Spokes and blades, from the hub out to the rim's inside.
void Spokes(ModelMeshBuilder& mesh, const WheelModelFactory::Wheel& wheel, float rimRadius) {
    // At the wheel's middle the rim band fills rimRadius - 0.028 to rimRadius - 0.006, so a spoke
    // ending at -0.022 finishes inside the metal. Blades go 0.004 further.
    const float inner = rimRadius - 0.022f, hubFlange = wheel.width * 0.3f;
    // At least one, since the count divides the full turn below.
    const int count = std::max(wheel.spokes, 1);
    const float step = 2 * engine::Mathf::PI / float(count);
    switch (wheel.style) {
        case WheelModelFactory::Style::Spoke:
            // Laced: alternate flanges, each spoke leaning a little round the wheel.
            for (int i = 0; i < count; ++i) {
                // Even spokes start on the negative flange and lean back, odd ones start on the
                // positive flange and lean forward. With 24 spokes the step is 15 degrees and the
                // lean 22.5, so spoke 0 ends at -22.5 and spoke 1 at 37.5, and neighbouring pairs
                // cross.
                const float angle = step * float(i), side = i % 2 == 0 ? -1.0f : 1.0f;
                mesh.Tube(Hub, Round(0.04f, angle, side * hubFlange),
                          Round(inner, angle + step * 1.5f * side, 0), 0.0035f, 4);
            }
            break;
        case WheelModelFactory::Style::Blade:
        case WheelModelFactory::Style::Split:
        case WheelModelFactory::Style::Turbine: {
            const bool split = wheel.style == WheelModelFactory::Style::Split;
            const bool turbine = wheel.style == WheelModelFactory::Style::Turbine;
            // Turbine vanes widen towards the rim and sweep sideways; the other two styles taper
            // outwards, split spokes being much the thinner.
            const float rootWidth = turbine ? 0.03f : split ? 0.022f : 0.06f;
            const float tipWidth = turbine ? 0.05f : split ? 0.016f : 0.03f;
            const float sweep = turbine ? 0.08f : 0;
            // One blade drawn pointing up (+y), turned into place round x.
            const Vector2 outline[] = {{-rootWidth * 0.5f, 0.045f},
                                       {-tipWidth * 0.5f + sweep, inner + 0.004f},
                                       {tipWidth * 0.5f + sweep, inner + 0.004f},
                                       {rootWidth * 0.5f, 0.045f}};
            const float thickness = turbine ? 0.012f : 0.02f;
            for (int i = 0; i < count; ++i) {
                float angle = step * float(i);
                // Moves each odd spoke towards the even one after it to form a pair. With 10
                // spokes the step is 0.628: spoke 1 lands at 1.012 and spoke 2 at 1.187, about
                // 0.17 apart, while spoke 0 stays at -0.07. Pairing needs an even count.
                if (split) angle += (i % 2 == 0 ? -0.07f : 0.07f) + step * 0.5f * float(i % 2);
                mesh.Slab(
                    Rim,
                    {Vector3::zero, Quaternion::AngleAxis(angle * engine::Mathf::Rad2Deg, Vector3::right)},
                    outline, thickness, 0.004f);
            }
            break;
        }
        case WheelModelFactory::Style::Disc: {
            // Solid covers either side, dished towards the hub.
            const RadiusAt cover[] = {{0.05f, -wheel.width * 0.2f},
                                      {inner, -wheel.width * 0.32f},
                                      {inner, wheel.width * 0.32f},
                                      {0.05f, wheel.width * 0.2f}};
            mesh.Lathe(Rim, {Vector3::zero, AxleAlongX}, cover, 36, false);
            break;
        }
    }
}

}  // namespace

// The match is exact and case-sensitive. On false, style is left as it was, so a default set by
// the caller stands.
bool WheelModelFactory::ParseStyle(const std::string& name, Style& style) {
    static constexpr std::pair<const char*, Style> names[] = {{"spoke", Style::Spoke},
                                                              {"blade", Style::Blade},
                                                              {"split", Style::Split},
                                                              {"turbine", Style::Turbine},
                                                              {"disc", Style::Disc}};
    for (const auto& [text, value] : names) {
        if (name == text) {
            style = value;
            return true;
        }
    }
    return false;
}

engine::GameObject& WheelModelFactory::Instantiate(const Wheel& wheel, engine::Transform& parent,
                                                   const std::string& name) {
    engine::Runtime::AwakeBatch batch;
    engine::GameObject* object = engine::GameObject::Create(name, &parent);
    // On the layer of what it is fitted to: a playable bike then draws its wheels in its own
    // combined model.
    object->SetLayer(parent.gameObject().layer());
    const float rimRadius = wheel.radius * 0.7f;
    ModelMeshBuilder mesh(SlotCount);
    Tread(mesh, wheel.radius, rimRadius, wheel.width);
    RimBand(mesh, rimRadius, wheel.width);
    HubAndDisc(mesh, wheel.width, wheel.radius);
    Spokes(mesh, wheel, rimRadius);
    // The Hub slot holds the wire spokes as well as the hub and the disc's arms, so this style
    // turns all of them chrome. Blades and disc covers are in the Rim slot and take rimColor.
    const bool chromeSpokes = wheel.style == Style::Spoke;
    mesh.AttachTo(*object,
                  {ModelMeshBuilder::Surface("Tyre", {0.05f, 0.05f, 0.055f, 1}, 0, 0.2f),
                   ModelMeshBuilder::Surface("Rim", wheel.rimColor, 0.8f, 0.75f),
                   chromeSpokes ? ModelMeshBuilder::Surface("Spokes", {0.85f, 0.86f, 0.88f, 1}, 1, 0.9f)
                                : ModelMeshBuilder::Surface("Hub", wheel.rimColor * 0.8f, 0.7f, 0.6f),
                   ModelMeshBuilder::Surface("Brake Disc", {0.6f, 0.6f, 0.62f, 1}, 1, 0.55f)});
    return *object;
}
