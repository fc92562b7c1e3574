// The ears of the scene, on the main camera: 3D sources are attenuated by their distance to it and
// panned by their direction from it. The first enabled listener is the one that hears.
#pragma once

#include "platform/engine/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    AudioListener();
    ~AudioListener() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
