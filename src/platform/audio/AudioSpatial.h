// How far and where a sound is: distance attenuation, stereo panning and the blend between a sound
// heard as-is (2D) and a sound placed in the world (3D).
#pragma once

#include "platform/engine/Vector.h"

namespace engine {

enum class AudioRolloffMode {
    Logarithmic,  // full level up to the minimum distance, then min / distance; flat beyond the maximum
    Linear,       // full level at the minimum distance falling to silence at the maximum
};

namespace AudioSpatial {

struct StereoGains {
    float left = 1;
    float right = 1;
};

// The level of a sound `distance` away, 0..1.
float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode);

// Pan -1 (left) .. 1 (right). The centre keeps both channels at full level; moving to one side fades the
// other channel out along a quarter sine.
StereoGains PanGains(float pan);

// Where the listener sits and which way its right ear points (a unit vector).
struct Listener {
    Vector3 position;
    Vector3 right = Vector3::right;
};

struct Placement {
    float volume = 1;        // 0..1
    float panStereo = 0;     // the 2D pan
    float spatialBlend = 0;  // 0: 2D, 1: fully 3D
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
};

// The channel gains of a sound at `position`. With no listener the 3D part is heard at full level and
// centred.
StereoGains Gains(const Placement& placement, Vector3 position, const Listener* listener);

}  // namespace AudioSpatial
}  // namespace engine
