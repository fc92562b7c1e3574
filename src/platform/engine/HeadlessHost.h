// Runs the runtime without a window: either with a fixed frame time (tests, simulation, the demo)
// or in real time, paced to the application's target frame rate.
#pragma once

namespace engine {

class Runtime;

struct HeadlessRunOptions {
    double seconds = 10;   // stop after this much real (or simulated) time
    double frameTime = 0;  // > 0: simulate frames of this length instead of following the clock
};

// Returns when the time is up or the game asked to quit. OnApplicationQuit is raised at the end.
void RunHeadless(Runtime& runtime, const HeadlessRunOptions& options);

}  // namespace engine
