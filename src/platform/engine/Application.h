// Application facts and services: identity, platform, frame-rate and power settings, the data
// directory, reachability, opening links and quitting. The Linux build plays the Android build, so it
// reports Android. Everything a test may need to vary can be overridden.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, LinuxEditor };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    // Who the running program is: set once by the game at start-up from its content (empty until
    // then, so the engine never names a product of its own).
    struct Identity {
        std::string productName, companyName, identifier, version;
    };
    static void SetIdentity(Identity identity);
    static const std::string& productName();
    static const std::string& companyName();
    static const std::string& identifier();
    static const std::string& version();
    static RuntimePlatform platform() { return RuntimePlatform::Android; }
    static bool isEditor() { return false; }
    static bool isMobilePlatform() { return true; }

    // Television (TV box) build: the game is driven by a remote or controller only.
    static bool isTVBuild();
    static void SetTVBuild(bool tv);

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool runInBackground();
    static void SetRunInBackground(bool run);
    // The screen-sleep timeout: -1 keeps the screen on, -2 follows the system setting.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
    static int graphicsTier();
    static void SetGraphicsTier(int tier);
    static bool isFocused();
    static bool isQuitting();

    // Where saves, settings, logs and caches live: $DRIVORA_DATA_DIR, else $XDG_DATA_HOME/drivora,
    // else ~/.local/share/drivora. Created on first use.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // Answered by the network layer once it is up; tests set it directly.
    static NetworkReachability internetReachability();
    static void SetReachabilityProvider(std::function<NetworkReachability()> provider);

    // Opens a link in the platform's opener (xdg-open). Only http, https and the app-store schemes
    // are passed on; anything else is refused and logged. Works while quitting too.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableUrl(const std::string& url);
    // Tests and the window build replace the opener; it returns false when it could not open.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    // Ends the run after the current frame; OnApplicationQuit reaches every component.
    static void Quit();

    static void ResetForTests();

private:
    friend class Runtime;
    static void SetFocused(bool focused);
    static void SetQuitting(bool quitting);
};

}  // namespace engine
