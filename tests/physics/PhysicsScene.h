// A runtime with a physics world and helpers to build small scenes of boxes, spheres and ground.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

// Google Test constructs a new fixture for each test, so every test gets its own runtime and
// world.
class PhysicsScene : public ::testing::Test {
protected:
    // Seconds per frame; 50 steps make one simulated second.
    static constexpr float kStep = 0.02f;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(kStep);
    }

    // A static box whose top face is at `top`.
    engine::GameObject* Ground(float top = 0, engine::Vector3 size = {200, 2, 200}) {
        auto* ground = engine::GameObject::Create("Ground");
        // The position is the box's centre, so it sits half the height below the top: the default
        // size with top 0 gives a centre at y = -1.
        ground->transform().SetPosition({0, top - size.y * 0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize(size);
        return ground;
    }

    engine::Rigidbody* DynamicBox(const std::string& name, engine::Vector3 position,
                                  engine::Vector3 size = engine::Vector3::one, float mass = 1) {
        auto* object = engine::GameObject::Create(name);
        object->transform().SetPosition(position);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* body = object->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        return body;
    }

    // Takes no mass, unlike DynamicBox; a test that needs a certain one sets it on the returned
    // body.
    engine::Rigidbody* DynamicSphere(const std::string& name, engine::Vector3 position, float radius = 0.5f) {
        auto* object = engine::GameObject::Create(name);
        object->transform().SetPosition(position);
        object->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return object->AddComponent<engine::Rigidbody>();
    }

    // Keep this declared before the world: members are constructed in order and destroyed in
    // reverse, so the runtime exists for the world's whole life.
    engine::Runtime runtime;
    engine::PhysicsWorld world;
};

}  // namespace physics_test
