/*
 * Builds a rider as a tree of bone objects, each drawing its own rigid piece of the body, so
 * posing the bones moves the figure without skinning. Sizes come from the definition's segments,
 * and each joint is placed in its parent's space, so parents are made before their children. The
 * pieces overlap at the joints to hide gaps when they bend. The animator is added last, once the
 * skeleton is complete, and the returned component holds handles to the rig and the bones.
 */
#include "vehicle/RiderModelFactory.h"

#include "platform/anim/Animator.h"
#include "platform/engine/Quaternion.h"
#include "vehicle/HideNearCamera.h"
#include "vehicle/ModelMeshBuilder.h"
#include "vehicle/ModelTemplate.h"
#include "vehicle/RiderAnimatorController.h"
#include "vehicle/RiderConfig.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using Bone = engine::HumanBone;
using Frame = ModelMeshBuilder::Frame;

namespace {

// How far below the hips' pivot the legs are jointed.
constexpr float HipJointDrop = 0.02f;

// The rider's surfaces, one material slot each.
enum Slot { Skin, Jacket, Trousers, Helmet, Visor, Boots, Trim, SlotCount };

// The list must follow the order of Slot, since a shape's slot number picks its material by
// position. Trim is the jacket colour moved 55% of the way to white: a channel of 0.2 becomes
// 0.64.
std::vector<std::shared_ptr<engine::Material>> Materials(const RiderModelFactory::Colors& colors) {
    const Color trim = Color::Lerp(colors.jacket, Color::white, 0.55f);
    return {ModelMeshBuilder::Surface("Skin", colors.skin, 0, 0.25f),
            ModelMeshBuilder::Surface("Jacket", colors.jacket, 0.05f, 0.45f),
            ModelMeshBuilder::Surface("Trousers", colors.trousers, 0, 0.3f),
            ModelMeshBuilder::Surface("Helmet", colors.helmet, 0.35f, 0.9f),
            ModelMeshBuilder::Surface("Visor", {0.04f, 0.05f, 0.07f, 1}, 0.6f, 0.95f),
            ModelMeshBuilder::Surface("Boots", colors.boots, 0.1f, 0.5f),
            ModelMeshBuilder::Surface("Trim", trim, 0.1f, 0.5f)};
}

// A bone: a child object at the joint, drawing the piece of the body `shape` fills in.
template <typename Shape>
GameObject& MakeBone(RiderConfig& rider, Bone which, engine::Transform& parent, Vector3 joint,
                     const std::vector<std::shared_ptr<engine::Material>>& materials, Shape shape) {
    GameObject* object = GameObject::Create(std::string(engine::HumanBoneName(which)), &parent);
    object->transform().SetLocalPosition(joint);
    // Each bone's mesh has all the slots, even those it leaves empty, so the one material list
    // fits every bone.
    ModelMeshBuilder mesh(SlotCount);
    shape(mesh);
    mesh.AttachTo(*object, materials);
    // Code that moves the skeleton finds the joint through this entry, so a bone made without it
    // would stay null there.
    rider.bones[static_cast<size_t>(which)] = &object->transform();
    return *object;
}

// A limb hanging down from its joint: a tapered capsule of `slot`.
void Limb(ModelMeshBuilder& mesh, int slot, float radius, float length, float taper) {
    // The profile starts above the joint and ends past the limb's length, so neighbouring limbs
    // overlap at a bent elbow or knee. With radius 0.05, length 0.3 and taper 0.8, the radii are
    // 0, 0.04, 0.05, 0.045, 0.032 and 0, at heights 0.02, -0.01, -0.045, -0.255, -0.31 and -0.33.
    const ModelMeshBuilder::RadiusAt profile[] = {{0, 0.02f},
                                                  {radius * 0.8f, -0.01f},
                                                  {radius, -length * 0.15f},
                                                  {radius * (0.5f + 0.5f * taper), -length * 0.85f},
                                                  {radius * taper * 0.8f, -length - 0.01f},
                                                  {0, -length - 0.03f}};
    mesh.Lathe(slot, {}, profile, 12);
}

}  // namespace

