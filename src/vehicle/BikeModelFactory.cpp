/*
 * Builds a complete motorcycle under a given root object: its tree of transforms, its meshes and
 * the points that other systems read from BikeConfig. Build derives a Layout of shared dimensions
 * from the definition, then passes it to part functions that add simple shapes to a
 * ModelMeshBuilder, sorted by material slot. Part functions work in the bike's own space, with x
 * to the right, y up and z forward, and each builder's placement carries the shapes into the space
 * of the node they hang from. Parent nodes have to be made before their children, and the exhausts
 * before the nitro flames, because the flames start at the tips the exhausts return.
 */
#include "vehicle/BikeModelFactory.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/ModelMeshBuilder.h"
#include "vehicle/ModelTemplate.h"

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Style = BikeModelFactory::Style;
using Frame = ModelMeshBuilder::Frame;
using Station = ModelMeshBuilder::Station;
using RadiusAt = ModelMeshBuilder::RadiusAt;

namespace {

// The body's surfaces. The first five are the catalogue's, found by name; the rest are the same on
// every bike.
enum Slot {
    // The values index the vector that Materials returns, and the first five also index
    // ContentSlotNames. Reordering or inserting a slot means changing those lists in the same way.
    Paint,
    Accent,
    FrameTubes,
    Seat,
    Chrome,
    Engine,
    Plastic,
    Screen,
    Lamp,
    TailLamp,
    Rubber,
    // Equals 11 here, the number of slots above it, and sizes every builder so that one material
    // list fits them all.
    SlotCount
};

// The position in this array is the slot number, so "seat" at index 3 stands for Seat. The loops
// that search it run to a literal 5, which has to follow the length of the array.
constexpr const char* ContentSlotNames[] = {"paint", "accent", "frame", "seat", "chrome"};

// Tinted, see-through glass.
std::shared_ptr<engine::Material> ScreenMaterial() {
    // The transparent shader is what lets the 0.4 alpha set below show as see-through.
    auto glass = std::make_shared<engine::Material>(engine::Material::Shader::Transparent, "Screen");
    glass->SetColor({0.45f, 0.55f, 0.65f, 0.4f});
    return glass;
}

// Starts from a full set of default surfaces and then overlays what the catalogue supplies, so a
// bike that names only some materials, or none, still gets one for every slot.
std::vector<std::shared_ptr<engine::Material>> Materials(const BikeModelFactory::Model& model) {
    // The entries stand in Slot order because callers index the result by slot. One entry out of
    // place would shift the surfaces of the parts after it.
    std::vector<std::shared_ptr<engine::Material>> materials = {
        ModelMeshBuilder::Surface("Paint", {0.8f, 0.1f, 0.1f, 1}, 0.6f, 0.8f),
        ModelMeshBuilder::Surface("Accent", {0.9f, 0.9f, 0.9f, 1}, 0.4f, 0.7f),
        ModelMeshBuilder::Surface("Frame", {0.15f, 0.15f, 0.16f, 1}, 0.8f, 0.5f),
        ModelMeshBuilder::Surface("Seat", {0.08f, 0.08f, 0.08f, 1}, 0, 0.3f),
        ModelMeshBuilder::Surface("Chrome", {0.85f, 0.86f, 0.88f, 1}, 1, 0.95f),
        ModelMeshBuilder::Surface("Engine", {0.22f, 0.22f, 0.24f, 1}, 0.85f, 0.55f),
        ModelMeshBuilder::Surface("Plastic", {0.05f, 0.05f, 0.055f, 1}, 0, 0.35f),
        ScreenMaterial(),
        ModelMeshBuilder::Glow("Lamp", {1.0f, 0.97f, 0.88f, 1}),
        ModelMeshBuilder::Glow("Tail Lamp", {0.9f, 0.05f, 0.04f, 1}),
        ModelMeshBuilder::Surface("Rubber", {0.04f, 0.04f, 0.04f, 1}, 0, 0.15f)};
    // Matching is by exact name. A name outside the five is ignored, and if a name occurs twice
    // the later entry wins because it overwrites the earlier one.
    for (const BikeModelFactory::MaterialData& data : model.materials) {
        for (int slot = 0; slot < 5; ++slot) {
            if (data.name != ContentSlotNames[slot]) continue;
            // Changes the default material in place, so its shader and name stay as they were and
            // only colour, metallic and smoothness come from the catalogue.
            engine::Material& material = *materials[size_t(slot)];
            material.SetColor(data.color);
            material.metallic = data.metallic;
            material.smoothness = data.smoothness;
        }
    }
    return materials;
}

// The body slots that take the paint: the catalogue's paint slots, by the names of its materials.
std::vector<int> PaintedSlots(const BikeModelFactory::Model& model) {
    // Catalogue indices and body slots are different numberings, joined only by material name.
    // With materials {"chrome", "paint"} and paintSlots {1}, index 1 names "paint", which is found
    // at slot 0, so the result is {0}.
    std::vector<int> slots;
    for (int index : model.paintSlots) {
        // An index outside the catalogue's material list is skipped, which keeps the lookup below
        // within bounds.
        if (index < 0 || index >= static_cast<int>(model.materials.size())) continue;
        for (int slot = 0; slot < 5; ++slot) {
            if (model.materials[size_t(index)].name == ContentSlotNames[slot]) slots.push_back(slot);
        }
    }
    // When no paint slot resolves to a known name, the Paint slot is used, so the list handed on
    // is never empty.
    if (slots.empty()) slots.push_back(Paint);
    return slots;
}

// A transform of the model and where it lies in the bike's own space.
struct Node {
    // Points at the transform without owning it.
    engine::Transform* transform;
    // Position and rotation are relative to the bike, not to the parent transform. That is what
    // lets children at any depth be placed from bike-space poses.
    Vector3 position;
    Quaternion rotation;

