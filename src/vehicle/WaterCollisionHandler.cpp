/*
 * Caps a body's speed as it enters water, drags on it while it stays there and reports the car
 * destroyed once a timer fills. The trigger callbacks set and clear the contact flag that Update
 * polls each frame outside the garage.
 */
#include "vehicle/WaterCollisionHandler.h"

#include "core/GameManager.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "ui/SoundManager.h"

void WaterCollisionHandler::Awake() {
    SelfRigidbody = GetComponent<engine::Rigidbody>();
}

void WaterCollisionHandler::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Water")) OnWaterCollisionEnter();
}

void WaterCollisionHandler::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("Water")) OnWaterCollisionExit();
}

void WaterCollisionHandler::OnWaterCollisionEnter() {
    IsTouchingWater = true;
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        const engine::Vector3 velocity = body->velocity();
        if (velocity.magnitude() > MaxWaterSpeed) body->SetVelocity(velocity.normalized() * MaxWaterSpeed);
    }
    if (SoundManager::Instance)
        SoundManager::Instance->PlaySound(SoundManager::SoundList::WaterSplash, 1, 1, false);
}

// Leaving clears the timer, so separate dips do not add up.
void WaterCollisionHandler::OnWaterCollisionExit() {
    IsTouchingWater = false;
    HasScriptTriggered = false;
    EngineHydroLockPercent = 0;
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        body->SetDrag(0);
        body->SetAngularDrag(0);
    }
}

// Takes the exit path so that a body disabled in water keeps neither drag nor a part-filled timer.
void WaterCollisionHandler::OnDisable() {
    OnWaterCollisionExit();
}

void WaterCollisionHandler::Update() {
    GameManager* game = GameManager::Instance;
    const bool inGame = game && game->ActiveMapID != GameManager::GarageMapId;
    if (!inGame || !IsTouchingWater || HasScriptTriggered) return;
    if (engine::Rigidbody* body = SelfRigidbody.get()) {
        body->SetDrag(2);
        body->SetAngularDrag(1.5f);
    }
    // Gains 2 per second: from 0 it reaches 1 in about half a second.
    EngineHydroLockPercent += 2 * engine::Time::deltaTime();
    if (EngineHydroLockPercent >= 1) {
        // Set before the call, this stops later frames of the same contact from destroying the car
        // again.
        HasScriptTriggered = true;
        game->CarDestroyed();
    }
}
