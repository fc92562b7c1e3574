// A small world for the bike tests and benchmarks: physics, animation and input services, a flat street, and
// a bike and rider model built the way the garage builds them (a container with a main body that pitches for
// wheelies, axles and wheels, handlebar and pegs, a humanoid rider under the seat), assembled into the
// playable bike by BikeConfig::GenerateIngameVehicleComponents. Inputs go in as the on-screen controls write
// them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/InputButtonMapFile.h"
#include "core/InputManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/BikeAnimation.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/BikeControl.h"
#include "vehicle/BikeSoundsHandler.h"
#include "vehicle/CameraManager.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleManager.h"
#include "world/WorldLayers.h"

namespace bike_test {

inline constexpr float kFrame = 1.0f / 60.0f;

struct BikeWorld {
    BikeWorld() {
        engine::Time::SetTimeScale(1);
        layers_ = WorldLayers::Load(std::string(DRIVORA_CONTENT_DIR) + "/layers.json");
        layers_.ApplyCollisionMatrix();
        auto scripted = std::make_unique<engine::ScriptedInputSource>();
        keys = scripted.get();
        input_ = std::make_unique<engine::InputSystem>(
            std::move(scripted),
            engine::InputAxes::LoadFile(std::string(DRIVORA_CONTENT_DIR) + "/axes.json"));
        auto managers = engine::GameObject::Create("Managers");
        inputManager = managers->AddComponent<InputManager>();
        if (auto table = InputButtonMapFile::Load(std::string(DRIVORA_CONTENT_DIR) + "/ButtonMap.json");
            table.ok())
            inputManager->ButtonMap = std::move(*table);
        vehicles = managers->AddComponent<VehicleManager>();
        // The game flow only answers questions here (map size, pause, level time); it runs no launch.
        game = managers->AddComponent<GameManager>();
        game->SetEnabled(false);
        game->mapSize = 0;
        game->TimeSinceLevelEnter = 100;
        camera = managers->AddComponent<CameraManager>();
        vehicles->vehicleSoundsTemplate = &sounds_;
        vehicles->brakeParticleTemplate = &wheelParticle_;
        BikeControl::HitGround street;
        street.Tag = "street";
        BikeControl::HitGround sand;
        sand.Tag = "Sand";
        sand.Grounded = true;
        vehicles->hitGroundData = {street, sand};
    }

    ~BikeWorld() { engine::Time::SetTimeScale(1); }

    // ---- the world
    engine::GameObject* Street(float top = 0, std::string tag = "street") {
        auto* ground = engine::GameObject::Create("Street");
        ground->tag = std::move(tag);
        ground->SetLayer(engine::Layers::NameToLayer("Road"));
        ground->transform().SetPosition({0, top - 1, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({4000, 2, 4000});
        return ground;
    }
    engine::GameObject* Wall(engine::Vector3 centre, engine::Vector3 size) {
        auto* wall = engine::GameObject::Create("Wall");
        wall->SetLayer(engine::Layers::NameToLayer("Buildings"));
        wall->transform().SetPosition(centre);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return wall;
    }

    // ---- the bike and rider models, then the playable bike
    BikeControl* SpawnBike(engine::Vector3 at = {0, 0.05f, 0}, float stats = 0.5f) {
        using engine::GameObject;
        auto* container = GameObject::Create("Bike");
        container->transform().SetPosition(at);
        config = container->AddComponent<BikeConfig>();
        config->bikeSpeed = config->bikeAcceleration = config->bikeHandling = config->bikeStrength = stats;
        config->bikeContainer = container;
        // The main body pivots on the rear axle, so a wheelie lifts everything ahead of it.
        auto* body = Child("MainBody", container->transform(), {0, 0.35f, -0.7f});
        config->mainBodyTransform = &body->transform();
        auto* frontAxle = Child("AxleFront", body->transform(), {0, 0, 1.4f});
        auto* rearAxle = Child("AxleBack", container->transform(), {0, 0.35f, -0.7f});
        config->wheelAxleFront = &frontAxle->transform();
        config->wheelAxleBack = &rearAxle->transform();
        config->frontWheelSpawnTransform = &Child("WheelFront", frontAxle->transform(), {})->transform();
        config->rearWheelSpawnTransform = &Child("WheelBack", rearAxle->transform(), {})->transform();
        auto* steer = Child("Steer", body->transform(), {0, 0.65f, 0.95f});
        config->steerTransform = &steer->transform();
        BikeAnimation::IKPointsClass& points = config->bikeAnimationSettings.IKPoints;
        points.LeftHand = &Child("LeftGrip", steer->transform(), {-0.32f, 0.05f, -0.05f})->transform();
        points.RightHand = &Child("RightGrip", steer->transform(), {0.32f, 0.05f, -0.05f})->transform();
        points.LeftFoot = &Child("LeftPeg", body->transform(), {-0.18f, 0.0f, 0.55f})->transform();
        points.RightFoot = &Child("RightPeg", body->transform(), {0.18f, 0.0f, 0.55f})->transform();
        config->camera3rdPersonTransform =
            &Child("Camera3rd", container->transform(), {0, 2, -5})->transform();
        config->camera1stPersonTransform =
            &Child("Camera1st", body->transform(), {0, 1.2f, 0.6f})->transform();
        config->riderSpawnTransform = &Child("RiderSpawn", body->transform(), {0, 0.55f, 0.5f})->transform();
        rider = BuildRider(*config->riderSpawnTransform);
        bike = config->GenerateIngameVehicleComponents(*rider);
        vehicles->activeBikeControl = bike;
        return bike;
    }

    // ---- driving: the values the on-screen controls write (throttle -1..1, turn -1..1, lean -1..1)
    void Drive(float throttle, float turn = 0, float wheelie = 0) {
        inputManager->SetAxis("Vertical_TouchInput", throttle);
        inputManager->SetAxis("Horizontal_TouchInput", turn);
        inputManager->SetAxis("Lean_TouchInput", wheelie);
    }
    void Handbrake(bool held) { held ? keys->PressKey(' ') : keys->ReleaseKey(' '); }

    void Frame(float dt = kFrame) { runtime.Frame(dt); }
    // A frame of updates without a physics step, so values set by hand on the bike stand.
    void UpdateOnly() {
        engine::Time::SetFixedDeltaTime(1000);
        runtime.Frame(0.001f);
        engine::Time::SetFixedDeltaTime(0.02f);
    }
    void Simulate(float seconds, float dt = kFrame) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) Frame(dt);
    }
    float Speed() const { return bike->Speed; }
    engine::Rigidbody& Body() const { return *bike->selfRigidbody(); }
    BikeAnimation& Rider() const { return *bike->bikeAnimation; }
    // How upright the bike stands: 1 upright, 0 on its side.
    float Uprightness() const { return engine::Vector3::Dot(bike->transform().up(), engine::Vector3::up); }

