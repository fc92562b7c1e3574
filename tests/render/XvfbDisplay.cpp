/*
 * Makes sure the process has an X display and opens test windows on it. EnsureDisplay keeps a
 * non-empty DISPLAY; otherwise StartXvfb spawns a server, reads the display number it reports
 * through a pipe and stores it in DISPLAY, so later calls return at once. The server's pid lives
 * in a function-local static whose destructor stops it at exit. OpenTestWindow starts no display
 * itself, so EnsureDisplay comes first.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace render_test {

namespace {

// The server this process started; it goes when the process ends.
struct XvfbServer {
    pid_t pid = -1;
    ~XvfbServer() {
        // A pid of -1 would make kill signal every process it may reach.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

XvfbServer& Server() {
    static XvfbServer server;
    return server;
}

bool StartXvfb(std::string* error) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        *error = "no pipe for Xvfb";
        return false;
    }
    const std::string fd = std::to_string(pipe[1]);
    // -noreset keeps the server up when a test closes the last window.
    std::vector<std::string> args = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                     "1280x720x24", "-nolisten",  "tcp", "-noreset"};
    // Points into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read below would never see end of file if the
    // server died.
    close(pipe[1]);
    if (spawned != 0) {
        close(pipe[0]);
        *error = "Xvfb could not be started (is it installed? scripts/install-deps installs it)";
        return false;
    }
    // Stored before the number is read, so a server that offers no display is still stopped at
    // exit.
    Server().pid = pid;
    // Xvfb writes its display number once it accepts clients; end of file means it gave up.
    std::string number;
    char c = 0;
    while (read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe[0]);
    if (number.empty()) {
        *error = "Xvfb started but offered no display";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

bool EnsureDisplay(std::string* error) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    return StartXvfb(error);
}

std::unique_ptr<engine::WindowHost> OpenTestWindow(engine::Runtime& runtime, int width, int height,
                                                   std::string* error) {
    engine::WindowHost::Options options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    return engine::WindowHost::Create(runtime, options, error);
}

}  // namespace render_test