    // From the bike's space into this node's.
    Vector3 Local(Vector3 bikePoint) const { return Quaternion::Inverse(rotation) * (bikePoint - position); }
    // The node's pose inverted, as a frame for a mesh builder. Rotating a point by the inverse and
    // adding inverse * -position equals inverse * (point - position), the same mapping as Local.
    Frame Placement() const {
        const Quaternion inverse = Quaternion::Inverse(rotation);
        return {inverse * -position, inverse};
    }
};

// Takes the pose in bike space and stores it relative to the parent. With an unrotated parent at
// (0, 0.5, 0), a position of (0, 0.8, 0.4) becomes the local position (0, 0.3, 0.4). Scale is not
// considered.
Node MakeNode(const char* name, const Node& parent, Vector3 position, Quaternion rotation) {
    GameObject* object = GameObject::Create(name, parent.transform);
    object->transform().SetLocalPosition(parent.Local(position));
    object->transform().SetLocalRotation(Quaternion::Inverse(parent.rotation) * rotation);
    // Hands back the bike-space pose that was passed in, so the result can serve directly as the
    // parent of further nodes.
    return {&object->transform(), position, rotation};
}

// Same as above for a catalogue pose, whose rotation is given as Euler angles.
Node MakeNode(const char* name, const Node& parent, const BikeModelFactory::Pose& pose) {
    return MakeNode(name, parent, pose.position, Quaternion::Euler(pose.euler));
}

// The bike's dimensions that every style builds around, in the bike's space.
struct Layout {
    // The z values also set the engine and swing-arm positions, which lie around the midpoint
    // between the axles.
    Vector3 front, rear;  // axles
    Vector3 head;         // the steer pivot
    // Unit length, since it is a rotated up vector. Offsets such as steerAxis * 0.05f are
    // therefore real distances along the steering head.
    Vector3 steerAxis;    // up along the steering head
    Vector3 seat;         // where the rider sits
    float wheelRadius;
    Vector3 enginePosition;
    Vector3 swingPivot;
    float wheelbase() const { return front.z - rear.z; }
};

// Reads the catalogue's poses once and derives the engine and swing pivot from them, so the parts
// follow when a wheel size or axle position changes.
Layout MakeLayout(const BikeDefinition& bike) {
    const BikeModelFactory::Model& model = bike.model;
    Layout layout;
    layout.front = model.wheelAxleFront.position;
    layout.rear = model.wheelAxleBack.position;
    layout.head = model.steerPivot.position;
    // Only the rotation of the steer pivot matters here. Its position is already kept in head.
    layout.steerAxis = Quaternion::Euler(model.steerPivot.euler) * Vector3::up;
    layout.seat = model.riderSpawn.position;
    layout.wheelRadius = bike.wheelRadius;
    // With axles at z 0.7 and -0.7 and a wheel radius of 0.3, the middle is 0, the engine sits at
    // (0, 0.4, 0.06) and the swing pivot at (0, 0.38, -0.12).
    const float middle = (layout.front.z + layout.rear.z) * 0.5f;
    layout.enginePosition = {0, layout.wheelRadius + 0.1f, middle + 0.06f};
    layout.swingPivot = {0, layout.wheelRadius + 0.08f, middle - 0.12f};
    return layout;
}

// ---- parts every bike has -------------------------------------------------------------------------

void EngineBlock(ModelMeshBuilder& m, const Layout& l, Style style) {
    // Everything in this function is an offset from this point, so moving the engine in the layout
    // moves the whole block.
    const Vector3 e = l.enginePosition;
    // Crankcase and gearbox.
    m.Blob(Engine, {e + Vector3{0, -0.02f, -0.04f}}, {0.15f, 0.13f, 0.22f}, 0.35f);
    // Side covers: a round clutch cover on the right, the alternator on the left.
    m.Lathe(Chrome, {e + Vector3{0.15f, -0.02f, 0.0f}, Quaternion::Euler(0, 0, -90)},
            std::vector<RadiusAt>{{0.085f, 0}, {0.08f, 0.03f}, {0, 0.035f}}, 20);
    // A lathe turns its profile round the up axis, so the 90 degree roll points this cover to the
    // left. The right-hand cover above uses -90 for the same reason.
    m.Lathe(Engine, {e + Vector3{-0.15f, -0.03f, 0.05f}, Quaternion::Euler(0, 0, 90)},
            std::vector<RadiusAt>{{0.07f, 0}, {0.065f, 0.03f}, {0, 0.032f}}, 20);
    // Chooses between stacked cooling fins and one smooth barrel. It is separate from the cylinder
    // count: a naked bike has fins and two cylinders, a commuter fins and one.
    const bool finned = style == Style::Commuter || style == Style::Naked || style == Style::Enduro;
    const int cylinders = style == Style::Commuter || style == Style::Enduro ? 1 : 2;
    for (int c = 0; c < cylinders; ++c) {
        // A single cylinder stands on the centre line. A pair stands 0.06 to either side, and the
        // width choices below narrow each barrel to match.
        const float x = cylinders == 1 ? 0 : (c == 0 ? -0.06f : 0.06f);
        // The foot of the barrel. Heights along it are turned by lean before being added, so fins
        // and head stay in line on the tilted axis.
        const Vector3 base = e + Vector3{x, 0.1f, 0.12f};
        const Quaternion lean = Quaternion::Euler(30, 0, 0);
        if (finned) {
            // A finned barrel leaning forward.
            for (int fin = 0; fin < 6; ++fin)
                m.Box(Engine, {base + lean * Vector3{0, 0.03f * float(fin), 0}, lean},
                      {cylinders == 1 ? 0.2f : 0.11f, 0.012f, 0.19f});
            // The six fins sit at 0 to 0.15 along the barrel, so the head at 0.19 caps the last
            // one.
            m.Blob(Engine, {base + lean * Vector3{0, 0.19f, 0}, lean},
                   {cylinders == 1 ? 0.09f : 0.055f, 0.04f, 0.09f}, 0.4f, 8, 12);
        } else {
            m.Blob(Engine, {base + lean * Vector3{0, 0.08f, 0}, lean},
                   {cylinders == 1 ? 0.1f : 0.06f, 0.1f, 0.1f}, 0.35f, 8, 12);
        }
    }
    // The sump under it and the output sprocket on the left.
    m.Blob(Engine, {e + Vector3{0, -0.15f, 0.02f}}, {0.1f, 0.04f, 0.16f}, 0.4f, 8, 12);
}

// Draws the arm, its cross tubes and the rear suspension from the swing pivot and the rear axle.
// The shapes belong to the body mesh, so they do not follow the rear axle's transform when it
// moves.
void SwingArmAndShock(ModelMeshBuilder& m, const Layout& l, Style style) {
    const Vector3 pivot = l.swingPivot;
    const float spread = 0.1f;
    // These two styles get flat plates for the arm, and the others get round tubes.
    const bool box = style == Style::Sport || style == Style::Superbike;
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 from = pivot + Vector3{side * spread, 0, 0}, to = l.rear + Vector3{side * spread, 0, 0};
        if (box) {
            // A braced aluminium arm, deeper at the pivot.
            const Vector3 along = to - from;
            // Used both to normalise the direction and as the extent of the outline, so pivot and
            // axle must not coincide.
            const float length = along.magnitude();
            const Quaternion turn = Quaternion::LookRotation(along / length);
            // Outline points are given as distance along the frame's forward direction and height
            // above it. Turning the frame to look along the arm lets the plate run from 0 at the
            // pivot to length at the axle.
            const Vector2 outline[] = {{0, -0.05f}, {length, -0.025f}, {length, 0.025f}, {0, 0.06f}};
            m.Slab(FrameTubes, {from, turn}, outline, 0.035f, 0.006f);
        } else {
            m.Tube(FrameTubes, from, to, 0.022f, 8);
        }
    }
    // Ties the two sides together at the pivot. The tube after it does the same at the axle and
    // sticks out 0.01 past each arm.
    m.Tube(FrameTubes, pivot + Vector3{-spread, 0, 0}, pivot + Vector3{spread, 0, 0}, 0.025f, 10);
    m.Tube(FrameTubes, l.rear + Vector3{-spread - 0.01f, 0, 0}, l.rear + Vector3{spread + 0.01f, 0, 0},
           0.012f, 8);
    // The rear shock: a coil over a damper, from the arm up to the frame under the seat.
    const Vector3 lower = Vector3::Lerp(pivot, l.rear, 0.35f) + Vector3{0, 0.04f, 0};
    // The upper mount hangs from the seat height, so a higher seat gives a longer shock.
    const Vector3 upper = {0, l.seat.y - 0.12f, pivot.z + 0.02f};
    const bool twin = style == Style::Commuter;
    // One loop serves both layouts: two passes for the commuter's pair of shocks and a single pass
    // for the central one, which takes lower and upper unchanged.
    for (const float side : twin ? std::vector<float>{-1, 1} : std::vector<float>{0}) {
        const Vector3 a = twin ? l.rear + Vector3{side * 0.12f, 0.03f, 0.02f} : lower;
        const Vector3 b = twin ? Vector3{side * 0.12f, l.seat.y - 0.06f, l.rear.z + 0.28f} : upper;
        // The rod covers the lower 55 percent and the damper body drawn after the coils starts at
        // 50 percent, so the two overlap and no gap shows between them.
        m.Tube(Chrome, a, Vector3::Lerp(a, b, 0.55f), 0.016f, 8);
        const Vector3 axis = (b - a).normalized();
        for (int coil = 0; coil < 7; ++coil) {
            // The seven rings sit at 20 to 80 percent of the shock in steps of 10, leaving both
            // mounts bare.
            const Vector3 at = Vector3::Lerp(a, b, 0.2f + 0.1f * float(coil));
            // Each coil is a separate ring and not part of a spiral. Its profile ends on the point
            // where it began, which closes the ring's cross-section.
            m.Lathe(Accent, {at, Quaternion::FromToRotation(Vector3::up, axis)},
                    std::vector<RadiusAt>{
                        {0.03f, -0.007f}, {0.034f, 0}, {0.03f, 0.007f}, {0.024f, 0}, {0.03f, -0.007f}},
                    10, false);
        }
        m.Tube(Engine, Vector3::Lerp(a, b, 0.5f), b, 0.022f, 8);
    }
}