    engine::Runtime runtime;
    engine::PhysicsWorld physics;
    engine::AnimationSystem animation;
    engine::AudioSystem audio{std::make_unique<engine::NullAudioDevice>()};
    engine::ScriptedInputSource* keys = nullptr;
    InputManager* inputManager = nullptr;
    CameraManager* camera = nullptr;
    VehicleManager* vehicles = nullptr;
    GameManager* game = nullptr;
    BikeConfig* config = nullptr;
    RiderConfig* rider = nullptr;
    BikeControl* bike = nullptr;

    static engine::GameObject* Child(const char* name, engine::Transform& parent, engine::Vector3 local) {
        auto* object = engine::GameObject::Create(name, &parent);
        object->transform().SetLocalPosition(local);
        return object;
    }

    // A humanoid of 1.75 m sitting on the seat: bones named the standard way, rest pose upright with
    // the arms hanging and the legs straight down.
    static RiderConfig* BuildRider(engine::Transform& seat) {
        auto* root = Child("Rider", seat, {});
        auto* config = root->AddComponent<RiderConfig>();
        auto* hips = Child("Hips", root->transform(), {});
        auto* spine = Child("Spine", hips->transform(), {0, 0.12f, 0});
        auto* chest = Child("Chest", spine->transform(), {0, 0.2f, 0});
        auto* neck = Child("Neck", chest->transform(), {0, 0.22f, 0});
        Child("Head", neck->transform(), {0, 0.1f, 0});
        for (const float side : {-1.0f, 1.0f}) {
            const bool left = side < 0;
            auto* upperArm =
                Child(left ? "LeftUpperArm" : "RightUpperArm", chest->transform(), {0.18f * side, 0.18f, 0});
            auto* lowerArm =
                Child(left ? "LeftLowerArm" : "RightLowerArm", upperArm->transform(), {0, -0.3f, 0});
            Child(left ? "LeftHand" : "RightHand", lowerArm->transform(), {0, -0.27f, 0});
            auto* upperLeg =
                Child(left ? "LeftUpperLeg" : "RightUpperLeg", hips->transform(), {0.1f * side, -0.05f, 0});
            auto* lowerLeg =
                Child(left ? "LeftLowerLeg" : "RightLowerLeg", upperLeg->transform(), {0, -0.42f, 0});
            Child(left ? "LeftFoot" : "RightFoot", lowerLeg->transform(), {0, -0.42f, 0});
        }
        config->riderObj = root;
        config->riderTransform = &root->transform();
        config->riderPelvisTransform = &hips->transform();
        return config;
    }

    // The shared sounds: one source per slot, silent (no clips) but with volumes and pitch to read.
    static void BuildSounds(engine::GameObject& root, const int&) {
        auto* handler = root.AddComponent<BikeSoundsHandler>();
        handler->selfTransform = &root.transform();
        for (auto* slot : {&handler->nitro, &handler->switchGear, &handler->lowCrash, &handler->crash,
                           &handler->idle, &handler->low, &handler->high, &handler->waterSplash}) {
            auto* source =
                engine::GameObject::Create("Sound", &root.transform())->AddComponent<engine::AudioSource>();
            source->playOnAwake = false;
            source->volume = 0;
            source->SetClip(Tone());
            *slot = source;
        }
    }
    // A second of silence: enough for sources to report that they play.
    static std::shared_ptr<const engine::AudioClip> Tone() {
        static const auto clip = engine::AudioClip::Create("tone", 1, 8000, std::vector<float>(8000, 0.0f));
        return clip;
    }
    static void BuildWheelParticle(engine::GameObject& root, const int&) {
        root.AddComponent<engine::ParticleSystem>()->emission.enabled = false;
        root.AddComponent<engine::AudioSource>()->playOnAwake = false;
    }

    engine::Template<int> sounds_{"BikeSounds", 0, &BikeWorld::BuildSounds};
    engine::Template<int> wheelParticle_{"WheelParticle", 0, &BikeWorld::BuildWheelParticle};
    WorldLayers layers_ = WorldLayers::Defaults();
    std::unique_ptr<engine::InputSystem> input_;
};

}  // namespace bike_test
