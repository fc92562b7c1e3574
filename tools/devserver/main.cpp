// drivora-devserver: the maker's servers on this machine (cross-promotion hosts and time service).
// Prints the settings that point the game at it, and writes them to --env-file for scripts.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "DevServer.h"
#include "platform/engine/Settings.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: drivora-devserver [--data DIR] [--primary-port N] [--secondary-port N] [--time-port N]\n"
        "                         [--env-file PATH] [--quiet]\n"
        "  --data DIR       where the certificate authority is kept (default "
        "~/.local/share/drivora-devserver)\n"
        "  --*-port N       fixed ports (default: free ones)\n"
        "  --env-file PATH  write the game's settings as DRIVORA_* variable lines once listening\n"
        "  --quiet          do not log requests\n",
        to);
}

// Takes the first base that is usable: XDG_DATA_HOME, then HOME, then a directory under the
// working directory. The `&& *` tests treat a variable set to an empty string as unset, so the
// result is never "/drivora-devserver" at the root.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/drivora-devserver";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/drivora-devserver";
    return ".drivora-devserver";
}

// Writes `port` only on success, so refused text leaves the option's default alone. "8080" sets
// 8080, while "80x", "0" and "70000" are refused.
bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // `*end` catches characters left after the digits. A number too big for long comes back from
    // strtol as its limit and fails the range test.
    if (!*text || *end || value < 1 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    devserver::DevServer::Options options;
    options.dataDir = DefaultDataDir();
    std::string envFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Null for the last argument, which is how an option without its value is noticed below.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        // The options that take no value are tested before the null check, or they would be
        // refused as the last argument. The `continue` avoids the extra step at the end of the
        // loop.
        if (arg == "--quiet") {
            options.logRequests = false;
            continue;
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (!value) {
            ok = false;
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--env-file") {
            envFile = value;
        } else if (arg == "--primary-port") {
            ok = ParsePort(value, options.primaryPort);
        } else if (arg == "--secondary-port") {
            ok = ParsePort(value, options.secondaryPort);
        } else if (arg == "--time-port") {
            ok = ParsePort(value, options.timePort);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "drivora-devserver: bad option '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
        // Steps over the value just used: for "--data DIR --quiet", i goes from 1 to 2 here and
        // the loop moves it on to 3.
        ++i;
    }

    // Signals are taken by sigwait below, never by the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to come before Start.
    // A signal that arrives early stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devserver::DevServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "drivora-devserver: %s\n", error.c_str());
        return 1;
    }
    std::string lines;
    for (const auto& [name, value] : server.GameSettings()) {
        lines += engine::Settings::EnvironmentName(name) + "=" + value + "\n";
    }
    std::printf("drivora-devserver: listening; point the game at it with:\n%s", lines.c_str());
    std::printf(
        "drivora-devserver: (or put the same names in lower case, e.g. \"net.ca_file\", in settings.json)\n");
    // Output to a pipe or file is buffered, and the process is about to block in sigwait; without
    // the flush a waiting script would not see the settings.
    std::fflush(stdout);
    if (!envFile.empty()) {
        const std::string partial = envFile + ".partial";
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the rename. The partial file lies beside the target, which keeps the rename
        // within one directory.
        std::ofstream(partial) << lines;
        std::rename(partial.c_str(), envFile.c_str());  // readers never see half a file
    }
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
