/*
 * Computes the left and right gain of a sound from its settings, its position and the listener.
 * Gains mixes the 2D and 3D results by the spatial blend, taking the level from
 * DistanceAttenuation and the balance from PanGains. No state is kept between calls.
 */
#include "platform/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Mathf.h"

namespace engine::AudioSpatial {

float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode) {
    // The small floor keeps the division below away from zero, and the next line keeps the clamp's
    // bounds in order.
    const float nearest = std::max(minDistance, 0.0001f);
    const float farthest = std::max(maxDistance, nearest);
    const float d = std::clamp(distance, nearest, farthest);
    if (mode == AudioRolloffMode::Linear) {
        return farthest > nearest ? 1.0f - (d - nearest) / (farthest - nearest) : 1.0f;
    }
    // With a minimum of 2, a sound 8 away gets 2 / 8 = 0.25.
    return nearest / d;
}

StereoGains PanGains(float pan) {
    const float p = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
    // Rounding can push the cosine just below zero at full pan, hence the max. A pan of 0.5 leaves
    // the left channel at about 0.71.
    const float away = std::max(0.0f, std::cos(std::abs(p) * Mathf::PI * 0.5f));
    return p < 0 ? StereoGains{1.0f, away} : StereoGains{away, 1.0f};
}

StereoGains Gains(const Placement& placement, Vector3 position, const Listener* listener) {
    const float blend = std::clamp(placement.spatialBlend, 0.0f, 1.0f);
    float attenuation = 1;
    float pan3d = 0;
    if (listener && blend > 0) {
        const Vector3 offset = position - listener->position;
        const float distance = offset.magnitude();
        attenuation =
            DistanceAttenuation(distance, placement.minDistance, placement.maxDistance, placement.rolloff);
        // A sound almost on top of the listener has no usable direction and stays centred.
        // Otherwise the dot product gives 1 directly to the right and 0 straight ahead.
        if (distance > 1e-4f) pan3d = Vector3::Dot(offset / distance, listener->right);
    }
    const float level = std::clamp(placement.volume, 0.0f, 1.0f) * Mathf::Lerp(1.0f, attenuation, blend);
    const StereoGains pan = PanGains(Mathf::Lerp(placement.panStereo, pan3d, blend));
    return {pan.left * level, pan.right * level};
}

}  // namespace engine::AudioSpatial
