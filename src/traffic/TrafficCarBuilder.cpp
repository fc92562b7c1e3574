/*
 * Turns a vehicle template into meshes, then into a complete car under a given root object.
 * BuildMeshes picks a shape function by kind, which fills three batches: painted body,
 * pre-coloured details and brake lights. Build puts those meshes on child renderers and adds
 * physics, wheels, siren and sounds, wiring them into AICarHandler and VehicleRefData. Meshes and
 * materials are shared between cars, so the paint must go into the renderer's instance colour and
 * not into the material. Shapes are laid out with z forward, y up from the ground, and x = 0 on
 * the centre line.
 */
#include "traffic/TrafficCarBuilder.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "traffic/AICarHandler.h"
#include "traffic/VehicleRefData.h"
#include "vehicle/SirenHandler.h"
#include "world/CityMeshBatch.h"

using engine::Color32;
using engine::Vector3;
using Kind = TrafficVehicleTemplate::Kind;

namespace {

// The shapes are for drawing only; what the car collides with is set up separately in Build.
constexpr auto RenderOnly = CityMeshBatch::Render;
// Used for the body and brake lights, whose colour comes from the instance colour or the material
// instead of the mesh.
const Color32 White{255, 255, 255, 255};
const Color32 Glass{34, 44, 56, 255};
const Color32 Trim{28, 28, 30, 255};
const Color32 Headlight{255, 250, 215, 255};
const Color32 Plate{235, 235, 225, 255};
const Color32 SirenRed{235, 25, 25, 255};
const Color32 SirenBlue{25, 60, 235, 255};

Color32 ToColor32(engine::Color color) {
    return Color32::FromColor(color);
}

// Callers pass the middle of the bottom face as `base`: a box based at y = c with height `lower`
// ends at c + lower, where the car's cabin starts.
void Box(CityMeshBatch& batch, Vector3 base, Vector3 size, Color32 color) {
    batch.AddBox(base, size, 0, color, RenderOnly);
}

// A greenhouse: `bottom` and `top` are the footprints' half-width and front/back z, the top one lower
// in width and length so the pillars and screens slope. Its roof is painted (body), the rest glass.
struct Footprint {
    // `front` and `back` are z coordinates, not half lengths, so a cabin may sit off the car's
    // centre.
    float halfWidth, front, back;
};
void Greenhouse(CityMeshBatch& body, CityMeshBatch& details, float y0, float height, Footprint bottom,
                Footprint top) {
    const float y1 = y0 + height;
    const Vector3 bl{-bottom.halfWidth, y0, bottom.back}, br{bottom.halfWidth, y0, bottom.back};
    const Vector3 fl{-bottom.halfWidth, y0, bottom.front}, fr{bottom.halfWidth, y0, bottom.front};
    const Vector3 tbl{-top.halfWidth, y1, top.back}, tbr{top.halfWidth, y1, top.back};
    const Vector3 tfl{-top.halfWidth, y1, top.front}, tfr{top.halfWidth, y1, top.front};
    // The roof goes into the body batch and so takes the car's paint, while the panes around it
    // keep their glass colour in the details batch.
    body.AddQuad(tbl, tfl, tfr, tbr, Vector3::up, White, RenderOnly);
    details.AddQuad(fl, fr, tfr, tfl, {0, 0.5f, 1}, Glass, RenderOnly);   // windscreen
    details.AddQuad(br, bl, tbl, tbr, {0, 0.5f, -1}, Glass, RenderOnly);  // rear screen
    details.AddQuad(bl, fl, tfl, tbl, {-1, 0.2f, 0}, Glass, RenderOnly);  // left windows
    details.AddQuad(fr, br, tbr, tfr, {1, 0.2f, 0}, Glass, RenderOnly);   // right windows
    // Door pillars in the paint, between the front and rear side windows.
    const float pillarZ = (bottom.front + bottom.back) * 0.5f;
    // `side` gives both the sign of x and the outward normal. The extra 0.01 holds the pillar just
    // outside the glass, since coplanar faces would flicker: with a half-width of 0.8 the right
    // pillar starts at x = 0.81.
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side * (bottom.halfWidth + 0.01f), x1 = side * (top.halfWidth + 0.01f);
        body.AddQuad({x0, y0, pillarZ - 0.06f}, {x0, y0, pillarZ + 0.06f}, {x1, y1, pillarZ + 0.06f},
                     {x1, y1, pillarZ - 0.06f}, {side, 0, 0}, White, RenderOnly);
    }
}

