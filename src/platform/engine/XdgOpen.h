// Hands a link or a local path to the desktop's opener (xdg-open), started without a shell so nothing
// in the text can become a command; the child is reaped in the background.
#pragma once

#include <string>

namespace engine {

// False (logged) when xdg-open could not be started.
bool XdgOpen(const std::string& target);

}  // namespace engine
