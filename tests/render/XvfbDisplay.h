// Gives a test an X display: $DISPLAY when it is set, else a private Xvfb server on a display number
// Xvfb picks itself (-displayfd), started once per test process and stopped when the process ends;
// and a window on it.
#pragma once

#include <memory>
#include <string>

#include "platform/render/WindowHost.h"

namespace render_test {

// False, with the reason in `error`, when there is no display and Xvfb could not be started.
bool EnsureDisplay(std::string* error);
// A window of `width` by `height` without vsync on that display; nullptr, with the reason in
// `error`, when none can be opened.
std::unique_ptr<engine::WindowHost> OpenTestWindow(engine::Runtime& runtime, int width, int height,
                                                   std::string* error);

}  // namespace render_test
