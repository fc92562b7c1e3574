/*
 * Keeps the program-wide settings in one State and answers the static Application calls from it.
 * Apart from SetPersistentDataPath, which also creates the directory, the setters only store a
 * value and leave acting on it to whoever reads it back. The data directory is worked out on the
 * first request and then remembered. Reachability and link opening go through replaceable
 * functions, and a link must pass the scheme check before an opener sees it.
 */
#include "platform/engine/Application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/XdgOpen.h"

namespace engine {
namespace {

struct State {
    Application::Identity identity;
    bool tvBuild = false;
    int targetFrameRate = 60;
    bool runInBackground = false;
    int sleepTimeout = -1;
    int graphicsTier = 3;
    bool focused = true;
    bool quitting = false;
    std::string dataPath;
    std::function<NetworkReachability()> reachability;
    std::function<bool(const std::string&)> opener;
};

// A function-local static is built on the first call, so other static initialisers can use
// Application at any point of start-up. The fields themselves carry no lock.
State& GetState() {
    static State state;
    return state;
}

// A variable that is set but empty counts as unset. DRIVORA_DATA_DIR is used exactly as given,
// while the others get a subdirectory: XDG_DATA_HOME=/data yields /data/drivora.
std::string DefaultDataPath() {
    if (const char* own = std::getenv("DRIVORA_DATA_DIR"); own && *own) return own;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/drivora";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/drivora";
    return std::filesystem::temp_directory_path().string() + "/drivora";
}

}  // namespace

void Application::SetIdentity(Identity identity) {
    GetState().identity = std::move(identity);
}
const std::string& Application::productName() {
    return GetState().identity.productName;
}
const std::string& Application::companyName() {
    return GetState().identity.companyName;
}
const std::string& Application::identifier() {
    return GetState().identity.identifier;
}
const std::string& Application::version() {
    return GetState().identity.version;
}

bool Application::isTVBuild() {
    return GetState().tvBuild;
}
void Application::SetTVBuild(bool tv) {
    GetState().tvBuild = tv;
}
int Application::targetFrameRate() {
    return GetState().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    GetState().targetFrameRate = fps;
}
bool Application::runInBackground() {
    return GetState().runInBackground;
}
void Application::SetRunInBackground(bool run) {
    GetState().runInBackground = run;
}
int Application::sleepTimeout() {
    return GetState().sleepTimeout;
}
void Application::SetSleepTimeout(int timeout) {
    GetState().sleepTimeout = timeout;
}
int Application::graphicsTier() {
    return GetState().graphicsTier;
}
void Application::SetGraphicsTier(int tier) {
    GetState().graphicsTier = tier;
}
bool Application::isFocused() {
    return GetState().focused;
}
void Application::SetFocused(bool focused) {
    GetState().focused = focused;
}
bool Application::isQuitting() {
    return GetState().quitting;
}
void Application::SetQuitting(bool quitting) {
    GetState().quitting = quitting;
}

const std::string& Application::persistentDataPath() {
    State& state = GetState();
    // An empty path means "not chosen yet". The path is stored even when creating it fails, so the
    // error is logged once and later calls return the same path without trying again.
    if (state.dataPath.empty()) {
        state.dataPath = DefaultDataPath();
        std::error_code error;
        std::filesystem::create_directories(state.dataPath, error);
        if (error) Log::Error("Cannot create the data directory '{}': {}", state.dataPath, error.message());
    }
    return state.dataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    // An empty path drops the current choice, and the next persistentDataPath() works out the
    // default again.
    GetState().dataPath = std::move(path);
    if (!GetState().dataPath.empty()) {
        std::error_code error;
        std::filesystem::create_directories(GetState().dataPath, error);
    }
}

NetworkReachability Application::internetReachability() {
    const auto& provider = GetState().reachability;
    // Without a provider the answer is NotReachable, so callers see no network until one is
    // installed.
    return provider ? provider() : NetworkReachability::NotReachable;
}

void Application::SetReachabilityProvider(std::function<NetworkReachability()> provider) {
    GetState().reachability = std::move(provider);
}

bool Application::IsOpenableUrl(const std::string& url) {
    static constexpr std::string_view schemes[] = {"http://", "https://", "market://", "amzn://",
                                                   "samsungapps://"};
    for (std::string_view scheme : schemes) {
        if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0) return true;
    }
    return false;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open a link that is not http, https or a store link.");
        return false;
    }
    const auto& opener = GetState().opener;
    // An installed opener replaces xdg-open completely, but it still receives only links that
    // passed the check above.
    return opener ? opener(url) : XdgOpen(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    GetState().opener = std::move(opener);
}

void Application::Quit() {
    // Without a Runtime there is no loop to stop, yet the flag below is still set, so isQuitting()
    // is true as soon as this returns.
    if (Runtime::Exists()) Runtime::Current().RequestQuit();
    SetQuitting(true);
}

void Application::ResetForTests() {
    // These values repeat the initialisers in State, so a changed default must be changed in both
    // places. The identity and the data path keep their current values.
    State& state = GetState();
    state.tvBuild = false;
    state.targetFrameRate = 60;
    state.runInBackground = false;
    state.sleepTimeout = -1;
    state.graphicsTier = 3;
    state.focused = true;
    state.quitting = false;
    state.reachability = nullptr;
    state.opener = nullptr;
}

}  // namespace engine