// Draws the final drive on the left side, as one tapered plate for the chain run and a disc for
// the rear sprocket.
void ChainAndSprocket(ModelMeshBuilder& m, const Layout& l) {
    const float x = -0.13f;
    const Vector3 front = l.enginePosition + Vector3{x, -0.06f, -0.14f};
    // Takes height and z from the axle but keeps the chain's own x, so the run stays parallel to
    // the bike's centre plane.
    const Vector3 rear{x, l.rear.y, l.rear.z};
    // The chain run: a thin loop round both sprockets.
    const Vector3 along = rear - front;
    const float length = along.magnitude();
    const Quaternion turn = Quaternion::LookRotation(along / length);
    // The outline is wider at the rear, 0.09 either side against 0.035 at the front, and has a
    // point beyond each end to suggest the chain wrapping round. The rear sprocket's radius of
    // 0.095 just shows past it.
    const Vector2 outline[] = {{0, -0.035f},    {length, -0.09f}, {length + 0.06f, 0},
                               {length, 0.09f}, {0, 0.035f},      {-0.035f, 0}};
    m.Slab(Plastic, {front, turn}, outline, 0.014f, 0.003f);
    m.Lathe(Chrome, {rear + Vector3{-0.005f, 0, 0}, Quaternion::Euler(0, 0, 90)},
            std::vector<RadiusAt>{{0.095f, 0}, {0.095f, 0.006f}, {0.03f, 0.006f}}, 24);
}

// Places the pegs at the same foot poses that Build turns into the rider's IK targets, so feet and
// pegs agree by construction.
void Pegs(ModelMeshBuilder& m, const BikeModelFactory::Model& model) {
    for (const BikeModelFactory::Pose* foot : {&model.rightFoot, &model.leftFoot}) {
        // The sign makes each offset below point outwards on its own side. A foot at exactly x = 0
        // counts as right.
        const float side = foot->position.x < 0 ? -1.0f : 1.0f;
        const Vector3 at = foot->position;
        m.Tube(Rubber, at - Vector3{side * 0.02f, 0, 0}, at + Vector3{side * 0.07f, 0, 0}, 0.014f, 8);
        // The hanger back up to the frame, and the brake or gear lever ahead of the peg.
        m.Tube(FrameTubes, at - Vector3{side * 0.03f, 0, 0}, at + Vector3{-side * 0.1f, 0.1f, -0.04f}, 0.012f,
               6);
        m.Tube(Chrome, at + Vector3{side * 0.01f, 0, 0}, at + Vector3{side * 0.01f, -0.01f, 0.16f}, 0.006f,
               6);
    }
}

// A silencer with its header pipe back from the front of the engine; answers the tip.
Vector3 ExhaustSystem(ModelMeshBuilder& m, const Layout& l, const BikeModelFactory::Exhaust& exhaust,
                      Style style) {
    // An exhaust at x = 0 counts as a right-hand one.
    const float side = exhaust.position.x < 0 ? -1.0f : 1.0f;
    float rise = 0;  // how steeply the silencer points up towards its tip, degrees
    // The catalogue position is the middle of the silencer. Half a length forward gives its front
    // end, from which the can runs back, so a length of 0.4 puts the start 0.2 ahead.
    Vector3 start = exhaust.position + Vector3{0, 0, exhaust.length * 0.5f};
    if (style == Style::Sport || style == Style::Superbike) {
        rise = 18;
        start = start + Vector3{0, 0.08f, 0.02f};
    } else if (style == Style::Enduro) {
        rise = 12;
        // The enduro's high silencer is placed from the seat and rear axle. Of the catalogue
        // position, only the side is kept.
        start = {side * 0.16f, l.seat.y - 0.16f, l.rear.z + 0.5f};
    } else if (style == Style::Naked) {
        rise = 22;
        start = start + Vector3{-side * 0.02f, 0.02f, 0.06f};
    } else {
        rise = 4;
    }
    const Quaternion direction = Quaternion::Euler(-rise, 0, 0) * Quaternion::LookRotation(Vector3::back);
    // The end of the can's axis. It is returned to Build, which uses it to place the nitro flames.
    const Vector3 tip = start + direction * Vector3{0, 0, exhaust.length};
    // Commuter and tourer keep the catalogue radius and the other styles are a quarter thicker, so
    // 0.05 becomes 0.0625. Everything below scales from this value.
    const float r = exhaust.radius * (style == Style::Commuter || style == Style::Tourer ? 1.0f : 1.25f);
    // The can: a lathe along its own axis, from the front cone to the end cap.
    const RadiusAt can[] = {{r * 0.5f, 0},
                            {r, exhaust.length * 0.12f},
                            {r, exhaust.length * 0.9f},
                            {r * 0.92f, exhaust.length},
                            {r * 0.55f, exhaust.length},
                            {r * 0.5f, exhaust.length * 0.97f}};
    // The profile runs along the up axis, so it is turned to point from start to tip. The band and
    // the bore reuse the same rotation to stay concentric.
    const Quaternion canAxis = Quaternion::FromToRotation(Vector3::up, (tip - start).normalized());
    m.Lathe(style == Style::Superbike || style == Style::Sport ? Engine : Chrome, {start, canAxis}, can, 20);
    // The heat shield band and the tip's dark bore.
    m.Lathe(Chrome, {start, canAxis},
            std::vector<RadiusAt>{{r * 1.03f, exhaust.length * 0.2f}, {r * 1.03f, exhaust.length * 0.32f}},
            20, false);
    // Set 0.004 inside the tip and narrower than the opening, so the dark disc appears to lie
    // within the pipe.
    m.Lathe(Plastic, {tip - (tip - start).normalized() * 0.004f, canAxis},
            std::vector<RadiusAt>{{r * 0.45f, 0}, {0, 0.001f}}, 14);
    // The header from the exhaust port, down and back under the engine to the can.
    const Vector3 port = l.enginePosition + Vector3{side * 0.05f, 0.14f, 0.22f};
    // The route leaves the port forwards, drops below the engine and ends exactly at the can's
    // start. The pipe's radius of 0.45 r fits inside the can's front opening of 0.5 r.
    const Vector3 header[] = {port, port + Vector3{side * 0.04f, -0.12f, 0.1f},
                              l.enginePosition + Vector3{side * 0.08f, -0.18f, -0.05f}, start};
    m.Pipe(Chrome, header, r * 0.45f, 10);
    return tip;
}

// The rear mudguard and the number-plate hugger over the rear tyre.
void RearHugger(ModelMeshBuilder& m, const Layout& l) {
    // Leaves 0.04 between the tyre's radius and the inner face of the guard.
    const float r = l.wheelRadius + 0.04f;
    std::vector<Vector2> arc;
    for (int i = 0; i <= 8; ++i) {
        // Angles count from straight ahead upwards, so the arc runs from 70 degrees, a little
        // ahead of the top, to 150 behind it, in steps of 10.
        const float angle = engine::Mathf::Deg2Rad * (70 + 80.0f * float(i) / 8);
        arc.push_back({l.rear.z + std::cos(angle) * r, l.rear.y + std::sin(angle) * r});
    }
    // Returns along a larger radius in the opposite direction, so the points form one closed
    // outline 0.025 thick. Running both arcs the same way would make the outline cross itself.
    for (int i = 8; i >= 0; --i) {
        const float angle = engine::Mathf::Deg2Rad * (70 + 80.0f * float(i) / 8);
        arc.push_back({l.rear.z + std::cos(angle) * (r + 0.025f), l.rear.y + std::sin(angle) * (r + 0.025f)});
    }
    // With a default frame the outline's two numbers are the bike's z and y, and the thickness
    // spreads across x.
    m.Slab(Plastic, {}, arc, 0.14f, 0.01f);
}

