/*
 * Counts the heap allocations made while input is sampled and read. A script plays keys, touches,
 * controller and mouse together, first through whole frames to warm up and then through counted
 * samples, which must allocate nothing.
 */
#include <gtest/gtest.h>

#include "audio/CountingAllocator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"

namespace {

TEST(InputAllocation, SamplingAndReadingAllocateNothingOnceWarm) {
    engine::Log::SetQuiet(true);
    engine::Runtime runtime;
    auto owned = std::make_unique<engine::ScriptedInputSource>();
    engine::ScriptedInputSource& script = *owned;
    engine::InputSystem input(std::move(owned),
                              engine::InputAxes::LoadFile(std::string(DRIVORA_CONTENT_DIR) + "/axes.json"));
    const int pad = script.PlugController("Xbox Wireless Controller");
    // One frame of everything a player does at once, scripted before the counted sample.
    auto script_frame = [&](int frame) {
        // Odd frames press w and release d, even frames do the reverse, so one key is always held.
        script.PressKey(frame % 2 ? 'w' : 'd');
        script.ReleaseKey(frame % 2 ? 'd' : 'w');
        // Three touch ids take turns: in frame 4, id 1 goes down, id 2 moves and id 0 lifts.
        script.TouchDown(static_cast<uint64_t>(frame % 3), {10.0f * static_cast<float>(frame % 50), 20});
        script.TouchMove(static_cast<uint64_t>((frame + 1) % 3), {5, 5});
        script.TouchUp(static_cast<uint64_t>((frame + 2) % 3));
        script.SetControllerAxis(pad, frame % 8, 0.5f);
        script.SetControllerButton(pad, frame % 20, frame % 4 < 2);
        script.MoveMouse({1, 2});
    };
    // Warm-up frames let containers reach their working size before anything is counted.
    for (int frame = 0; frame < 60; ++frame) {
        script_frame(frame);
        runtime.Frame(1.0f / 60);
    }

    int allocations = 0;
    float sink = 0;
    for (int frame = 0; frame < 120; ++frame) {
        script_frame(frame);
        // Opened after script_frame, so what the script allocates to queue its events is not
        // counted.
        testing_support::AllocationScope scope;
        // Called directly instead of through runtime.Frame, which keeps the rest of the frame out
        // of the count.
        input.SampleInput();
        // Adding every result to sink puts the reads to use, and the check at the end shows they
        // returned something.
        sink += engine::Input::GetAxis("Vertical_Extra") + engine::Input::GetAxisRaw("Controller_LeftStickX");
        sink += engine::Input::GetKey("w") + engine::Input::GetKeyDown(engine::KeyCode::JoystickButton(1, 3));
        for (int i = 0; i < engine::Input::touchCount(); ++i) sink += engine::Input::GetTouch(i).position.x;
        sink +=
            static_cast<float>(engine::Input::GetJoystickNames().size()) + engine::Input::acceleration().z;
        allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_NE(sink, 0);
}

}  // namespace
