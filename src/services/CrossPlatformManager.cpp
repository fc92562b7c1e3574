/*
 * Works out which store the running build belongs to, loads the portal's JSON file for portal
 * builds and reports the store to analytics. Awake claims the shared instance and reads the file
 * early; Start then asks the store service to initialise, and its answer returns through the
 * main-thread queue to OnStoreServiceAnswer, which reads the file again and raises the finishing
 * notification. Builds for other stores skip the service and take the success path directly. The
 * static getters look at the shared instance and fall back to defaults while there is none.
 */
#include "services/CrossPlatformManager.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <sstream>

#include "core/ManagerInstance.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/sdk/StoreService.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/FirebaseManager.h"

namespace {

using StoreKind = CrossPlatformManager::StoreKind;
using UDPStore = CrossPlatformManager::UDPStore;

// Indexed by the StoreKind value, so the order must match the enum: StoreKind::UDP is 3 and entry
// 3 is "UDP". A kind inserted in one place alone would shift the names after it.
constexpr std::array<std::string_view, 8> StoreKindNames = {
    "NotSpecified", "GooglePlay", "AmazonAppStore", "UDP", "MacAppStore", "AppleAppStore", "WinRT", "fake"};

// Indexed by the UDPStore value, as HUAWEI is 10 here and in the enum. The entries must stay upper
// case, because GetActiveUDPStore upper-cases the file's text before looking it up.
constexpr std::array<std::string_view, 17> UDPStoreNames = {
    "UNKNOWN",       "UDPSANDBOX",  "SAMSUNGGALAXYSTORE",
    "QOOAPP",        "ONESTORE",    "APPTUTTI",
    "HTC",           "XIAOMI",      "XIAOMISTORE",
    "XIAOMISTORECN", "HUAWEI",      "TPAY",
    "UPTODOWN",      "LEGIONREALM", "SHAREIT",
    "JIOGAMESSTORE", "JIO"};

// Display names; empty for the stores that have only a generic name.
constexpr std::array<std::string_view, 17> UDPCleanNames = {"",
                                                            "UDP Sandbox",
                                                            "Galaxy Store",
                                                            "QooApp Game Store",
                                                            "OneStore",
                                                            "APPTUTTi Store",
                                                            "Viveport Store",
                                                            "Mi GetApps Store",
                                                            "Mi GetApps Store",
                                                            "Mi GetApps Store",
                                                            "Huawei AppGallery Store",
                                                            "TPay Mobile Store",
                                                            "Uptodown Store",
                                                            "Legion Realm Store",
                                                            "",
                                                            "Jio Games Store",
                                                            "Jio Games Store"};

// "SHAREIT" -> "Shareit": lower case, then the first letter of every word upper case.
std::string TitleCase(std::string_view name) {
    std::string text = engine::Format::ToLowerInvariant(name);
    bool wordStart = true;
    for (char& c : text) {
        if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The separator itself stays in the text, so "a_b" becomes "A_B". A digit ends the word
        // start, so "3d" stays "3d".
        wordStart = c == ' ' || c == '_' || c == '-';
    }
    return text;
}

// The file's text with its "key" masked, for the developer log.
std::string MaskedContents(const nlohmann::json& json) {
    // The mask goes on a copy, which leaves the caller's JSON with its real key.
    nlohmann::json masked = json;
    // The check matters because assigning through the brackets would add a "key" entry to a file
    // that has none.
    if (masked.contains("key")) masked["key"] = "********";
    return masked.dump();
}

}  // namespace

void CrossPlatformManager::Awake() {
    if (!core::ClaimInstance(instance, this)) return;
    // Reading here, before the service has answered, lets the static getters name the portal store
    // from the start.
    if (IsPortalBuild()) ReadStoreInformationFile();
}

void CrossPlatformManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void CrossPlatformManager::Start() {
    if (instance != this) return;
    // Without a portal there is nothing to wait for, so the finishing notification is raised
    // inside Start itself. Listeners that must hear it have to be registered before then.
    if (!IsPortalBuild()) return OnStoreServiceAnswer(true, {});
    // The callback captures no object pointer: the component may be gone by the time the answer is
    // handled, so the instance is looked up again on the main thread. The error text is copied
    // because the reference may not outlive the callback.
    engine::StoreService::Get().Initialize([](bool succeeded, const std::string& error) {
        FirebaseManager::RunOnMainThread([succeeded, error] {
            if (instance) instance->OnStoreServiceAnswer(succeeded, error);
        });
    });
}

void CrossPlatformManager::OnStoreServiceAnswer(bool succeeded, const std::string& error) {
    if (!succeeded) {
        engine::Log::Error("Store Initialization Failed - {}", error);
        // A failed service does not stop the store from being named, since the name comes from the
        // file. On this path hasInitialized stays false and no store is reported.
        ReadStoreInformationFile();
        OnStoreInitializeFailed.Invoke(error);
        OnStoreInitializeFinished.Invoke();
        return;
    }
    if (IsPortalBuild()) {
        engine::Log::Info("Store Initialization Successful");
        ReadStoreInformationFile();
    }
    // Set before the notification so that its listeners already see the finished state.
    hasInitialized = true;
    ReportSessionStore();
    OnStoreInitializeFinished.Invoke();
}