// Bumpers, lamps and plates at both ends of a body spanning `halfLength`, its top at `beltY`.
void Ends(CityMeshBatch& details, CityMeshBatch& brakes, const TrafficVehicleTemplate& car, float beltY) {
    const float w = car.size.x, halfLength = car.size.z * 0.5f, c = car.groundClearance;
    // Lamps hang from the belt line, not from the ground, so each shape chooses their height
    // through `beltY`.
    const float lampY = beltY - 0.22f;
    for (float end : {1.0f, -1.0f}) {
        // `end` is 1 at the front and -1 at the rear, so each offset multiplied by it points
        // outward. With a half length of 2.2, the front bumper reaches z = 2.32 and the plate
        // spans 2.31 to 2.33, standing 0.01 proud of it.
        const float z = end * halfLength;
        Box(details, {0, c - 0.05f, z + end * 0.04f}, {w + 0.04f, 0.26f, 0.16f}, Trim);  // bumper
        Box(details, {0, c + 0.04f, z + end * 0.12f}, {0.5f, 0.13f, 0.02f}, Plate);      // plate
    }
    for (float side : {-1.0f, 1.0f}) {
        // Lamp centres sit 0.25 in from the sides: a width of 1.8 gives x = 0.65 and -0.65.
        const float x = side * (w * 0.5f - 0.25f);
        Box(details, {x, lampY, halfLength + 0.005f}, {0.34f, 0.13f, 0.04f}, Headlight);
        // Brake lights need a batch of their own because their renderer's material is switched
        // separately from the other details.
        Box(brakes, {x, lampY, -halfLength - 0.005f}, {0.32f, 0.14f, 0.04f}, White);
    }
    Box(details, {0, lampY - 0.02f, halfLength + 0.004f}, {w * 0.32f, 0.16f, 0.03f}, Trim);  // grille
}

void BuildCarShape(const TrafficVehicleTemplate& car, CityMeshBatch& body, CityMeshBatch& details,
                   CityMeshBatch& brakes) {
    const float w = car.size.x, h = car.size.y, l = car.size.z, c = car.groundClearance;
    // size.y is measured from the ground to the roof, so clearance and cabin come off to leave the
    // lower body. With a height of 1.45, clearance 0.2 and cabin 0.55, `lower` is 0.7, the belt
    // lies at 0.9 and the cabin ends at 1.45 again.
    const float lower = h - c - car.cabinSize.y;
    const float belt = c + lower;
    Box(body, {0, c, 0}, {w, lower, l}, White);
    // The cabin's ends follow from its centre and length: offset -0.2 and length 2.4 give a front
    // at 1.0 and a back at -1.4.
    const float cabinFront = car.cabinOffsetZ + car.cabinSize.z * 0.5f;
    const float cabinBack = car.cabinOffsetZ - car.cabinSize.z * 0.5f;
    const float half = car.cabinSize.x * 0.5f;
    const bool hatch = car.kind == Kind::Hatchback;
    // The windscreen leans back by 0.3 of the cabin length and the rear screen forward by 0.15 of
    // it. A hatchback ignores cabinBack and takes its glass almost to the tail: for a length of 4
    // the rear screen runs from z = -1.95 at the belt to -1.85 at the roof.
    Greenhouse(body, details, belt, car.cabinSize.y,
               {half, cabinFront, hatch ? -l * 0.5f + 0.05f : cabinBack},
               {half * 0.88f, cabinFront - car.cabinSize.z * 0.3f,
                hatch ? -l * 0.5f + 0.15f : cabinBack + car.cabinSize.z * 0.15f});
    Ends(details, brakes, car, belt);
    const float roof = h;
    // The stripes are 0.01 thick and centred 0.005 outside the body, so their inner faces lie
    // flush with its sides.
    if (car.kind == Kind::Police) {
        // Side stripes and the light bar, red on the left and blue on the right.
        for (float side : {-1.0f, 1.0f})
            Box(details, {side * (w * 0.5f + 0.005f), c + lower * 0.35f, 0}, {0.01f, lower * 0.3f, l * 0.8f},
                ToColor32(car.secondaryColor));
        const float barZ = car.cabinOffsetZ - car.cabinSize.z * 0.05f;
        // Each half is 0.6 wide and centred 0.3 from the middle, so the two meet at x = 0 without
        // overlapping.
        Box(details, {-0.3f, roof, barZ}, {0.6f, 0.13f, 0.28f}, SirenRed);
        Box(details, {0.3f, roof, barZ}, {0.6f, 0.13f, 0.28f}, SirenBlue);
    }
    if (car.kind == Kind::Taxi) {
        // secondaryColor depends on the kind: the sign here, the stripes on police cars, the cargo
        // box on trucks and the side band on buses.
        const Color32 sign = ToColor32(car.secondaryColor);
        Box(details, {0, roof, car.cabinOffsetZ}, {0.6f, 0.2f, 0.28f}, sign);
        for (float side : {-1.0f, 1.0f})  // the chequered band along the doors
            Box(details, {side * (w * 0.5f + 0.005f), c + lower * 0.55f, 0}, {0.01f, 0.12f, l * 0.7f}, Trim);
    }
}

