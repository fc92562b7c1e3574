/*
 * Start fills in whichever links were not set beforehand, and FixedUpdate turns sideways slip into
 * marks. The index AddSkidMark returns is kept and passed back with the next mark to join the two;
 * -1 means there is nothing to join to.
 */
#include "vehicle/WheelSkidmarks.h"

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/Skidmarks.h"

void WheelSkidmarks::Start() {
    if (!wheel_col) wheel_col = GetComponent<engine::WheelCollider>();
    if (!skidCaller) skidCaller = &transform().root()->gameObject();
    callerBody_ = skidCaller->GetComponent<engine::Rigidbody>();
    skidmarks = Skidmarks::Instance;
    if (!skidmarks) engine::Log::Info("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::FixedUpdate() {
    Skidmarks* renderer = skidmarks.get();
    engine::WheelCollider* wheel = wheel_col.get();
    if (!renderer || !wheel) return;
    engine::WheelCollider::Hit hit;
    if (!wheel->GetGroundHit(hit)) return;
    const float slip = engine::Mathf::Abs(hit.sidewaysSlip);
    // A tyre that grips again breaks the chain, so the next slide is not joined to this one.
    if (slip <= startSlipValue) {
        lastSkidmark = -1;
        return;
    }
    // Laid slightly ahead, where the wheel will be when the mesh is drawn.
    const engine::Vector3 velocity = callerBody_ ? callerBody_->velocity() : engine::Vector3::zero;
    // Five deltaTimes of travel: at 20 m/s and 0.02 s, 2 m ahead.
    const engine::Vector3 at = hit.point + velocity * 5 * engine::Time::deltaTime();
    lastSkidmark = renderer->AddSkidMark(at, hit.normal, slip * 0.5f, MarkWidth, lastSkidmark);
}

// A wheel that leaves the ground starts a new chain when it lands.
void WheelSkidmarks::OnDisable() {
    lastSkidmark = -1;
}