RiderConfig& RiderModelFactory::Build(GameObject& root, const RiderDefinition& definition) {
    RiderConfig& rider = *root.AddComponent<RiderConfig>();
    // Assigns only the catalogue part of the component; the handles are filled in as the bones are
    // made.
    static_cast<RiderDefinition&>(rider) = definition;
    rider.riderObj = &root;
    const Segments& s = definition.model.segments;
    const auto materials = Materials(definition.model.colors);

    // The rig stands the hips at leg height over the root; on a bike it is put at the seat.
    GameObject& rig = *GameObject::Create("Rig", &root.transform());
    // This sum mirrors the leg chain below: hip drop, thigh, shin, foot. It puts the soles at the
    // root's height 0 in the rest pose, so a change to a leg joint's offset has to be made here
    // too.
    rig.transform().SetLocalPosition({0, s.foot.y + s.shin.y + s.thigh.y + HipJointDrop, 0});
    rider.riderTransform = &rig.transform();
    GameObject& pelvis =
        MakeBone(rider, Bone::Hips, rig.transform(), Vector3::zero, materials, [&](ModelMeshBuilder& m) {
            m.Blob(Trousers, {{0, 0.01f, 0}}, s.pelvis * 0.5f, 0.45f);
            // The belt line where the jacket ends.
            m.Blob(Trim, {{0, s.pelvis.y * 0.45f, 0}}, {s.pelvis.x * 0.5f, 0.025f, s.pelvis.z * 0.52f}, 0.3f,
                   6);
        });
    rider.riderPelvisTransform = &pelvis.transform();
    GameObject& spine =
        MakeBone(rider, Bone::Spine, pelvis.transform(), {0, s.pelvis.y * 0.5f, 0}, materials,
                 [&](ModelMeshBuilder& m) {
                     // The half heights are more than half the segment, so the waist reaches into
                     // pelvis and chest. With a spine height of 0.2, the middle section runs from
                     // -0.02 to 0.22.
                     const ModelMeshBuilder::Station waist[] = {
                         {-s.spine.z * 0.5f, s.spine.y * 0.5f, s.spine.x * 0.44f, s.spine.y * 0.55f},
                         {0, s.spine.y * 0.5f, s.spine.x * 0.5f, s.spine.y * 0.6f},
                         {s.spine.z * 0.5f, s.spine.y * 0.5f, s.spine.x * 0.44f, s.spine.y * 0.55f}};
                     // Lofted front to back: a rounded waist.
                     m.Loft(Jacket, {{0, 0, 0}, engine::Quaternion::identity}, waist, 0.5f);
                 });
    GameObject& chest = MakeBone(
        rider, Bone::Chest, spine.transform(), {0, s.spine.y, 0}, materials, [&](ModelMeshBuilder& m) {
            m.Blob(Jacket, {{0, s.chest.y * 0.5f, 0}}, s.chest * 0.5f, 0.5f);
            // Shoulder pads and a stripe across the chest.
            for (const float side : {-1.0f, 1.0f})
                m.Blob(Trim, {{side * s.chest.x * 0.42f, s.chest.y * 0.85f, 0}}, {0.07f, 0.05f, 0.09f}, 0.8f,
                       8, 10);
            m.Box(Trim, {{0, s.chest.y * 0.55f, s.chest.z * 0.5f}}, {s.chest.x * 0.7f, 0.035f, 0.01f});
        });
    const float r = s.headRadius;
    GameObject& neck = MakeBone(rider, Bone::Neck, chest.transform(), {0, s.chest.y, 0}, materials,
                                [&](ModelMeshBuilder& m) {
                                    // Runs from below the neck joint to 0.02 past the head joint,
                                    // so both ends stay buried when the head turns.
                                    m.Tube(Skin, {0, -0.02f, 0}, {0, 0.07f, 0}, r * 0.42f);
                                });
    // The helmet's main pieces scale with the head radius. At 0.12 the shell spans from 0.03 below
    // the joint to 0.234 above it, which covers the top of the neck.
    GameObject& head =
        MakeBone(rider, Bone::Head, neck.transform(), {0, 0.05f, 0}, materials, [&](ModelMeshBuilder& m) {
            // The helmet: a shell with a chin bar, and the dark visor across its front.
            m.Blob(Helmet, {{0, r * 0.85f, 0.0f}}, {r * 1.05f, r * 1.1f, r * 1.18f}, 0.85f, 14, 18);
            m.Blob(Visor, {{0, r * 0.95f, r * 0.55f}}, {r * 0.85f, r * 0.36f, r * 0.6f}, 0.7f, 8, 14);
            m.Blob(Helmet, {{0, r * 0.25f, r * 0.6f}}, {r * 0.75f, r * 0.3f, r * 0.55f}, 0.7f, 8, 12);
            m.Box(Trim, {{0, r * 1.88f, -r * 0.2f}}, {0.03f, 0.02f, r * 1.6f});
        });
    // The first-person view looks out from inside the helmet.
    head.AddComponent<HideNearCamera>()->Radius = r * 3;

    // The side only mirrors the x of the shoulder and hip joints. The shapes themselves are
    // centred on x = 0, so the same code serves left and right.
    for (const float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        // The shoulder lies outside the chest, but the arm's thickness reaches back into it. With
        // a chest 0.36 wide and an upper arm of 0.1, the joint is at 0.215 and the arm's inner
        // side at 0.13, within the chest's 0.18.
        GameObject& upper = MakeBone(
            rider, left ? Bone::LeftUpperArm : Bone::RightUpperArm, chest.transform(),
            {side * (s.chest.x * 0.5f + s.upperArm.x * 0.35f), s.chest.y * 0.82f, 0}, materials,
            [&](ModelMeshBuilder& m) { Limb(m, Jacket, s.upperArm.x * 0.85f, s.upperArm.y, 0.85f); });
        GameObject& fore = MakeBone(
            rider, left ? Bone::LeftLowerArm : Bone::RightLowerArm, upper.transform(), {0, -s.upperArm.y, 0},
            materials, [&](ModelMeshBuilder& m) {
                Limb(m, Jacket, s.forearm.x * 0.8f, s.forearm.y, 0.8f);
                // Gauntlet cuff.
                m.Tube(Trim, {0, -s.forearm.y * 0.78f, 0}, {0, -s.forearm.y, 0}, s.forearm.x * 0.68f);
            });
        // Hands are drawn in the boots' material, as there is no slot for gloves.
        MakeBone(rider, left ? Bone::LeftHand : Bone::RightHand, fore.transform(), {0, -s.forearm.y, 0},
                 materials, [&](ModelMeshBuilder& m) {
                     m.Blob(Boots, {{0, -s.hand.y * 0.5f, 0.005f}},
                            {s.hand.x * 0.35f, s.hand.y * 0.55f, s.hand.x * 0.5f}, 0.7f, 8, 10);
                 });
        // Legs hang from the pelvis, not the rig, so they follow when the hips are moved.
        GameObject& thigh =
            MakeBone(rider, left ? Bone::LeftUpperLeg : Bone::RightUpperLeg, pelvis.transform(),
                     {side * s.pelvis.x * 0.27f, -HipJointDrop, 0}, materials,
                     [&](ModelMeshBuilder& m) { Limb(m, Trousers, s.thigh.x * 0.82f, s.thigh.y, 0.75f); });
        GameObject& shin =
            MakeBone(rider, left ? Bone::LeftLowerLeg : Bone::RightLowerLeg, thigh.transform(),
                     {0, -s.thigh.y, 0}, materials, [&](ModelMeshBuilder& m) {
                         // The trouser leg stops a little over halfway down and the boot starts
                         // above that point. With a shin of 0.4, the cloth ends at 0.25 and the
                         // boot runs from 0.18 to 0.41.
                         Limb(m, Trousers, s.shin.x * 0.72f, s.shin.y * 0.55f, 0.9f);
                         // The boot's upper, and a knee slider.
                         const ModelMeshBuilder::RadiusAt boot[] = {{s.shin.x * 0.62f, -s.shin.y * 0.45f},
                                                                    {s.shin.x * 0.58f, -s.shin.y},
                                                                    {0, -s.shin.y - 0.01f}};
                         // The boot's open top gets a flat cap, as Lathe closes ends by default;
                         // the bottom closes by returning to the axis.
                         m.Lathe(Boots, {}, boot, 12);
                         m.Blob(Trim, {{0, -0.02f, s.shin.x * 0.45f}}, {0.05f, 0.06f, 0.03f}, 0.6f, 6, 8);
                     });
        MakeBone(rider, left ? Bone::LeftFoot : Bone::RightFoot, shin.transform(), {0, -s.shin.y, 0},
                 materials, [&](ModelMeshBuilder& m) {
                     // Shifted forward so the ankle sits near the heel: a foot 0.26 long reaches
                     // about 0.057 behind the joint and 0.203 in front.
                     m.Blob(Boots, {{0, -s.foot.y * 0.5f, s.foot.z * 0.28f}}, s.foot * 0.5f, 0.5f, 8, 12);
                     // The sole's underside lies exactly one foot height below the ankle, the
                     // level the rig's height is reckoned from.
                     m.Box(Trim, {{0, -s.foot.y + 0.008f, s.foot.z * 0.28f}},
                           {s.foot.x * 1.02f, 0.016f, s.foot.z});
                 });
    }
    // The animator that poses the skeleton: standing by in the garage, riding on a bike.
    auto* animator = rig.AddComponent<engine::Animator>();
    // Has to come after the loop, when the limbs exist to be bound.
    animator->BindBones(rig.transform());
    animator->SetController(RiderAnimatorController::Shared());
    return rider;
}

// The definition is only borrowed for the call, since the built component keeps its own copy.
RiderConfig& RiderModelFactory::Instantiate(const RiderDefinition& rider, engine::Transform* parent) {
    return InstantiateModel(rider, rider.riderName, parent, &RiderModelFactory::Build);
}
