// Which store this build belongs to (Google Play, the Amazon Appstore, or one of the distribution
// portal's stores), the stores' display names, the portal's store service and its store-information
// file, and the notification that store initialisation has ended (the cross-promotion catalogue waits
// for it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"

class CrossPlatformManager : public engine::Component {
public:
    enum class StoreKind : int32_t {
        NotSpecified = 0,
        GooglePlay = 1,
        AmazonAppStore = 2,
        UDP = 3,
        MacAppStore = 4,
        AppleAppStore = 5,
        WinRT = 6,
        fake = 7,
    };
    enum class UDPStore : int32_t {
        UNKNOWN = 0,
        UDPSANDBOX,
        SAMSUNGGALAXYSTORE,
        QOOAPP,
        ONESTORE,
        APPTUTTI,
        HTC,
        XIAOMI,
        XIAOMISTORE,
        XIAOMISTORECN,
        HUAWEI,
        TPAY,
        UPTODOWN,
        LEGIONREALM,
        SHAREIT,
        JIOGAMESSTORE,
        JIO,
    };
    // The portal's store-information file.
    struct AppAttributes {
        std::string key, udpStore, udpClientId, cloudProjectId;
    };

    static inline CrossPlatformManager* instance = nullptr;

    // ---- scene data: 0 Google Play, 1 Amazon Appstore, 2 distribution portal, 3 not specified
    int32_t targetAndroidStore = 0;
    bool debugLogging = false;

    // ---- state
    AppAttributes udpStoreInfo;
    bool hasInitialized = false;

    // Raised once when initialisation ends, successfully or not; the failure first raises its own.
    static inline engine::Notification<> OnStoreInitializeFinished;
    static inline engine::Notification<const std::string&> OnStoreInitializeFailed;

    static StoreKind GetActiveStore();
    static UDPStore GetActiveUDPStore();
    static std::string GetCleanStoreName(bool useGenericIfUnknown);
    static std::string GetUniversalPackageName();
    // Reads the store-information file again (portal builds only).
    void CheckUDPStore();

    // ---- names
    static std::string_view StoreKindName(StoreKind kind);
    static std::optional<StoreKind> StoreKindFromName(std::string_view name);
    static std::string_view UDPStoreName(UDPStore store);
    // Exact value name ("HUAWEI"); nothing when none matches.
    static std::optional<UDPStore> UDPStoreFromName(std::string_view name);
    // The store-information file: the data directory's "udp" folder, file "udp.json".
    static std::string StoreInformationPath();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool IsPortalBuild() const { return targetAndroidStore == 2; }
    void ReadStoreInformationFile();
    void OnStoreServiceAnswer(bool succeeded, const std::string& error);
    void ReportSessionStore();
};
