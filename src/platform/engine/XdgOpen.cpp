/*
 * Starts xdg-open as a child process with its output discarded, and leaves a detached thread to
 * collect its exit status.
 */
#include "platform/engine/XdgOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/engine/Log.h"

extern char** environ;

namespace engine {

bool XdgOpen(const std::string& target) {
    pid_t child = 0;
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are stdout and stderr, so the opener's messages stay out of the game's
    // own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    // posix_spawnp returns the error number itself instead of setting errno.
    const int status =
        posix_spawnp(&child, "xdg-open", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        Log::Warning("Could not start xdg-open (error {}).", status);
        return false;
    }
    // The opener returns quickly after handing the target on.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    // True means only that the opener started; its exit status is discarded.
    return true;
}

}  // namespace engine