// ---- the styles' bodywork -------------------------------------------------------------------------

// The tank from behind the steering head back to the seat.
void Tank(ModelMeshBuilder& m, const Layout& l, Style style) {
    // The tank fills the space between the steering head and the seat, so its length follows the
    // frame. A head at z 0.5 and a seat at z -0.1 give front 0.44, back 0.06 and a span of 0.38.
    const float front = l.head.z - 0.06f, back = l.seat.z + 0.16f;
    const bool sporty = style == Style::Sport || style == Style::Superbike;
    // The tank's height is set from the seat, not from the frame, so the two stay matched. A seat
    // at 0.8 puts a tourer's tank top at 1.0 and a sport bike's at 0.92.
    const float top = l.seat.y + (style == Style::Tourer   ? 0.2f
                                  : style == Style::Enduro ? 0.1f
                                  : sporty                 ? 0.12f
                                                           : 0.16f);
    const float width = style == Style::Enduro     ? 0.13f
                        : style == Style::Commuter ? 0.14f
                        : sporty                   ? 0.19f
                                                   : 0.17f;
    const float span = front - back;
    // Deep enough to sit down on the frame (and, on faired bikes, on the fairing) without a gap.
    const float depth = sporty ? 0.17f : 0.12f;
    // Stations list z first, then the height of the section's centre, then its sizes across and
    // up. Subtracting depth from top for the centres holds the upper line near the same level
    // while the depth changes.
    const Station stations[] = {{back, top - 0.12f, width * 0.55f, 0.05f},
                                {back + span * 0.2f, top - depth * 0.75f, width * 0.85f, depth * 0.8f},
                                {back + span * 0.55f, top - depth, width, depth},
                                {back + span * 0.85f, top - depth, width * 0.9f, depth * 0.95f},
                                {front, top - depth, width * 0.6f, depth * 0.7f}};
    m.Loft(Paint, {}, stations, 0.55f, 24);
    // The filler cap.
    m.Lathe(Chrome, {{0, top - 0.005f, back + span * 0.5f}},
            std::vector<RadiusAt>{{0.035f, 0}, {0.035f, 0.01f}, {0, 0.012f}}, 16);
}

void Saddle(ModelMeshBuilder& m, const Layout& l, Style style) {
    // The seat's reference height lies just below the rider's spawn point, so the cushion comes up
    // to meet the rider.
    const float y = l.seat.y - 0.03f;
    switch (style) {
        case Style::Sport:
        case Style::Superbike: {
            const Station rider[] = {{l.seat.z + 0.16f, y, 0.1f, 0.025f},
                                     {l.seat.z, y - 0.005f, 0.13f, 0.035f},
                                     {l.seat.z - 0.16f, y + 0.01f, 0.11f, 0.035f}};
            m.Loft(Seat, {}, rider, 0.5f, 16);
            break;
        }
        case Style::Tourer: {
            // The last two stations rise 0.08 above the reference height, which forms a raised
            // passenger seat behind the rider's.
            const Station rider[] = {{l.seat.z + 0.18f, y, 0.12f, 0.04f},
                                     {l.seat.z, y - 0.01f, 0.17f, 0.055f},
                                     {l.seat.z - 0.2f, y + 0.02f, 0.15f, 0.05f},
                                     {l.seat.z - 0.3f, y + 0.08f, 0.15f, 0.05f},
                                     {l.seat.z - 0.5f, y + 0.08f, 0.14f, 0.05f}};
            m.Loft(Seat, {}, rider, 0.5f, 16);
            break;
        }
        default: {
            // Only the rear end moves with the length, because the front is fixed at 0.2 ahead of
            // the rider. The last station lies 0.46 behind the rider point normally and 0.69 on
            // the enduro.
            const float length = style == Style::Enduro ? 0.85f : 0.62f;
            const Station flat[] = {{l.seat.z + 0.2f, y - 0.005f, 0.1f, 0.03f},
                                    {l.seat.z + 0.1f, y, 0.135f, 0.045f},
                                    {l.seat.z + 0.2f - length, y + 0.01f, 0.12f, 0.045f},
                                    {l.seat.z + 0.16f - length, y, 0.09f, 0.03f}};
            m.Loft(Seat, {}, flat, 0.45f, 16);
        }
    }
}

// The tail from under the seat back over the rear wheel, with its lamp; answers the lamp's position.
Vector3 Tail(ModelMeshBuilder& m, const Layout& l, Style style) {
    // Each style's case must set lamp, because the tail lamp after the switch is drawn there for
    // every style.
    const float y = l.seat.y - 0.06f;
    const float z0 = l.seat.z + 0.05f;
    Vector3 lamp;
    switch (style) {
        case Style::Sport:
        case Style::Superbike: {
            // An upswept pointed tail.
            const float end = l.rear.z - 0.1f;
            const Station tail[] = {{z0, y - 0.02f, 0.14f, 0.07f},
                                    {l.seat.z - 0.2f, y + 0.04f, 0.12f, 0.07f},
                                    {(l.seat.z - 0.2f + end) * 0.5f, y + 0.1f, 0.09f, 0.06f},
                                    {end, y + 0.15f, 0.04f, 0.035f}};
            m.Loft(Paint, {}, tail, 0.6f, 18);
            m.Blob(Accent, {{0, y + 0.1f, (l.seat.z - 0.2f + end) * 0.5f}}, {0.092f, 0.02f, 0.12f}, 0.6f, 8,
                   12);
            lamp = {0, y + 0.13f, end + 0.01f};
            break;
        }
        case Style::Tourer: {
            const Station tail[] = {{z0, y - 0.04f, 0.16f, 0.08f},
                                    {l.rear.z - 0.05f, y + 0.02f, 0.16f, 0.1f},
                                    {l.rear.z - 0.3f, y + 0.0f, 0.13f, 0.08f}};
            m.Loft(Paint, {}, tail, 0.5f, 18);
            // Panniers either side and a top box.
            for (const float side : {-1.0f, 1.0f}) {
                m.Blob(Paint, {{side * 0.27f, l.rear.y + 0.22f, l.rear.z - 0.02f}}, {0.09f, 0.17f, 0.25f},
                       0.3f, 10, 14);
                // Lies on the pannier's outer face: the centre at 0.27 plus 0.09 gives 0.36.
                m.Box(Chrome, {{side * 0.36f, l.rear.y + 0.28f, l.rear.z - 0.02f}}, {0.004f, 0.03f, 0.4f});
            }
            m.Blob(Paint, {{0, y + 0.2f, l.rear.z - 0.25f}}, {0.19f, 0.13f, 0.2f}, 0.3f, 10, 14);
            // The strip is on the back of the top box, 0.2 behind its centre at -0.25. The lamp
            // goes 0.002 further back so that it stands clear of the strip.
            m.Box(Chrome, {{0, y + 0.22f, l.rear.z - 0.45f}}, {0.3f, 0.03f, 0.004f});
            lamp = {0, y + 0.2f, l.rear.z - 0.452f};
            break;
        }
        case Style::Enduro: {
            // A slim high mudguard and side number boards.
            const Vector2 guard[] = {{z0 - 0.2f, y - 0.02f},
                                     {l.rear.z - 0.35f, y + 0.05f},
                                     {l.rear.z - 0.36f, y + 0.08f},
                                     {z0 - 0.1f, y + 0.03f}};
            m.Slab(Plastic, {}, guard, 0.2f, 0.01f);
            for (const float side : {-1.0f, 1.0f}) {
                // The board is outlined on the centre plane. The frame's x offset of 0.12 then
                // moves one copy to each side.
                const Vector2 board[] = {{z0 - 0.05f, y - 0.14f},
                                         {l.rear.z + 0.05f, y - 0.05f},
                                         {l.rear.z + 0.08f, y + 0.03f},
                                         {z0 - 0.02f, y + 0.01f}};
                m.Slab(Accent, {{side * 0.12f, 0, 0}}, board, 0.02f, 0.006f);
            }
            lamp = {0, y + 0.06f, l.rear.z - 0.36f};
            break;
        }
        default: {
            // A short tail unit over a grab rail.
            const Station tail[] = {{z0, y - 0.03f, 0.13f, 0.06f},
                                    {l.rear.z + 0.05f, y, 0.11f, 0.06f},
                                    {l.rear.z - 0.12f, y + 0.01f, 0.07f, 0.04f}};
            // Naked and commuter share this case and differ in the slot, so a repaint reaches the
            // naked bike's tail through Paint while the commuter's uses Accent.
            m.Loft(style == Style::Naked ? Paint : Accent, {}, tail, 0.55f, 18);
            // Runs from the left side round behind the tail to the right in one piece. The points
            // are set up for both styles, but only the commuter draws the rail.
            const Vector3 rail[] = {{-0.14f, y + 0.04f, l.seat.z - 0.2f},
                                    {-0.13f, y + 0.05f, l.rear.z - 0.05f},
                                    {0, y + 0.06f, l.rear.z - 0.14f},
                                    {0.13f, y + 0.05f, l.rear.z - 0.05f},
                                    {0.14f, y + 0.04f, l.seat.z - 0.2f}};
            if (style == Style::Commuter) m.Pipe(Chrome, rail, 0.012f, 8);
            lamp = {0, y + 0.02f, l.rear.z - 0.13f};
        }
    }
    m.Blob(TailLamp, {lamp}, {0.05f, 0.022f, 0.015f}, 0.5f, 6, 10);
    return lamp;
}

