// Gives a test an X display: $DISPLAY when it is set, else a private Xvfb server on a display number
// Xvfb picks itself (-displayfd), started once per test process and stopped when the process ends.
#pragma once

#include <string>

namespace render_test {

// False, with the reason in `error`, when there is no display and Xvfb could not be started.
bool EnsureDisplay(std::string* error);

}  // namespace render_test