void BuildVanShape(const TrafficVehicleTemplate& car, CityMeshBatch& body, CityMeshBatch& details,
                   CityMeshBatch& brakes) {
    const float w = car.size.x, h = car.size.y, l = car.size.z, c = car.groundClearance;
    // One box fills the whole height, so there is no greenhouse; the windows are flat panes laid
    // 0.01 outside the paint.
    Box(body, {0, c, 0}, {w, h - c, l}, White);
    const float frontZ = l * 0.5f + 0.01f;
    // cabinSize.y sets how tall the windscreen is. With a height of 2.0 and a cabin of 0.6, the
    // glass runs from 1.3 to 1.88.
    const float screenBottom = h - car.cabinSize.y - 0.1f;
    details.AddQuad({-w * 0.45f, screenBottom, frontZ}, {w * 0.45f, screenBottom, frontZ},
                    {w * 0.43f, h - 0.12f, frontZ}, {-w * 0.43f, h - 0.12f, frontZ}, Vector3::forward, Glass,
                    RenderOnly);
    for (float side : {-1.0f, 1.0f}) {  // the cab's side windows
        const float x = side * (w * 0.5f + 0.01f);
        // cabinSize.z is measured back from the nose: for a length of 5 and a cab of 1.4, the
        // window spans z = 2.35 to 1.1.
        details.AddQuad({x, screenBottom, l * 0.5f - 0.15f}, {x, screenBottom, l * 0.5f - car.cabinSize.z},
                        {x, h - 0.15f, l * 0.5f - car.cabinSize.z}, {x, h - 0.15f, l * 0.5f - 0.15f},
                        {side, 0, 0}, Glass, RenderOnly);
    }
    // The body's top is the roof here, so a belt height is passed instead; the lamps end up 0.53
    // above the clearance.
    Ends(details, brakes, car, c + 0.75f);
}

void BuildTruckShape(const TrafficVehicleTemplate& car, CityMeshBatch& body, CityMeshBatch& details,
                     CityMeshBatch& brakes) {
    const float w = car.size.x, h = car.size.y, l = car.size.z, c = car.groundClearance;
    const float cabLength = car.cabinSize.z;
    // The cab stops 0.25 below the full height, while the cargo box further down reaches it.
    const float cabHeight = h - c - 0.25f;
    const float cabZ = l * 0.5f - cabLength * 0.5f;
    Box(body, {0, c, cabZ}, {w, cabHeight, cabLength}, White);
    const float frontZ = l * 0.5f + 0.01f;
    details.AddQuad({-w * 0.44f, c + cabHeight * 0.5f, frontZ}, {w * 0.44f, c + cabHeight * 0.5f, frontZ},
                    {w * 0.42f, c + cabHeight - 0.15f, frontZ}, {-w * 0.42f, c + cabHeight - 0.15f, frontZ},
                    Vector3::forward, Glass, RenderOnly);
    // The 0.2 taken off is the gap between cab and cargo. With a length of 8 and a cab of 2, the
    // cab spans z = 2 to 4 and the cargo, 5.8 long, spans -4 to 1.8.
    const float cargoLength = l - cabLength - 0.2f;
    const float cargoZ = -l * 0.5f + cargoLength * 0.5f;
    Box(details, {0, c, cargoZ}, {w * 0.9f, 0.2f, cargoLength}, Trim);  // chassis
    // Being in the details batch, the cargo box keeps the template's colour while the random paint
    // changes only the cab.
    Box(details, {0, c + 0.2f, cargoZ}, {w, h - c - 0.2f, cargoLength}, ToColor32(car.secondaryColor));
    Ends(details, brakes, car, c + 0.9f);
}