// The frame that joins the steering head to the swing-arm pivot and carries the seat.
void FrameTubesFor(ModelMeshBuilder& m, const Layout& l, Style style) {
    // Both joints are measured down the steering axis, not straight down, so they stay on the head
    // tube whatever its rake.
    const Vector3 head = l.head - l.steerAxis * 0.05f;
    const Vector3 headLow = l.head - l.steerAxis * 0.18f;
    const Vector3 pivot = l.swingPivot;
    const Vector3 seatRail{0, l.seat.y - 0.08f, l.seat.z - 0.1f};
    // The head tube itself.
    m.Tube(FrameTubes, l.head + l.steerAxis * 0.04f, headLow, 0.035f, 12);
    switch (style) {
        case Style::Sport:
        case Style::Superbike: {
            // Twin beams round the engine.
            for (const float side : {-1.0f, 1.0f}) {
                const Vector3 from = head + Vector3{side * 0.06f, 0, 0};
                const Vector3 to = pivot + Vector3{side * 0.12f, 0.06f, 0};
                const Vector3 along = to - from;
                const float length = along.magnitude();
                // Distance along the beam and height from its centre line, as for the boxed swing
                // arm. The beam is deepest at half length and narrows at both ends, and it needs
                // head and pivot to be apart.
                const Vector2 beam[] = {{0, -0.06f},     {length * 0.5f, -0.09f}, {length, -0.05f},
                                        {length, 0.05f}, {length * 0.5f, 0.06f},  {0, 0.06f}};
                m.Slab(FrameTubes, {from, Quaternion::LookRotation(along / length)}, beam, 0.03f, 0.008f);
            }
            break;
        }
        case Style::Naked: {
            // A trellis of straight tubes in the accent colour.
            for (const float side : {-1.0f, 1.0f}) {
                // The top points form the upper rail and the low points the lower one. The tubes
                // listed after them join the two rails into triangles.
                const Vector3 top0 = head + Vector3{side * 0.05f, 0, 0};
                const Vector3 top1 = {side * 0.1f, l.seat.y - 0.1f, l.seat.z + 0.25f};
                const Vector3 top2 = {side * 0.11f, l.seat.y - 0.1f, pivot.z + 0.02f};
                const Vector3 low0 = headLow + Vector3{side * 0.06f, -0.04f, -0.02f};
                const Vector3 low1 = {side * 0.12f, l.enginePosition.y + 0.08f, l.enginePosition.z + 0.05f};
                const Vector3 low2 = pivot + Vector3{side * 0.12f, 0, 0};
                // Each pair is one tube. Naming std::pair in the first entry fixes the type, which
                // lets the remaining entries be plain braces.
                for (const auto& [a, b] : {std::pair{top0, top1},
                                           {top1, top2},
                                           {low0, low1},
                                           {low1, low2},
                                           {top0, low1},
                                           {top1, low1},
                                           {top1, low2},
                                           {top2, low2}})
                    m.Tube(Accent, a, b, 0.014f, 8);
                // The seat rail is thinner and runs back from the last upper joint, carrying the
                // saddle behind the trellis.
                m.Tube(Accent, top2, seatRail + Vector3{side * 0.09f, 0, -0.2f}, 0.012f, 8);
            }
            break;
        }
        default: {
            // A backbone with a cradle under the engine.
            const Vector3 spine = {0, l.seat.y - 0.1f, l.seat.z + 0.2f};
            m.Tube(FrameTubes, head, spine, 0.03f, 10);
            m.Tube(FrameTubes, spine, pivot + Vector3{0, 0.05f, 0}, 0.028f, 10);
            for (const float side : {-1.0f, 1.0f}) {
                // One continuous pipe per side: down ahead of the engine, under it at 0.19 below
                // its centre, and up to the swing pivot.
                const Vector3 down[] = {headLow + Vector3{side * 0.03f, 0, 0},
                                        l.enginePosition + Vector3{side * 0.07f, -0.05f, 0.2f},
                                        l.enginePosition + Vector3{side * 0.07f, -0.19f, 0.0f},
                                        pivot + Vector3{side * 0.09f, -0.03f, 0.0f}};
                m.Pipe(FrameTubes, down, 0.016f, 8);
                m.Tube(FrameTubes, spine + Vector3{side * 0.08f, 0, -0.1f},
                       seatRail + Vector3{side * 0.09f, 0, -0.25f}, 0.013f, 8);
            }
        }
    }
}