void CrossPlatformManager::ReportSessionStore() {
    // Portal builds report the text as it stands in the file, others the enum name. "GooglePlay"
    // reaches the SDK as "googleplay" after formatting; an empty portal name is dropped by the
    // analytics calls.
    const std::string name =
        IsPortalBuild() ? udpStoreInfo.udpStore : std::string(StoreKindName(GetActiveStore()));
    FirebaseAnalyticsManager::LogEvent("app_store", "name", name);
    FirebaseAnalyticsManager::SetUserProperty("app_store", name);
}

void CrossPlatformManager::CheckUDPStore() {
    if (IsPortalBuild()) ReadStoreInformationFile();
}

// Each early return leaves udpStoreInfo as it was, so a failed second read keeps the values of the
// first.
void CrossPlatformManager::ReadStoreInformationFile() {
    const std::string path = StoreInformationPath();
    std::ifstream file(path);
    if (!file) {
        engine::Log::Error(
            "The store information file {} is missing! This build must be rebuilt through the distribution "
            "portal.",
            path);
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions switched off, malformed text gives a discarded value instead of throwing.
    // Such a value is not an object, so the next check catches it together with valid JSON of
    // another type.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        engine::Log::Error("The store information file {} is not a JSON object; it is ignored.", path);
        return;
    }
    // Copies a field only if it is present and a string; otherwise the earlier value remains. A
    // non-string is skipped because converting it would throw.
    auto field = [&](const char* name, std::string& into) {
        if (const auto it = json.find(name); it != json.end() && it->is_string())
            into = it->get<std::string>();
    };
    field("key", udpStoreInfo.key);
    field("udpStore", udpStoreInfo.udpStore);
    field("udpClientId", udpStoreInfo.udpClientId);
    field("cloudProjectId", udpStoreInfo.cloudProjectId);
    engine::Log::Info("udp.json loaded successfully");
    const bool debug = debugLogging || (FirebaseManager::instance && FirebaseManager::instance->debugMode);
    engine::Log::Debug(debug, "udp.json loaded with contents: {}", MaskedContents(json));
}

CrossPlatformManager::StoreKind CrossPlatformManager::GetActiveStore() {
    // The scene numbers are not StoreKind values, so a cast would be wrong: scene value 2 means
    // UDP, which is 3 in the enum, and 1 means Amazon, which is 2. Other values, including 3, and
    // a missing instance give GooglePlay.
    const int32_t target = instance ? instance->targetAndroidStore : 0;
    if (target == 2) return StoreKind::UDP;
    if (target == 1) return StoreKind::AmazonAppStore;
    return StoreKind::GooglePlay;
}

CrossPlatformManager::UDPStore CrossPlatformManager::GetActiveUDPStore() {
    if (!instance || instance->udpStoreInfo.udpStore.empty()) return UDPStore::UNKNOWN;
    // Upper-casing makes the lookup independent of the file's spelling: "Huawei" becomes "HUAWEI"
    // and matches. A name outside the table gives UNKNOWN.
    return UDPStoreFromName(engine::Format::ToUpperInvariant(instance->udpStoreInfo.udpStore))
        .value_or(UDPStore::UNKNOWN);
}

std::string CrossPlatformManager::GetCleanStoreName(bool useGenericIfUnknown) {
    switch (GetActiveStore()) {
        case StoreKind::GooglePlay:
            return "Google Play Store";
        case StoreKind::AmazonAppStore:
            return "Amazon App Store";
        default:
            break;
    }
    const UDPStore store = GetActiveUDPStore();
    // The index needs no range check, because GetActiveUDPStore returns UNKNOWN or a position in
    // UDPStoreNames, and both tables have 17 entries.
    const std::string_view clean = UDPCleanNames[static_cast<size_t>(store)];
    if (!clean.empty()) return std::string(clean);
    // SHAREIT has no display name, so it gives "app store" when a generic name is wanted and
    // "Shareit" otherwise.
    return useGenericIfUnknown ? "app store" : TitleCase(UDPStoreName(store));
}

std::string CrossPlatformManager::GetUniversalPackageName() {
    return FirebaseManager::instance ? FirebaseManager::instance->uniqueGameIdentifier : std::string();
}

std::string_view CrossPlatformManager::StoreKindName(StoreKind kind) {
    // A negative value turns into a huge unsigned one, so the single upper-bound test covers both
    // ends. Out of range gives an empty view.
    const auto index = static_cast<size_t>(kind);
    return index < StoreKindNames.size() ? StoreKindNames[index] : std::string_view();
}

std::optional<CrossPlatformManager::StoreKind> CrossPlatformManager::StoreKindFromName(
    std::string_view name) {
    // The position found is the enum value. The comparison is case-sensitive, so "googleplay"
    // finds nothing.
    for (size_t i = 0; i < StoreKindNames.size(); ++i) {
        if (StoreKindNames[i] == name) return static_cast<StoreKind>(i);
    }
    return std::nullopt;
}

std::string_view CrossPlatformManager::UDPStoreName(UDPStore store) {
    const auto index = static_cast<size_t>(store);
    return index < UDPStoreNames.size() ? UDPStoreNames[index] : std::string_view();
}

std::optional<CrossPlatformManager::UDPStore> CrossPlatformManager::UDPStoreFromName(std::string_view name) {
    for (size_t i = 0; i < UDPStoreNames.size(); ++i) {
        if (UDPStoreNames[i] == name) return static_cast<UDPStore>(i);
    }
    return std::nullopt;
}

std::string CrossPlatformManager::StoreInformationPath() {
    return engine::Application::persistentDataPath() + "/udp/udp.json";
}