void BuildBusShape(const TrafficVehicleTemplate& car, CityMeshBatch& body, CityMeshBatch& details,
                   CityMeshBatch& brakes) {
    const float w = car.size.x, h = car.size.y, l = car.size.z, c = car.groundClearance;
    Box(body, {0, c, 0}, {w, h - c, l}, White);
    // The side band and the windscreen share the top edge `bandTop`. With clearance 0.3 and height
    // 3.3, the band runs from 1.56 to 3.0.
    const float bandBottom = c + (h - c) * 0.42f, bandTop = h - 0.3f;
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (w * 0.5f + 0.01f);
        details.AddQuad({x, bandBottom, l * 0.5f - 0.4f}, {x, bandBottom, -l * 0.5f + 0.4f},
                        {x, bandTop, -l * 0.5f + 0.4f}, {x, bandTop, l * 0.5f - 0.4f}, {side, 0, 0},
                        ToColor32(car.secondaryColor), RenderOnly);
    }
    const float frontZ = l * 0.5f + 0.01f;
    details.AddQuad({-w * 0.46f, c + 0.9f, frontZ}, {w * 0.46f, c + 0.9f, frontZ},
                    {w * 0.46f, bandTop, frontZ}, {-w * 0.46f, bandTop, frontZ}, Vector3::forward, Glass,
                    RenderOnly);
    // The board fits in the strip above the windscreen: from 0.05 over `bandTop`, its 0.2 height
    // ends 0.05 below the roof.
    Box(details, {0, bandTop + 0.05f, frontZ - 0.02f}, {w * 0.7f, 0.2f, 0.05f}, Trim);  // destination board
    Ends(details, brakes, car, c + 0.9f);
}

std::shared_ptr<engine::Material> Lit(const char* name, engine::Color color) {
    auto material = std::make_shared<engine::Material>(engine::Material::Shader::Lit, name);
    material->SetColor(color);
    return material;
}

// Puts the source on a child object of its own and makes it fully positional, so it fades with
// distance between the two limits. A source is returned even without a clip, so callers can store
// the pointer unchecked.
engine::AudioSource* AddSound(engine::GameObject& root, const char* name,
                              const TrafficVehicleTemplate::Sound& sound,
                              const TrafficCarBuilder::Assets& assets, bool playOnAwake) {
    auto* source = engine::GameObject::Create(name, &root.transform())->AddComponent<engine::AudioSource>();
    source->loop = sound.loop;
    source->playOnAwake = playOnAwake;
    source->spatialBlend = 1;
    source->minDistance = sound.minDistance;
    source->maxDistance = sound.maxDistance;
    if (assets.clip && !sound.clip.empty()) source->SetClip(assets.clip(sound.clip));
    source->SetOutputAudioMixerGroup(assets.mixer);
    return source;
}

}  // namespace

// Fills in the materials only. The clip lookup, mixer and layer keep their defaults, so a caller
// that wants sound or a particular layer sets them before Build.
TrafficCarBuilder::Assets TrafficCarBuilder::Assets::MakeDefault() {
    Assets assets;
    assets.paint = Lit("Traffic Paint", engine::Color::white);
    assets.paint->SetFloat("_Metallic", 0.35f);
    assets.paint->SetFloat("_Glossiness", 0.6f);
    // Stays white so that the colours written into the details mesh show unchanged.
    assets.details = Lit("Traffic Details", engine::Color::white);
    assets.tyre = Lit("Traffic Tyre", {0.07f, 0.07f, 0.075f, 1});
    assets.rim = Lit("Traffic Rim", {0.62f, 0.63f, 0.65f, 1});
    assets.brakeLightsOff = Lit("Traffic Brake Lights", {0.4f, 0.03f, 0.03f, 1});
    // Unlit, so a lit brake light looks equally bright in shade and at night.
    assets.brakeLightsOn =
        std::make_shared<engine::Material>(engine::Material::Shader::Unlit, "Traffic Brake Lights On");
    assets.brakeLightsOn->SetColor({1, 0.12f, 0.1f, 1});
    return assets;
}

