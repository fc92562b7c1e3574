// A date and time stamp ("dd/MM/yyyy" over the local time), kept current every frame: the corner of a
// photo-mode frame.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {
class Label;
}

class DisplayCameraTimeInfo : public engine::Component {
public:
    engine::Handle<engine::Label> SelfLabel;

protected:
    void Awake() override;
    void Update() override;

private:
    int64_t shownSecond_ = -1;  // the label is rewritten only when the second changes
};