// Side panels under the seat, and on faired styles the fairing round the engine and the steering
// head; answers the headlight positions the fairing carries (none for a naked front).
std::vector<Vector3> Bodywork(ModelMeshBuilder& m, const Layout& l, Style style, bool faired) {
    // Side covers below the seat.
    for (const float side : {-1.0f, 1.0f}) {
        // Drawn for every style before the fairing test, so unfaired bikes get these panels too.
        const Vector2 cover[] = {{l.seat.z + 0.18f, l.seat.y - 0.06f},
                                 {l.seat.z - 0.15f, l.seat.y - 0.05f},
                                 {l.seat.z - 0.05f, l.seat.y - 0.2f},
                                 {l.seat.z + 0.15f, l.seat.y - 0.24f}};
        m.Slab(style == Style::Commuter ? Accent : Paint, {{side * 0.12f, 0, 0}}, cover, 0.03f, 0.01f);
    }
    std::vector<Vector3> lamps;
    // The flag comes from the catalogue and is independent of the style. Steering receives the
    // same flag and adds a round headlight when it is false, so a bike gets headlights from one
    // place or the other.
    if (!faired) {
        if (style == Style::Naked || style == Style::Commuter) {
            // A radiator (or oil cooler) in front of the engine.
            m.Box(Plastic, {l.enginePosition + Vector3{0, 0.12f, 0.26f}, Quaternion::Euler(-15, 0, 0)},
                  {0.26f, 0.2f, 0.04f});
        }
        // An empty list tells the caller that the bodywork carries no headlights.
        return lamps;
    }
    const bool tourer = style == Style::Tourer;
    // The nose, top and width below set the size of the whole fairing. Screen, lamps, stripes and
    // mirrors are placed from them, so a change here moves those along.
    const float nose = l.head.z + (tourer ? 0.3f : 0.38f);
    const float top = l.head.y + (tourer ? 0.12f : 0.04f);
    const float width = tourer ? 0.3f : style == Style::Superbike ? 0.23f : 0.25f;
    const Vector3 e = l.enginePosition;
    // The upper fairing: lofted from the nose back round the steering head to the tank.
    const Station upper[] = {{l.head.z - 0.14f, top - 0.16f, width * 0.9f, 0.2f},
                             {l.head.z + 0.04f, top - 0.14f, width, 0.23f},
                             {l.head.z + 0.22f, top - 0.17f, width * 0.78f, 0.17f},
                             {nose, top - 0.22f, width * 0.38f, 0.08f}};
    // Overlaps the lower fairing, whose last station ends near the steering head, so the two
    // shells meet without needing shared edges.
    m.Loft(Paint, {}, upper, 0.6f, 28);
    // The lower fairing round the engine, from behind it up to the steering head, clear of the tyre.
    const Station lower[] = {{e.z - 0.24f, e.y + 0.02f, 0.15f, 0.14f},
                             {e.z - 0.05f, e.y, width * 0.82f, 0.22f},
                             {e.z + 0.2f, e.y + 0.08f, width * 0.9f, 0.26f},
                             {l.head.z - 0.1f, top - 0.32f, width * 0.85f, 0.16f}};
    m.Loft(Paint, {}, lower, 0.55f, 28);
    // An accent stripe along each side, and the air ducts' dark mouths.
    for (const float side : {-1.0f, 1.0f}) {
        const Vector2 stripe[] = {{e.z - 0.14f, e.y + 0.02f},
                                  {l.head.z - 0.12f, top - 0.3f},
                                  {l.head.z - 0.16f, top - 0.24f},
                                  {e.z - 0.12f, e.y + 0.08f}};
        // Set just inside 90 percent of the fairing's width. At a width of 0.25 the stripe lies
        // 0.221 from the centre, and half its thickness reaches outwards from there.
        m.Slab(Accent, {{side * (width * 0.9f - 0.004f), 0, 0}}, stripe, 0.012f, 0.003f);
        m.Blob(Plastic, {{side * width * 0.82f, e.y - 0.02f, e.z + 0.1f}}, {0.02f, 0.07f, 0.1f}, 0.5f, 6, 10);
    }
    // The screen, raked back from the top of the nose; see-through.
    const float screenHeight = tourer ? 0.4f : 0.22f;
    // For a tourer with its head at z 0.5 and y 0.9, nose is 0.8 and top 1.02. The front edge then
    // rises from (0.64, 0.92) to (0.34, 1.32), leaning back 0.3 over a height of 0.4.
    const Vector2 screen[] = {{nose - 0.16f, top - 0.1f},
                              {nose - 0.16f - screenHeight * 0.75f, top - 0.1f + screenHeight},
                              {nose - 0.3f - screenHeight * 0.75f, top - 0.05f + screenHeight * 0.8f},
                              {nose - 0.34f, top - 0.08f}};
    m.Slab(Screen, {}, screen, width * (tourer ? 1.4f : 1.0f), 0.01f);
    // Twin headlights in the nose.
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 lamp{side * width * 0.3f, top - 0.22f, nose - 0.08f};
        // Each lamp is turned 12 degrees outwards to follow the curve of the nose.
        m.Blob(Lamp, {lamp, Quaternion::Euler(0, side * 12, 0)}, {0.06f, 0.035f, 0.05f}, 0.5f, 8, 12);
        lamps.push_back(lamp);
    }
    // Mirrors on the fairing.
    for (const float side : {-1.0f, 1.0f}) {
        // The outer end of the stalk, 0.02 beyond the fairing's width. The stalk starts 0.05
        // further in, so its root is buried in the shell.
        const Vector3 stalk{side * (width + 0.02f), top - 0.02f, l.head.z + 0.02f};
        m.Tube(Plastic, stalk - Vector3{side * 0.05f, 0, 0}, stalk, 0.01f, 6);
        m.Blob(Paint, {stalk + Vector3{side * 0.04f, 0, 0}}, {0.055f, 0.03f, 0.02f}, 0.5f, 6, 10);
    }
    return lamps;
}

// ---- the steering ---------------------------------------------------------------------------------

struct SteerParts {
    ModelMeshBuilder bars{SlotCount};    // on the steer pivot
    // Kept apart from the bars because the two meshes hang from different transforms. The sliders
    // can then move along the fork tubes while both turn with the steering.
    ModelMeshBuilder lowers{SlotCount};  // on the front axle, moving with the suspension
};

