// The cross-promotion manager: the catalogue of the maker's other games, shown as adverts in slots.
// It picks the catalogue of the store the game was installed from, merges a downloaded catalogue into
// the one kept between sessions ("IASAdvertData"), learns which of the maker's games are installed,
// decides which advert each slot position shows and how a slot advances, and loads the adverts'
// images into memory through a disk cache in the data directory ("IAS_" + fileName).
//
// For the advert views and the animation frame loader: an advert's adTextureId indexes
// advertTextures once its isTextureReady is set; OnIASImageDownloaded(size) says a slot's images
// changed; an advert's cache file is CacheFileName(ad) inside CacheFiles() (empty for a name of
// another shape: nothing is read or written then).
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
#include "promo/IASFrameLoader.h"

class IAS_Manager : public engine::Component {
public:
    // Advert slot sizes; a slot's number equals its size value, and slot N sits at list position N - 1.
    enum class IASAdSize { Square = 1, Tall = 2 };
    static constexpr int SlotCount = 2;
    enum class Platform { Standard = 0, TV = 1 };

    static inline IAS_Manager* instance = nullptr;

    // Raised once a catalogue is in use (downloaded and merged, or the stored one offline).
    static inline engine::Notification<> OnIASDataReady;

    // Download limits (settings): catalogue and image time-outs and body caps, the largest image side.
    static constexpr std::string_view CatalogueTimeoutSetting = "promo.catalogue_timeout_seconds";
    static constexpr std::string_view CatalogueMaxBytesSetting = "promo.catalogue_max_bytes";
    static constexpr std::string_view ImageTimeoutSetting = "promo.image_timeout_seconds";
    static constexpr std::string_view ImageMaxBytesSetting = "promo.image_max_bytes";
    static constexpr std::string_view ImageMaxSideSetting = "promo.image_max_side";
    static void RegisterSettingDefaults();

    // ---- settings (scene data)
    Platform platform = Platform::Standard;
    bool advancedLogging = false;
    bool enableAnimatedAdSupport = true;
    bool compressLoadedTextures = true;
    int squareBackscreenAds = 3;
    int tallBackscreenAds = 0;
    std::vector<IASAdSize> blacklistedSlots;
    int internalScriptVersion = 34;
    int slotIdDecimalOffset = 97;  // the character code of "a"
    // The animation frames of the loaded images: stopped with the manager's own work, and emptied
    // when it starts over.
    engine::Handle<IASFrameLoader> frameLoader;

    // ---- state
    std::string bundleId, appVersion;
    std::string activeJsonURL;
    int activeSlotId = 0;
    bool storeSupportsIAS = false;
    std::vector<std::string> installedApps;
    AdJsonFileData advertData;
    int adTextureInsertId = -1;  // index of the last entry appended to advertTextures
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
    bool hasStartedIASDataDownloadThisSession = false;

    // Chooses the catalogue for the active store, learns the installed games, loads the stored
    // catalogue and starts the download; run 20 frames after the store detection has finished.
    void StoreInitializeFinished();
    // Rebuilds installedApps from the native bridge's package lists; once per installation the count
    // goes to analytics as "vantic_games_installed".
    void UpdateInstalledPackages();

    // The catalogue for the store the game came from: the store names of the store detection
    // ("GooglePlay", "Amazon", or "UDP" with the distribution portal's store in udpStore). Without a
    // catalogue the system stays inert for the session.
    void ChooseCatalogue(std::string_view activeStore, std::string_view udpStore);

    // Downloads the catalogue and merges it (offline: keeps the stored one), then raises
    // OnIASDataReady and refreshes every slot. A refused download is reported to analytics and keeps
    // the stored catalogue without the notification.
    engine::Sequence DownloadIASData(bool cachedDataLoaded);
    // Starts over: a forced save, OnIASForceReset, every sequence stopped, every loaded image dropped,
    // then the stored catalogue and a new download.
    void ReDownloadIASData();
    // Stops every sequence of the manager (the catalogue download, the image loads) and the frame
    // loader, whose queue is emptied.
    void ForceStopIASActions();

    struct MergeOutcome {
        enum class Kind { Merged, Refused, Stopped } kind = Kind::Merged;
        std::string report;   // Refused: the text sent to analytics
        std::string line;     // Refused, Stopped: the developer log line
        bool anyNew = false;  // Merged: an advert had no cached counterpart
    };
    // Merges a downloaded catalogue body into advertData, carrying the cache state of `cached` (the
    // catalogue loaded at start) over where the advert's image has not changed. A refused body or a
    // malformed slot id leaves advertData exactly as it was.
    MergeOutcome MergeCatalogue(std::string_view body, const std::optional<AdJsonFileData>& cached,
                                bool googlePlay);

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
    // Advances the slot and starts DownloadAdTexture for it.
    void IncSlotChar(IASAdSize adSize);
    // Loads the images of the slot's positions: from the cache file when it is current, else
    // downloaded (capped in bytes and sides) and written to the cache. isTextureFileCached is set only
    // after a successful write; an image that is not written has its stale cache file deleted.
    engine::Sequence DownloadAdTexture(IASAdSize adSize);
    void RefreshActiveAdSlots();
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

    // ---- the disk cache
    // The persistent data directory, where the cache files live.
    static engine::DataDirectoryFiles CacheFiles();
    // "IAS_" + fileName when that is a plain name of the shape the merge builds (slot number, letter,
    // "_animated" and an allowed extension), else empty: names loaded from the stored catalogue are
    // checked again before they reach a path.
    static std::string CacheFileName(const AdData& ad);
    // Deletes the frame files of one cache file: its name without the extension + "_frame_", digits
    // and ".png"; nothing else is touched.
    static void DeleteAnimationFrames(const engine::DataDirectoryFiles& files,
                                      std::string_view cacheFileName);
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

    // Advances the adverts of one slot size (screens that show adverts call it when they come back);
    // a missing slot retries the catalogue download once per session when the internet is reachable.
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
    void FinishDataReady();
    AdData* FindAdvert(IASAdSize adSize, char slotChar);
    engine::Sequence LoadAdvertImage(IASAdSize adSize, char letter);
    void AppendTexture(std::shared_ptr<engine::Texture2D> texture);
    void WriteCacheFile(AdData& ad, const engine::DataDirectoryFiles& files, const std::string& cacheName,
                        std::span<const uint8_t> bytes, engine::Texture2D& texture) const;
    void FinishLoading(AdData& ad, IASAdSize adSize, int textureId);

    void Track(std::vector<int>& logged, int adId, const char* kind, const char* what);
    void SendPing(const std::string& url, bool retry);

    std::list<engine::HttpRequest> pings_;  // finished ones are dropped each frame
    int storeListener_ = 0;
    bool catalogueFromGooglePlay_ = false;
};