TrafficCarBuilder::Meshes TrafficCarBuilder::BuildMeshes(const TrafficVehicleTemplate& car,
                                                         WheelMeshes* wheels) {
    CityMeshBatch body, details, brakes;
    switch (car.kind) {
        case Kind::Van:
            BuildVanShape(car, body, details, brakes);
            break;
        case Kind::Truck:
            BuildTruckShape(car, body, details, brakes);
            break;
        case Kind::Bus:
            BuildBusShape(car, body, details, brakes);
            break;
        // Kinds without a case of their own, such as Hatchback, Police and Taxi, share the car
        // shape, which handles their differences itself.
        default:
            BuildCarShape(car, body, details, brakes);
            break;
    }
    Meshes meshes;
    meshes.body = body.ToMesh(car.name + " Body");
    meshes.details = details.ToMesh(car.name + " Details");
    meshes.brakeLights = brakes.ToMesh(car.name + " Brake Lights");
    // The first wheel's radius sizes the one mesh used for all of the car's visual wheels; 0.35
    // serves a template without wheels.
    const float radius = car.wheels.empty() ? 0.35f : car.wheels.front().radius;
    const bool heavy = car.kind == Kind::Truck || car.kind == Kind::Bus;
    const float width = heavy ? 0.32f : 0.22f;
    // operator[] adds an empty entry for a new size, hence the second test on `*shared` below. The
    // pointer remains valid because std::map does not move its elements. Keys compare exactly, so
    // radii of 0.35 and 0.36 get separate meshes.
    std::shared_ptr<engine::Mesh>* shared = wheels ? &(*wheels)[{radius, width}] : nullptr;
    meshes.wheel =
        shared && *shared ? *shared : engine::ProceduralMesh::Wheel(radius, width, radius * 0.6f, 20);
    // Stores a newly made wheel for later templates; after a reuse it writes back the same
    // pointer.
    if (shared) *shared = meshes.wheel;
    return meshes;
}