// Fills both builders in one pass, in bike space. Build has to give each builder its own placement
// first, since bars and sliders belong to different nodes.
void Steering(SteerParts& parts, const Layout& l, const BikeModelFactory::Model& model, Style style,
              bool faired) {
    ModelMeshBuilder& m = parts.bars;
    const Vector3 axis = l.steerAxis;
    const Vector3 top = l.head + axis * 0.05f, bottom = l.head - axis * 0.19f;
    const float spread = style == Style::Enduro ? 0.1f : 0.085f;
    // Where the fork tubes meet the sliders: a little above the axle along the fork.
    const float forkLength = Vector3::Dot(l.head - l.front, axis);
    // The point on the steering axis level with the axle, and the next line takes what is left
    // over as the fork's offset. With a vertical axis, a head at (0, 0.9, 0.5) and an axle at (0,
    // 0.3, 0.6), the fork length is 0.6 and the offset (0, 0, 0.1).
    const Vector3 axleOnAxis = l.head - axis * forkLength;
    const Vector3 forkOffset = l.front - axleOnAxis;
    const float sliderLength = style == Style::Enduro ? 0.42f : 0.3f;
    const bool upsideDown = style == Style::Sport || style == Style::Superbike || style == Style::Enduro;
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 x{side * spread, 0, 0};
        // Ends 0.04 below the slider's top so that tube and slider overlap at rest. On the enduro
        // the slider reaches 0.42 above the axle and the tube stops at 0.38.
        const Vector3 tubeBottom = l.front + x + axis * (sliderLength - 0.04f);
        // Upside-down forks: thick dark tubes on top; conventional: chrome stanchions.
        m.Tube(upsideDown ? Engine : Chrome, top + x + forkOffset * 0.2f, tubeBottom,
               upsideDown ? 0.032f : 0.02f, 12);
        // Goes into the sliders' mesh, as do the caliper and the axle, so all three travel with
        // the front wheel. The diameters swap with the fork type so that one part fits inside the
        // other.
        parts.lowers.Tube(upsideDown ? Chrome : FrameTubes, l.front + x - axis * 0.03f,
                          l.front + x + axis * sliderLength, upsideDown ? 0.02f : 0.028f, 12);
        // The brake caliper on the left slider.
        if (side < 0)
            parts.lowers.Blob(Accent, {l.front + x + Vector3{0.015f, 0.06f, -0.16f}}, {0.02f, 0.06f, 0.035f},
                              0.5f, 6, 10);
    }
    parts.lowers.Tube(Chrome, l.front + Vector3{-spread - 0.02f, 0, 0},
                      l.front + Vector3{spread + 0.02f, 0, 0}, 0.012f, 8);
    // Triple clamps.
    for (const Vector3& clamp : {top, bottom})
        m.Blob(FrameTubes, {clamp, Quaternion::FromToRotation(Vector3::up, axis)},
               {spread + 0.04f, 0.018f, 0.05f}, 0.35f, 6, 12);
    // The front mudguard over the tyre, on the sliders (high on the enduro, under the bottom clamp).
    const float r = l.wheelRadius;
    if (style == Style::Enduro) {
        // Added to the bars' mesh, not the sliders', so this guard keeps its height when the
        // suspension moves.
        const Vector2 beak[] = {{bottom.z - 0.12f, bottom.y - 0.05f},
                                {bottom.z + 0.38f, bottom.y - 0.1f},
                                {bottom.z + 0.4f, bottom.y - 0.07f},
                                {bottom.z - 0.1f, bottom.y - 0.01f}};
        m.Slab(Accent, {}, beak, 0.15f, 0.02f);
    } else {
        std::vector<Vector2> arc;
        for (int i = 0; i <= 8; ++i) {
            // Covers 30 to 140 degrees in steps of 13.75, reaching further forward than the rear
            // guard does. The second loop returns along a larger radius to close the outline.
            const float angle = engine::Mathf::Deg2Rad * (30 + 110.0f * float(i) / 8);
            arc.push_back(
                {l.front.z + std::cos(angle) * (r + 0.03f), l.front.y + std::sin(angle) * (r + 0.03f)});
        }
        for (int i = 8; i >= 0; --i) {
            const float angle = engine::Mathf::Deg2Rad * (30 + 110.0f * float(i) / 8);
            arc.push_back(
                {l.front.z + std::cos(angle) * (r + 0.055f), l.front.y + std::sin(angle) * (r + 0.055f)});
        }
        // Fixed to the sliders so that its 0.03 clearance from the tyre stays the same as the
        // wheel rises.
        parts.lowers.Slab(Paint, {}, arc, 0.13f, 0.012f);
    }
    // Handlebars: to the grips where the rider's hands go.
    const Vector3 right = model.rightHand.position, left = model.leftHand.position;
    const bool clipOns = style == Style::Sport || style == Style::Superbike;
    for (const Vector3& grip : {right, left}) {
        // Makes the offsets below point outwards on either side, so one set of numbers serves both
        // grips.
        const float side = grip.x < 0 ? -1.0f : 1.0f;
        m.Tube(Rubber, grip - Vector3{side * 0.05f, 0, 0}, grip + Vector3{side * 0.07f, 0, 0}, 0.018f, 10);
        // Lever ahead of the grip and the switch block inside it.
        m.Tube(Chrome, grip + Vector3{-side * 0.04f, 0.01f, 0.03f},
               grip + Vector3{side * 0.1f, -0.01f, 0.07f}, 0.006f, 6);
        m.Blob(Plastic, {grip - Vector3{side * 0.07f, 0, 0}}, {0.025f, 0.025f, 0.03f}, 0.5f, 6, 8);
        if (clipOns)
            m.Tube(FrameTubes, grip - Vector3{side * 0.05f, 0, 0}, top + Vector3{side * spread, -0.02f, 0.0f},
                   0.016f, 8);
    }
    if (!clipOns) {
        // The clamp's centre on the bar. Its height and z also place the middle of the bar.
        const Vector3 rise = top + axis * 0.05f;
        // The bar starts and ends at the inner ends of the grips, which begin 0.05 inboard of the
        // hands: a right hand at x 0.35 gives a start at 0.3. The order assumes the right hand
        // lies at positive x and the left at negative x.
        const Vector3 bar[] = {right - Vector3{0.05f, 0, 0}, Vector3{0.16f, rise.y + 0.02f, rise.z},
                               Vector3{-0.16f, rise.y + 0.02f, rise.z}, left + Vector3{0.05f, 0, 0}};
        m.Pipe(style == Style::Enduro ? Accent : Chrome, bar, 0.012f, 8);
        m.Blob(FrameTubes, {rise}, {0.05f, 0.03f, 0.03f}, 0.5f, 6, 8);
    }
    // The dash: a dark pod with a lit face.
    m.Blob(Plastic, {top + axis * 0.06f + Vector3{0, 0, 0.06f}, Quaternion::Euler(-40, 0, 0)},
           {0.07f, 0.02f, 0.05f}, 0.5f, 6, 10);
    // Sits 0.015 further along the axis than the pod and is smaller, so the lit face shows on top
    // with a dark rim.
    m.Blob(Lamp, {top + axis * 0.075f + Vector3{0, 0, 0.05f}, Quaternion::Euler(-40, 0, 0)},
           {0.05f, 0.006f, 0.035f}, 0.5f, 4, 8);
    // Everything after this point is only for unfaired bikes. A part that every bike needs has to
    // be added above it.
    if (faired) return;
    // A round headlight on its bracket, and mirrors on stalks.
    const Vector3 lampAt = bottom + Vector3{0, 0.08f, 0.14f};
    // Turns the lathe's up axis to face forwards.
    const Quaternion facing = Quaternion::FromToRotation(Vector3::up, Vector3::forward);
    const float lampRadius = style == Style::Enduro ? 0.07f : 0.085f;
    if (style == Style::Enduro) {
        // A number-board cowl round the lamp.
        const Vector2 cowl[] = {{0, -0.16f}, {0.05f, 0.14f}, {0.02f, 0.2f}, {-0.04f, -0.1f}};
        m.Slab(Accent, {lampAt - Vector3{0, 0, 0.02f}, Quaternion::Euler(0, 90, 0)}, cowl, 0.22f, 0.01f);
    }
    // The shell starts 0.08 behind the lamp point and its profile is 0.08 deep, so its open rim
    // ends exactly where the lens begins.
    m.Lathe(
        style == Style::Naked ? Engine : Chrome, {lampAt - Vector3{0, 0, 0.08f}, facing},
        std::vector<RadiusAt>{{0, 0}, {lampRadius * 0.7f, 0.01f}, {lampRadius, 0.06f}, {lampRadius, 0.08f}},
        20);
    // Slightly narrower than the shell, at 92 percent of its radius, which leaves the rim visible
    // round the lens.
    m.Lathe(Lamp, {lampAt, facing},
            std::vector<RadiusAt>{{lampRadius * 0.92f, 0}, {lampRadius * 0.5f, 0.012f}, {0, 0.015f}}, 20);
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 at{side * 0.2f, top.y + 0.05f, top.z};
        m.Tube(FrameTubes, at, at + Vector3{side * 0.06f, 0.11f, -0.02f}, 0.007f, 6);
        m.Blob(Plastic, {at + Vector3{side * 0.08f, 0.13f, -0.02f}}, {0.05f, 0.032f, 0.012f}, 0.5f, 6, 10);
    }
}

// Makes a node at the tip that faces backwards and sets up the emitter on it. The rate is left at
// zero, so nothing is emitted until something else raises it.
engine::ParticleSystem* NitroFlame(const Node& parent, const char* name, Vector3 tip) {
    Node node = MakeNode(name, parent, tip, Quaternion::LookRotation(Vector3::back));
    auto* flame = node.transform->gameObject().AddComponent<engine::ParticleSystem>();
    flame->main.startLifetime = 0.25f;
    flame->main.startSpeed = 4;
    flame->main.startSize = 0.16f;
    flame->main.startColor = {0.35f, 0.6f, 1.0f, 1};
    // Particles already emitted stay where they are in the world, so the flame trails behind a
    // moving bike instead of being carried along.
    flame->main.simulationSpace = engine::ParticleSystem::SimulationSpace::World;
    // With a lifetime of 0.25 seconds, 64 particles sustain a rate of up to 256 per second. A
    // higher rate would run into the cap.
    flame->main.maxParticles = 64;
    flame->emission.rateOverTime = 0;  // the boost opens it
    flame->shape.angle = 6;
    flame->shape.radius = 0.02f;
    flame->sizeOverLifetime = {true, 0.2f};
    flame->colorOverLifetime = {true, engine::Color::clear};
    return flame;
}

}  // namespace

