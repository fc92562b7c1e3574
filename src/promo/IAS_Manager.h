// The cross-promotion manager: the catalogue of the maker's other games, shown as adverts in slots.
// It picks the catalogue of the store the game was installed from, merges a downloaded catalogue into
// the one kept between sessions ("IASAdvertData"), learns which of the maker's games are installed,
// and decides which advert each slot position shows and how a slot advances.
//
// Still to come: the download and image sequences, the disk cache and the advert views; until they
// land, RefreshBanners only advances the slot.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Sequence.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/DataDirectoryFiles.h"
#include "promo/IASAdvertData.h"

class IAS_Manager : public engine::Component {
public:
    // Advert slot sizes; a slot's number equals its size value, and slot N sits at list position N - 1.
    enum class IASAdSize { Square = 1, Tall = 2 };
    static constexpr int SlotCount = 2;
    enum class Platform { Standard = 0, TV = 1 };

    static inline IAS_Manager* instance = nullptr;

    // ---- settings (scene data)
    Platform platform = Platform::Standard;
    bool advancedLogging = false;
    bool enableAnimatedAdSupport = true;
    int squareBackscreenAds = 3;
    int tallBackscreenAds = 0;
    std::vector<IASAdSize> blacklistedSlots;
    int internalScriptVersion = 34;
    int slotIdDecimalOffset = 97;  // the character code of "a"

    // ---- state
    std::string bundleId, appVersion;
    std::string activeJsonURL;
    int activeSlotId = 0;
    bool storeSupportsIAS = false;
    std::vector<std::string> installedApps;
    AdJsonFileData advertData;
    // Tracking: adverts reported this session, failed pings per address, pings in flight.
    std::vector<int> loggedImpressions, loggedClicks;
    std::map<std::string, int> failedPingURLs;
    int activePings = 0;
    // Loaded advert images (memory only); an advert's adTextureId indexes advertTextures.
    struct IASTextureData {
        std::shared_ptr<const engine::Texture2D> staticTexture;
    };
    std::vector<IASTextureData> advertTextures;
    // What the advert views listen to: a slot's images loaded, a slot told to change its advert, every
    // advert dropped.
    static inline engine::Notification<IASAdSize> OnIASImageDownloaded, OnForceChangeWanted;
    static inline engine::Notification<> OnIASForceReset;
    int framesUntilIASSave = -1;  // frames left until a deferred save; -1 or 0 = none pending
    bool hasQuitForceSaveBeenCalled = false;

    // Chooses the catalogue for the active store, learns the installed games and loads the stored
    // catalogue; run 20 frames after the store detection has finished. (The catalogue download is
    // not built yet.)
    void StoreInitializeFinished();
    // Rebuilds installedApps from the native bridge's package lists; once per installation the count
    // goes to analytics as "vantic_games_installed".
    void UpdateInstalledPackages();

    // The catalogue for the store the game came from: the store names of the store detection
    // ("GooglePlay", "Amazon", or "UDP" with the distribution portal's store in udpStore). Without a
    // catalogue the system stays inert for the session.
    void ChooseCatalogue(std::string_view activeStore, std::string_view udpStore);

    // Merges a downloaded catalogue body into advertData, carrying the cache state of `cached` (the
    // catalogue loaded at start) over where the advert's image has not changed. False, with the
    // reason in `error`, for a body that is refused or a malformed slot id; advertData is then left
    // exactly as it was. `anyNew` tells whether an advert had no cached counterpart.
    bool MergeCatalogue(std::string_view body, const std::optional<AdJsonFileData>& cached, bool googlePlay,
                        std::string& error, bool& anyNew);

    // The installed games from the package lists of the two maker prefixes, each identifier followed
    // by a comma; lower-cased and trimmed.
    static std::vector<std::string> ParsePackageList(std::string_view firstAnswer,
                                                     std::string_view secondAnswer);
    bool IsPackageInstalled(std::string_view packageName) const;
    static std::string ConvertToSecureProtocol(std::string_view url);
    // ".png" for ".../uploads/adverts/banner.png?v=3"; empty without that path segment.
    static std::string ImageExtension(std::string_view imgUrl);

    // The advert letter a slot position shows; 0 when none.
    char GetSlotChar(IASAdSize adSize, int offset) const;
    void IncSlotChar(IASAdSize adSize);
    // Random starting points for every slot, from the seeded random source.
    void RandomizeAdSlots(AdJsonFileData& data);
    int GetMaxAdOffset(IASAdSize adSize) const;

    AdSlotData* GetAdSlotData(IASAdSize adSize);
    const AdSlotData* GetAdSlotData(IASAdSize adSize) const;
    bool DoesSlotIntExist(IASAdSize adSize) const { return GetAdSlotData(adSize) != nullptr; }
    int GetSlotIndex(IASAdSize adSize) const;
    const AdData* GetAdDataByChar(IASAdSize adSize, char slotChar) const;
    bool DoesSlotCharExist(IASAdSize adSize, char slotChar) const {
        return GetAdDataByChar(adSize, slotChar);
    }
    int GetAdIndex(IASAdSize adSize, char slotChar) const;
    const AdData* GetAdData(IASAdSize adSize, int offset) const;

    // Deletes every "IAS_" file of the data directory that no advert of the catalogue claims: its
    // image ("IAS_" + fileName) or, for an animated advert, its frame files.
    void CleanupOldIASTextures(const engine::DataDirectoryFiles& files) const;

    // The catalogue kept between sessions under "IASAdvertData": loading gives false (and an empty
    // catalogue) when nothing usable is stored; SaveIASData(false) defers the write by 200 frames so
    // that several changes make one write.
    bool LoadIASData();
    void SaveIASData(bool forceSave);
    std::string EncodeIASData() const;
    // None for text that is not Base64 or not a catalogue of this layout. Loaded adverts have no image
    // in memory.
    static std::optional<AdJsonFileData> DecodeIASData(std::string_view text);

    // One impression (click) per advert id and session, pinged to the primary host's "/track/"
    // ("/click/") + activeSlotId + "/" + adId. A ping is delivered only with status 200; failed ones
    // are counted per address and sent again, as many times, by RetryFailedPings.
    void OnImpression(int adId);
    void OnClick(int adId);
    void PingURL(const std::string& url);
    void RetryFailedPings();

    // Advances the adverts of one slot size (screens that show adverts call it when they come back).
    static void RefreshBanners(IASAdSize adSize, bool forceChangeActive);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Verbose(const std::string& line) const;
    engine::Sequence StartAfterStoreDetection();
    void Track(std::vector<int>& logged, int adId, const char* kind, const char* what);
    void SendPing(const std::string& url, bool retry);

    std::list<engine::HttpRequest> pings_;  // finished ones are dropped each frame
    int storeListener_ = 0;
};