void TrafficCarBuilder::Build(engine::GameObject& root, const TrafficVehicleTemplate& car,
                              const Meshes& meshes, const Assets& assets) {
    root.SetLayer(assets.layer);
    auto* body = root.AddComponent<engine::Rigidbody>();
    body->SetMass(car.mass);
    // Kinematic and free of gravity, the body goes where code moves it and is not pushed by
    // forces. Mass and drag matter only once it is made dynamic.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    body->SetDrag(car.config.RigidbodyDrag);
    auto* collider = root.AddComponent<engine::BoxCollider>();
    // The box starts at the clearance, not at the ground: height 1.45 and clearance 0.2 give a box
    // 1.25 tall centred at 0.825. Light bars and taxi signs rise above it.
    const float bodyHeight = car.size.y - car.groundClearance;
    collider->SetSize({car.size.x, bodyHeight, car.size.z});
    collider->SetCenter({0, car.groundClearance + bodyHeight * 0.5f, 0});

    // Makes one drawn child. The layer is set on each child as well as on the root, and the
    // renderer is returned so that callers can adjust it or hand it to the handler.
    const auto part = [&](const char* name, const std::shared_ptr<engine::Mesh>& mesh,
                          const std::shared_ptr<engine::Material>& material) {
        engine::GameObject* object = engine::GameObject::Create(name, &root.transform());
        object->SetLayer(assets.layer);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetSharedMaterial(material);
        return renderer;
    };
    engine::MeshRenderer* paint = part("Body", meshes.body, assets.paint);
    // An index is taken unconditionally, so `paints` must hold at least one colour.
    paint->instanceColor =
        car.paints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(car.paints.size())))];
    part("Details", meshes.details, assets.details);
    engine::MeshRenderer* brakes = part("Brake Lights", meshes.brakeLights, assets.brakeLightsOff);

    auto* handler = root.AddComponent<AICarHandler>();
    // This must come before the wheel loop, which appends to the lists inside handler->Config;
    // assigning the template's config afterwards would replace them.
    handler->Config = car.config;
    handler->VehicleBodyRenderer = paint;
    handler->BrakeLightRenderer = brakes;
    // Both materials are handed over with the renderer, so the lights can be switched by changing
    // the material while the mesh stays shared.
    handler->BrakeLightsOn = assets.brakeLightsOn;
    handler->BrakeLightsOff = assets.brakeLightsOff;
    handler->ParticleTransform.position = car.particlePosition;
    handler->ParticleTransform.rotation = engine::Quaternion::Euler(car.particleEuler);
    handler->isANPRGenerated = car.isANPRGenerated;
    handler->isANPRActive = car.isANPRActive;
    handler->hasValidInsurance = car.hasValidInsurance;
    handler->hasValidRegistration = car.hasValidRegistration;

    // Visual wheels, front ones first (they steer), and a wheel collider above each.
    auto* refs = root.AddComponent<VehicleRefData>();
    // Two passes over the same list put the front wheels first whatever the template's order:
    // rear, front, rear, front becomes front, front, rear, rear.
    for (bool front : {true, false}) {
        for (const TrafficVehicleTemplate::Wheel& wheel : car.wheels) {
            if (wheel.front != front) continue;
            engine::MeshRenderer* visual = part((wheel.name + " Visual").c_str(), meshes.wheel, assets.tyre);
            // Replaces the single material set by `part`, because the rim is drawn with a second
            // one.
            visual->SetSharedMaterials({assets.tyre, assets.rim});
            visual->transform().SetLocalPosition(wheel.position);
            handler->Config.WheelTransforms.emplace_back(&visual->transform());
            refs->Wheels.push_back(&visual->transform());

            engine::GameObject* hub = engine::GameObject::Create(wheel.name, &root.transform());
            // Suspension extends downward from the hub, so raising it by half the travel puts the
            // wheel at the template's position when half compressed. A distance of 0.2 lifts it by
            // 0.1.
            hub->transform().SetLocalPosition(wheel.position + Vector3::up * (car.suspensionDistance * 0.5f));
            auto* collider = hub->AddComponent<engine::WheelCollider>();
            collider->radius = wheel.radius;
            collider->suspensionDistance = car.suspensionDistance;
            // Front and rear colliders go into separate lists, whereas WheelTransforms holds all
            // visual wheels together.
            collider->suspensionSpring = {car.spring, car.damper, car.targetPosition};
            (front ? handler->Config.FrontWheels : handler->Config.RearWheels).emplace_back(collider);
        }
    }

    // A template without siren lights gets no siren object, and handler->Siren keeps its default
    // value.
    if (!car.sirenLights.empty()) {
        engine::GameObject* bar = engine::GameObject::Create("Siren", &root.transform());
        auto* siren = bar->AddComponent<SirenHandler>();
        for (const TrafficVehicleTemplate::SirenLight& light : car.sirenLights) {
            engine::GameObject* lamp = engine::GameObject::Create("Siren Light", &bar->transform());
            lamp->transform().SetLocalPosition(light.position);
            auto* flare = lamp->AddComponent<engine::LensFlare>();
            flare->color = light.color;
            flare->size = 1.1f;
            // Flares start switched off.
            flare->SetEnabled(false);
            // The four lists run in parallel: index i in each belongs to the same lamp, so an
            // entry must be added to all of them together.
            siren->SirenLights.emplace_back(flare);
            siren->SirenTimingsStart.push_back(light.start);
            siren->SirenTimingsEnd.push_back(light.end);
            siren->SirenTimingsWait.push_back(light.wait);
        }
        handler->Siren = siren;
        // The siren is not started here; the template's flag is only passed on to the handler.
        handler->SirenRunsWhenNear = car.sirenActive;
    }

    handler->EngineAudioSource = AddSound(root, "Engine", car.engineSound, assets, false);
    // Of the four sounds, this alone is marked to play on awake.
    handler->EngineTransmission = AddSound(root, "Transmission", car.transmissionSound, assets, true);
    engine::AudioSource* burning = AddSound(root, "Burning", car.burningSound, assets, false);
    // Beyond not playing on awake, the burning source is disabled altogether, so it must be
    // enabled before it can be heard.
    burning->SetEnabled(false);
    handler->BurningAudioSource = burning;
    // The horn is reached through VehicleRefData, unlike the other three sounds, which the handler
    // holds.
    refs->HornAudio = AddSound(root, "Horn", car.horn, assets, false);
    refs->CarHandlerScript = handler;
    refs->Rigidbody = body;
}
