// Two input sources as one: the platform's real devices and a script, so a scripted run in a window
// still takes the player's own input. The script's controllers and touches get ids of their own range,
// so they never meet the devices' ids; rumble goes back to the source that owns the controller.
#pragma once

#include <memory>

#include "platform/input/InputSource.h"

namespace engine {

class MergedInputSource final : public InputSource {
public:
    static constexpr int kScriptDeviceOffset = 1 << 20;
    static constexpr uint64_t kScriptPointerOffset = uint64_t{1} << 62;

    MergedInputSource(std::unique_ptr<InputSource> devices, std::unique_ptr<InputSource> script);
    ~MergedInputSource() override;

    void Poll(InputEvents& events) override;
    bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) override;
    bool hasAccelerometer() const override;

private:
    class Shifted;

    std::unique_ptr<InputSource> devices_;
    std::unique_ptr<InputSource> script_;
};

}  // namespace engine