// The match is exact and case-sensitive, so "Sport" is not recognised. When nothing matches, style
// keeps the value it had before the call.
bool BikeModelFactory::ParseStyle(const std::string& name, Style& style) {
    static constexpr std::pair<const char*, Style> names[] = {
        {"commuter", Style::Commuter}, {"tourer", Style::Tourer}, {"naked", Style::Naked},
        {"sport", Style::Sport},       {"enduro", Style::Enduro}, {"superbike", Style::Superbike}};
    for (const auto& [text, value] : names) {
        if (name == text) {
            style = value;
            return true;
        }
    }
    return false;
}

BikeConfig& BikeModelFactory::Build(GameObject& root, const BikeDefinition& definition) {
    BikeConfig& bike = *root.AddComponent<BikeConfig>();
    // Copies the definition into the component's base part, leaving the members that BikeConfig
    // adds to be filled in below.
    static_cast<BikeDefinition&>(bike) = definition;
    const Model& model = definition.model;
    const Style style = model.style;
    const bool faired = model.fairing;
    const Layout layout = MakeLayout(definition);
    const auto materials = Materials(model);
    const std::vector<int> painted = PaintedSlots(model);

    // The root counts as the origin of bike space with no rotation, wherever it stands in the
    // world. Catalogue poses are thus relative to it.
    const Node bikeSpace{&root.transform(), Vector3::zero, Quaternion::identity};
    bike.bikeContainer = &root;
    const Node mainBody = MakeNode("Main Body", bikeSpace, model.mainBody);
    bike.mainBodyTransform = mainBody.transform;
    // Hangs from the main body, so the steering follows whatever movement the body makes.
    const Node steer = MakeNode("Steer Pivot", mainBody, model.steerPivot);
    bike.steerTransform = steer.transform;
    // The front axle rides on the forks (so it slides along them and steers with them); the rear one
    // is the bike's.
    const Node frontAxle = MakeNode("Wheel Axle Front", steer, model.wheelAxleFront.position, steer.rotation);
    // The axle was given the steer pivot's own rotation, so its local rotation is identity and its
    // local up runs along the steering axis. Moving it in local y therefore slides it along the
    // forks.
    bike.wheelAxleFront = frontAxle.transform;
    bike.frontWheelSpawnTransform =
        MakeNode("Front Wheel", frontAxle, model.frontWheelSpawn.position, frontAxle.rotation).transform;
    // Hangs from the bike, not from the main body, so the rear wheel does not tilt or shift when
    // the body moves.
    const Node rearAxle = MakeNode("Wheel Axle Back", bikeSpace, model.wheelAxleBack);
    bike.wheelAxleBack = rearAxle.transform;
    bike.rearWheelSpawnTransform = MakeNode("Rear Wheel", rearAxle, model.rearWheelSpawn).transform;

    // The body, drawn from the main body.
    ModelMeshBuilder body(SlotCount);
    // The part functions below all give bike-space points, and this turns them into the main
    // body's space. Without it, a main body away from the origin would have its offset applied
    // twice.
    body.SetPlacement(mainBody.Placement());
    FrameTubesFor(body, layout, style);
    EngineBlock(body, layout, style);
    SwingArmAndShock(body, layout, style);
    ChainAndSprocket(body, layout);
    Pegs(body, model);
    Tank(body, layout, style);
    Saddle(body, layout, style);
    Tail(body, layout, style);
    if (style != Style::Enduro) RearHugger(body, layout);
    Bodywork(body, layout, style, faired);
    std::vector<Vector3> tips;
    // Tips are collected for every exhaust, since the flames need the outermost ones further down.
    for (const BikeModelFactory::Exhaust& exhaust : model.exhausts)
        tips.push_back(ExhaustSystem(body, layout, exhaust, style));
    GameObject& bodyObject = *GameObject::Create("Body", mainBody.transform);
    // Records the attached mesh along with the slots a repaint may change. The bars and sliders
    // are recorded the same way, so all three meshes are recoloured together.
    bike.bikeRecolorData.push_back({&body.AttachTo(bodyObject, materials), painted});

    SteerParts steering;
    // Each builder takes the placement of the node its mesh will be attached to. Swapping the two
    // would displace the forks.
    steering.bars.SetPlacement(steer.Placement());
    steering.lowers.SetPlacement(frontAxle.Placement());
    Steering(steering, layout, model, style, faired);
    GameObject& barsObject = *GameObject::Create("Forks And Bars", steer.transform);
    bike.bikeRecolorData.push_back({&steering.bars.AttachTo(barsObject, materials), painted});
    GameObject& lowersObject = *GameObject::Create("Fork Sliders", frontAxle.transform);
    bike.bikeRecolorData.push_back({&steering.lowers.AttachTo(lowersObject, materials), painted});

    // The points the rider, the physics and the camera use.
    bike.riderSpawnTransform = MakeNode("Rider Spawn", mainBody, model.riderSpawn).transform;
    // The order is right hand, left hand, right foot, left foot. The hands hang from the steer
    // pivot so that they follow the bars, and the feet from the main body.
    bike.bikeAnimationSettings.IKPoints = {MakeNode("IK Right Hand", steer, model.rightHand).transform,
                                           MakeNode("IK Left Hand", steer, model.leftHand).transform,
                                           MakeNode("IK Right Foot", mainBody, model.rightFoot).transform,
                                           MakeNode("IK Left Foot", mainBody, model.leftFoot).transform};
    bike.bikeAnimationSettings.eventPoint = MakeNode("Event Point", mainBody, model.eventPoint).transform;
    // The outside camera point hangs from the bike and the first-person one from the main body, so
    // only the latter moves with the body's lean or bounce.
    bike.camera3rdPersonTransform = MakeNode("Camera 3rd Person", bikeSpace, model.camera3rdPerson).transform;
    bike.camera1stPersonTransform = MakeNode("Camera 1st Person", mainBody, model.camera1stPerson).transform;
    // The nitro flames leave the exhaust tips: the leftmost and the rightmost (one exhaust feeds both).
    Vector3 leftTip = model.nitroParticleL.position, rightTip = model.nitroParticleR.position;
    // The catalogue's own nitro positions remain in use when the bike has no exhausts.
    if (!tips.empty()) {
        // Compares x only. Tips at 0.18 and -0.18 give -0.18 as left and 0.18 as right, and with a
        // single tip both results refer to that one.
        const auto [leftmost, rightmost] =
            std::minmax_element(tips.begin(), tips.end(), [](Vector3 a, Vector3 b) { return a.x < b.x; });
        leftTip = *leftmost;
        rightTip = *rightmost;
    }
    // Both flames are made under the main body, the same node that carries the exhaust mesh, so
    // they stay at the tips.
    bike.nitroParticleL = NitroFlame(mainBody, "Nitro L", leftTip);
    bike.nitroParticleR = NitroFlame(mainBody, "Nitro R", rightTip);
    return bike;
}

// Passes Build on as the function that fills in the model, together with the bike's name and the
// parent transform.
BikeConfig& BikeModelFactory::Instantiate(const BikeDefinition& bike, engine::Transform* parent) {
    return InstantiateModel(bike, bike.bikeName, parent, &BikeModelFactory::Build);
}
