/*
 * Chooses a catalogue for the active store, merges the downloaded JSON with the one stored in the
 * preferences, rotates the adverts of each slot and loads their images from cache or network.
 * Control runs from store detection through ChooseCatalogue, LoadIASData and DownloadIASData to
 * FinishDataReady, which refreshes the slots; IncSlotChar then advances a slot and starts
 * DownloadAdTexture. advertData is shared by the lookups, the rotation, the image loads and the
 * delayed save, and a merge replaces it as a whole, so pointers into it must not be kept across a
 * wait. Impressions and clicks go out separately as pings.
 */
#include "promo/IAS_Manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "core/ManagerInstance.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Json.h"
#include "platform/codec/PngFrameEncoder.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/net/HttpWait.h"
#include "platform/net/NetworkSettings.h"
#include "platform/storage/PreferenceStore.h"
#include "promo/IASAdvertDataCodec.h"
#include "services/CrossPlatformManager.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/VanticCore.h"

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

struct CatalogueRow {
    std::string_view store;
    int number;
};

// Distribution-portal stores with a catalogue of their own; all on the primary host.
constexpr CatalogueRow PortalCatalogues[] = {
    {"SAMSUNGGALAXYSTORE", 11},
    {"QOOAPP", 15},
    {"ONESTORE", 12},
    {"APPTUTTI", 19},
    {"XIAOMI", 13},
    {"XIAOMISTORE", 13},
    {"XIAOMISTORECN", 13},
    {"HUAWEI", 14},
    {"UPTODOWN", 17},
    {"LEGIONREALM", 18},
    {"SHAREIT", 20},
    {"JIOGAMESSTORE", 16},
    {"JIO", 16},
};

// Only these extensions name cache files; anything else gives a file without one.
constexpr std::string_view AllowedExtensions[] = {".png", ".jpg", ".jpeg"};

// The value of a string key, or nothing when the key is missing or holds something else.
std::optional<std::string> StringAt(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

template <typename T>
T NumberAt(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number_integer() ? it->get<T>() : T{};
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller must have checked that four bytes follow from `at`; the bytes 0, 0, 8, 0 give 8 << 8
// = 2048.
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           uint32_t{bytes[at + 3]};
}

// Decodes an advert image, refusing sides above maxSide before anything is allocated for its pixels.
std::shared_ptr<engine::Texture2D> DecodeAdvertImage(std::span<const uint8_t> bytes, int maxSide,
                                                     std::string& error) {
    constexpr uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // A PNG starts with the 8-byte signature, a 4-byte chunk length and the type IHDR, followed by
    // the width at byte 16 and the height at byte 20, so 24 bytes are enough to learn the size
    // without decoding.
    const bool png = bytes.size() >= 24 && std::equal(signature, signature + 8, bytes.begin()) &&
                     std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) == "IHDR";
    if (png) {
        const uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
        if (width > static_cast<uint32_t>(maxSide) || height > static_cast<uint32_t>(maxSide)) {
            error = "the image is " + std::to_string(width) + "x" + std::to_string(height) + ", more than " +
                    std::to_string(maxSide) + " px a side";
            return nullptr;
        }
    }
    auto texture = std::make_shared<engine::Texture2D>(1, 1, engine::Texture2D::Format::RGBA32, false);
    if (!texture->LoadImage(bytes, &error)) return nullptr;
    return texture;
}

}  // namespace

// 1 << 20 is 1048576 bytes for the catalogue and 4 << 20 is 4194304 bytes for an image. The places
// that read these settings repeat the values as fallbacks, so change both together.
void IAS_Manager::RegisterSettingDefaults() {
    engine::Settings::SetDefault(CatalogueTimeoutSetting, "15");
    engine::Settings::SetDefault(CatalogueMaxBytesSetting, std::to_string(1 << 20));
    engine::Settings::SetDefault(ImageTimeoutSetting, "30");
    engine::Settings::SetDefault(ImageMaxBytesSetting, std::to_string(4 << 20));
    engine::Settings::SetDefault(ImageMaxSideSetting, "2048");
}

void IAS_Manager::Awake() {
    // A second manager in the scene stops here, without a listener, so the catalogue is not loaded
    // twice.
    if (!core::ClaimInstance(instance, this)) return;
    RegisterSettingDefaults();
    bundleId = engine::Application::identifier();
    appVersion = engine::Application::version();
    storeListener_ = CrossPlatformManager::OnStoreInitializeFinished.Add(
        [this] { StartSequence(StartAfterStoreDetection()); });
}

void IAS_Manager::OnDestroy() {
    // Only the claimed instance has added the listener. The comparison has to come before
    // ReleaseInstance, after which instance may no longer point here.
    if (instance == this) CrossPlatformManager::OnStoreInitializeFinished.Remove(storeListener_);
    core::ReleaseInstance(instance, this);
}

engine::Sequence IAS_Manager::StartAfterStoreDetection() {
    for (int frame = 0; frame < 20; ++frame) co_await engine::NextFrame();
    StoreInitializeFinished();
}

// A store other than the three named gives an empty name, for which ChooseCatalogue finds no
// number and switches the adverts off. The rest keeps this order because the merge marks installed
// adverts from installedApps and compares with the catalogue that LoadIASData has put in
// advertData.
void IAS_Manager::StoreInitializeFinished() {
    const auto store = CrossPlatformManager::GetActiveStore();
    const bool portal = store == CrossPlatformManager::StoreKind::UDP;
    ChooseCatalogue(
        store == CrossPlatformManager::StoreKind::GooglePlay       ? "GooglePlay"
        : store == CrossPlatformManager::StoreKind::AmazonAppStore ? "Amazon"
        : portal                                                   ? "UDP"
                                                                   : "",
        portal ? CrossPlatformManager::UDPStoreName(CrossPlatformManager::GetActiveUDPStore()) : "");
    if (!storeSupportsIAS) return;
    UpdateInstalledPackages();
    const bool loaded = LoadIASData();
    StartSequence(DownloadIASData(loaded));
}

engine::Sequence IAS_Manager::DownloadIASData(bool cachedDataLoaded) {
    // Offline the stored catalogue is used as it is. hasStartedIASDataDownloadThisSession is not
    // set on this path, which lets RefreshBanners try the download later if a slot is missing.
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        engine::Log::Info("IAS Done (Cached mode)");
        FinishDataReady();
        co_return;
    }
    hasStartedIASDataDownloadThisSession = true;
    std::optional<AdJsonFileData> cached;
    if (cachedDataLoaded) {
        cached = advertData;
        for (AdSlotData& slot : cached->slotInts)
            for (AdData& ad : slot.advert) {
                ad.imgUrl = ConvertToSecureProtocol(ad.imgUrl);
                ad.adUrl = ConvertToSecureProtocol(ad.adUrl);
            }
    }
    Verbose("IAS downloading data..");
    engine::HttpRequestOptions options;
    options.timeoutSeconds = engine::Settings::GetFloat(CatalogueTimeoutSetting, 15);
    options.maxBodyBytes = static_cast<size_t>(engine::Settings::GetInt(CatalogueMaxBytesSetting, 1 << 20));
    engine::HttpRequest request =
        engine::HttpRequest::GetText(ConvertToSecureProtocol(activeJsonURL), options);
    const engine::HttpResponse& answer = co_await engine::HttpAnswer(request);
    MergeOutcome outcome;
    if (!answer.succeeded()) {
        outcome.kind = MergeOutcome::Kind::Refused;
        outcome.report = "IAS JSON download error - " + answer.errorText;
        outcome.line = "JSON download error! " + answer.errorText;
    } else {
        outcome = MergeCatalogue(answer.text(), cached, catalogueFromGooglePlay_);
    }
    // A refused answer, from a network error or an unusable body, goes to analytics, while a
    // stopped merge is only logged. Both leave before FinishDataReady, with advertData as
    // LoadIASData left it.
    if (outcome.kind == MergeOutcome::Kind::Refused) {
        FirebaseAnalyticsManager::LogError(outcome.report);
        if (advancedLogging) engine::Log::Error("{}", outcome.line);
        co_return;
    }
    if (outcome.kind == MergeOutcome::Kind::Stopped) {
        Verbose(outcome.line);
        co_return;
    }
    // One advert without a stored counterpart sets anyNew, and then every slot gets a random
    // start, not just the changed one. Otherwise the merge has already carried over the stored
    // positions.
    if (outcome.anyNew) {
        Verbose("First time launch, randomising IAS offset");
        RandomizeAdSlots(advertData);
    } else {
        Verbose("Repeated launch, continuing from last IAS offset");
    }
    // Must come after the merge, because files are kept or deleted according to the adverts now in
    // advertData.
    CleanupOldIASTextures(CacheFiles());
    co_await engine::NextFrame();
    Verbose("IAS Done");
    FinishDataReady();
}

void IAS_Manager::FinishDataReady() {
    // Counted in Update calls. DownloadAdTexture sets it to 200 again when its loads are done, so
    // a run of loads tends to end in one write.
    framesUntilIASSave = 200;
    OnIASDataReady.Invoke();
    RefreshActiveAdSlots();
}

void IAS_Manager::RefreshActiveAdSlots() {
    for (int number = 1; DoesSlotIntExist(static_cast<IASAdSize>(number)); ++number)
        RefreshBanners(static_cast<IASAdSize>(number), false);
}

// The order matters. Saving first lets LoadIASData read back this session's rotation and cache
// flags, the reset makes the views drop their textures before the list is emptied, and stopping
// the sequences keeps a half-finished image load from appending to the new list. adTextureInsertId
// returns to -1 because it is the index of the last texture in advertTextures.
void IAS_Manager::ReDownloadIASData() {
    SaveIASData(true);
    OnIASForceReset.Invoke();
    ForceStopIASActions();
    if (frameLoader) frameLoader->ReleaseAll();
    advertTextures.clear();  // the views let go of theirs on the reset above
    adTextureInsertId = -1;
    const bool loaded = LoadIASData();
    StartSequence(DownloadIASData(loaded));
}

void IAS_Manager::ForceStopIASActions() {
    StopAllSequences();
    if (frameLoader) frameLoader->ForceStop();
}

void IAS_Manager::UpdateInstalledPackages() {
    installedApps = ParsePackageList(VanticCore::GetPackageList("com.vantic."),
                                     VanticCore::GetPackageList("com.korvashgames."));
    if (installedApps.empty()) Verbose("No other installed packages found matching filter!");
    engine::PreferenceStore& preferences = engine::PreferenceStore::Get();
    // The stored key makes this a single report for as long as the preferences survive, not one
    // per session.
    if (preferences.HasKey("IASTotalGamesLogged")) return;
    FirebaseAnalyticsManager::SetUserProperty("vantic_games_installed", std::to_string(installedApps.size()));
    preferences.SetInt("IASTotalGamesLogged", 1);
}

void IAS_Manager::Update() {
    // Finished requests are removed here rather than in their own completion callback, which would
    // destroy a request while it is still calling.
    pings_.remove_if([](const engine::HttpRequest& ping) { return ping.isDone(); });
    if (!storeSupportsIAS || framesUntilIASSave <= 0) return;
    // SaveIASData sets the counter to -1, so after the write the check above returns until
    // something sets 200 again.
    if (--framesUntilIASSave == 0) SaveIASData(true);
}

void IAS_Manager::OnApplicationPause(bool paused) {
    // A paused app may be killed without hearing of it, so the pause writes what the quit would have;
    // the flag then keeps the quit from writing again. Resuming clears it.
    if (paused && storeSupportsIAS && !hasQuitForceSaveBeenCalled) SaveIASData(true);
    hasQuitForceSaveBeenCalled = paused;
}

void IAS_Manager::OnApplicationQuit() {
    if (!storeSupportsIAS || hasQuitForceSaveBeenCalled) return;
    SaveIASData(true);
    hasQuitForceSaveBeenCalled = true;
}

engine::DataDirectoryFiles IAS_Manager::CacheFiles() {
    return engine::DataDirectoryFiles(engine::Application::persistentDataPath());
}

std::string IAS_Manager::CacheFileName(const AdData& ad) {
    // The shape the merge builds: slot number, one letter, "_animated" for animations, an allowed
    // extension or none. Anything else (a stored catalogue edited by hand) never names a file.
    std::string_view rest = ad.fileName;
    // Traced for 12b_animated.png: the two digits and the letter b are dropped, then _animated,
    // and .png remains, which is allowed, so the result is IAS_12b_animated.png. For 1a/../x.png
    // the rest is /../x.png and the result is empty. Callers have to test for an empty result,
    // which means no cache file.
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits == rest.size() || !std::isalpha(static_cast<unsigned char>(rest[digits])))
        return {};
    rest.remove_prefix(digits + 1);
    if (rest.starts_with("_animated")) rest.remove_prefix(9);
    const bool allowed = rest.empty() || std::find(std::begin(AllowedExtensions), std::end(AllowedExtensions),
                                                   rest) != std::end(AllowedExtensions);
    return allowed ? "IAS_" + ad.fileName : std::string();
}

void IAS_Manager::DeleteAnimationFrames(const engine::DataDirectoryFiles& files,
                                        std::string_view cacheFileName) {
    // Cutting 1.png off the name of frame 1 leaves, for IAS_1a_animated.png, the prefix
    // IAS_1a_animated_frame_. Taking it from FrameFileName keeps the deletion in step with the
    // encoder's naming.
    const std::string first = engine::PngFrameEncoder::FrameFileName(cacheFileName, 1);
    const std::string prefix = first.substr(0, first.size() - std::string_view("1.png").size());
    for (const std::string& name : files.List(prefix)) {
        const std::string_view number = std::string_view(name).substr(prefix.size());
        // Only a number before .png marks a frame, so 12.png goes and another file that shares the
        // prefix stays. Testing the ending first also guarantees the four characters that are
        // subtracted.
        if (!number.ends_with(".png") || !IsDigits(number.substr(0, number.size() - 4))) continue;
        if (instance) instance->Verbose("Deleting old IAS frame to be rebuilt: " + files.PathOf(name));
        files.Delete(name);
    }
}

// A file stays if an advert of the current catalogue claims it: an image by its exact name, a
// frame by containing the image's name without extension. IAS_1a_animated.png thus keeps
// IAS_1a_animated_frame_3.png, but only while that advert is animated. An empty catalogue claims
// nothing and each listed file is deleted, so call this only after a merge.
void IAS_Manager::CleanupOldIASTextures(const engine::DataDirectoryFiles& files) const {
    for (const std::string& name : files.List("IAS_")) {
        const bool frame = name.find("_frame") != std::string::npos;
        bool claimed = false;
        for (const AdSlotData& slot : advertData.slotInts)
            for (const AdData& ad : slot.advert) {
                // Names from the stored catalogue are checked again: only names of the merge's shape count.
                const std::string image = CacheFileName(ad);
                // An empty name must be skipped, because searching for an empty string succeeds at
                // 0 and would claim every frame file.
                if (image.empty()) continue;
                if (!frame)
                    claimed = claimed || name == image;
                else if (ad.hasAnimatedImage)
                    claimed = claimed || name.find(image.substr(0, image.rfind('.'))) != std::string::npos;
            }
        if (claimed) continue;
        Verbose("Deleting unused IAS file: " + files.PathOf(name));
        files.Delete(name);
    }
}

// Absent and undecodable data both give an empty catalogue and false. DownloadIASData then merges
// without a cached copy, so each advert counts as new.
bool IAS_Manager::LoadIASData() {
    const std::string text = engine::PreferenceStore::Get().GetString("IASAdvertData");
    std::optional<AdJsonFileData> loaded = text.empty() ? std::nullopt : DecodeIASData(text);
    advertData = loaded ? std::move(*loaded) : AdJsonFileData{};
    return loaded.has_value();
}

// Without forceSave nothing is written; the call only restarts the countdown in Update that ends
// in a forced save. A forced save cancels a pending countdown with -1, since the data is written
// now.
void IAS_Manager::SaveIASData(bool forceSave) {
    if (!forceSave) {
        framesUntilIASSave = 200;
        return;
    }
    framesUntilIASSave = -1;
    // An empty catalogue is never written over a stored one, which a session without usable data
    // would otherwise wipe.
    if (advertData.slotInts.empty()) return;
    engine::PreferenceStore::Get().SetString("IASAdvertData", EncodeIASData());
}

std::string IAS_Manager::EncodeIASData() const {
    return engine::Base64::Encode(IASAdvertDataCodec::Write(advertData));
}

std::optional<AdJsonFileData> IAS_Manager::DecodeIASData(std::string_view text) {
    auto bytes = engine::Base64::Decode(text);
    if (!bytes) {
        engine::Log::Error("IAS data corrupt - it will be rebuilt | {}", bytes.error());
        return std::nullopt;
    }
    auto data = IASAdvertDataCodec::Read(*bytes);
    if (!data) {
        engine::Log::Info("IAS data format has changed - it will be rebuilt");
        return std::nullopt;
    }
    // Texture ids and the ready and downloading flags describe one session's memory. A stored id
    // would point at a texture that no longer exists, so they start over, while
    // isTextureFileCached is kept because the file outlives the session.
    for (AdSlotData& slot : data->slotInts)
        for (AdData& ad : slot.advert) {
            ad.adTextureId = -1;
            ad.isTextureReady = false;
            ad.isDownloading = false;
        }
    return std::move(*data);
}

void IAS_Manager::OnImpression(int adId) {
    Track(loggedImpressions, adId, "/track/", "impression");
}

void IAS_Manager::OnClick(int adId) {
    Track(loggedClicks, adId, "/click/", "click");
}

// Counts an advert once per kind while this manager lives. The id is entered before the ping is
// sent, so a failed ping is not repeated by the next impression but left to RetryFailedPings. For
// advert 57 of catalogue 1 an impression goes to /track/1/57 on the primary host.
void IAS_Manager::Track(std::vector<int>& logged, int adId, const char* kind, const char* what) {
    if (!storeSupportsIAS || adId < 0 || std::find(logged.begin(), logged.end(), adId) != logged.end())
        return;
    logged.push_back(adId);
    const std::string url = "https://" + engine::NetworkSettings::PrimaryPromotionHost() + kind +
                            std::to_string(activeSlotId) + "/" + std::to_string(adId);
    Verbose(std::string("Logging IAS ") + what + " to: " + url);
    PingURL(url);
}

void IAS_Manager::PingURL(const std::string& url) {
    SendPing(url, false);
}

// A URL is sent as often as it has failed: a count of 3 gives three requests.
void IAS_Manager::RetryFailedPings() {
    const std::map<std::string, int> failed = failedPingURLs;  // answers may change the map
    for (const auto& [url, count] : failed)
        for (int k = 0; k < count; ++k) SendPing(url, true);
}

// activePings goes up before the request is made and comes down in the callback whatever the
// outcome, because the link opener waits on it. A first failure adds one to the URL's count in
// failedPingURLs. A delivered retry takes one off and erases the entry at 0, while a failed retry
// leaves the count alone, since that ping is already counted.
void IAS_Manager::SendPing(const std::string& url, bool retry) {
    ++activePings;
    pings_.push_back(engine::HttpRequest::GetText(url));
    pings_.back().OnComplete([this, url, retry](const engine::HttpResponse& answer) {
        --activePings;
        // Only status 200 counts as delivered; a 204, for instance, would be kept for a retry.
        const bool delivered = answer.succeeded() && answer.responseCode == 200;
        if (!retry) {
            Verbose((delivered ? "Successfully pinged: " : "Ping failed, it will retry soon: ") + url);
            if (!delivered) ++failedPingURLs[url];
        } else if (delivered) {
            Verbose("Successful response retrying URL ping - " + url);
            const auto entry = failedPingURLs.find(url);
            if (entry != failedPingURLs.end() && --entry->second <= 0) failedPingURLs.erase(entry);
        } else if (advancedLogging) {
            engine::Log::Error("Invalid response retrying URL ping - {} response code: {}", url,
                               answer.responseCode);
        }
    });
}

void IAS_Manager::Verbose(const std::string& line) const {
    if (advancedLogging) engine::Log::Info("{}", line);
}

// A number of 0 means that no catalogue was found. On Google Play a bundle id containing the
// prefix takes catalogue 1, or 6 on TV, from the primary host, and another app takes 4, or 8 on
// TV, from the secondary one. Amazon takes 2. Portal stores are looked up by exact name, so QOOAPP
// gives 15 and an unlisted name leaves 0.
void IAS_Manager::ChooseCatalogue(std::string_view activeStore, std::string_view udpStore) {
    int number = 0;
    bool secondary = false;
    catalogueFromGooglePlay_ = activeStore == "GooglePlay";
    if (activeStore == "GooglePlay") {
        const bool own = bundleId.find("com.vantic.") != std::string::npos;
        number = own ? (platform == Platform::TV ? 6 : 1) : (platform == Platform::TV ? 8 : 4);
        secondary = !own;
    } else if (activeStore == "Amazon") {
        number = 2;
    } else if (activeStore == "UDP") {
        for (const CatalogueRow& row : PortalCatalogues)
            if (row.store == udpStore) number = row.number;
    }
    if (number == 0) {
        // This flag also silences the periodic saves, the pings and RefreshBanners.
        storeSupportsIAS = false;
        activeJsonURL.clear();
        engine::Log::Info("IAS not supported on this app store!");
        return;
    }
    activeSlotId = number;
    const std::string host = secondary ? engine::NetworkSettings::SecondaryPromotionHost()
                                       : engine::NetworkSettings::PrimaryPromotionHost();
    activeJsonURL = "https://" + host + "/ad/" + std::to_string(number) + ".json";
    storeSupportsIAS = true;
    engine::Log::Info("IAS Init [{}] {} ({}) ({})", internalScriptVersion, bundleId, appVersion,
                      activeJsonURL.substr(activeJsonURL.rfind('/') + 1));
}

// A first answer shorter than 3 characters counts as no packages. Each answer is expected to end
// in a comma: the first one's separates it from the second, and the last character of the whole is
// cut off unseen. "com.a.x,com.a.y," and "com.b.z," give three names.
std::vector<std::string> IAS_Manager::ParsePackageList(std::string_view firstAnswer,
                                                       std::string_view secondAnswer) {
    std::string joined = std::string(firstAnswer.size() < 3 ? std::string_view() : firstAnswer);
    joined += secondAnswer;
    std::string_view text = Trim(joined);
    if (!text.empty()) text.remove_suffix(1);  // the final comma
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view part = Trim(text.substr(0, comma));
        // Empty parts must stay out of the list: IsPackageInstalled searches for each entry inside
        // a name, and an empty entry is found in all of them. The lower case matches the
        // lower-cased name there.
        if (!part.empty()) names.push_back(Lower(part));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return names;
}

// Looks for an installed name inside packageName and not the reverse, because outside Google Play
// packageName holds the advert's whole link.
bool IAS_Manager::IsPackageInstalled(std::string_view packageName) const {
    const std::string name = Lower(packageName);
    return std::any_of(installedApps.begin(), installedApps.end(),
                       [&](const std::string& app) { return name.find(app) != std::string::npos; });
}

std::string IAS_Manager::ConvertToSecureProtocol(std::string_view url) {
    std::string out(url);
    for (size_t at = out.find("http://"); at != std::string::npos; at = out.find("http://", at + 8))
        out.replace(at, 7, "https://");
    return out;
}

// The extension runs from the first dot after the folder over the letters that follow, so
// /uploads/adverts/ad.PNG?v=3 gives .png. An address without the folder, or with another ending
// such as .webp, gives an empty extension.
std::string IAS_Manager::ImageExtension(std::string_view imgUrl) {
    constexpr std::string_view segment = "/uploads/adverts/";
    const size_t folder = imgUrl.find(segment);
    if (folder == std::string_view::npos) return {};
    const size_t dot = imgUrl.find('.', folder + segment.size());
    if (dot == std::string_view::npos) return {};
    size_t end = dot + 1;
    while (end < imgUrl.size() && std::isalpha(static_cast<unsigned char>(imgUrl[end]))) ++end;
    const std::string extension = Lower(imgUrl.substr(dot, end - dot));
    for (std::string_view allowed : AllowedExtensions)
        if (extension == allowed) return extension;
    return {};
}

IAS_Manager::MergeOutcome IAS_Manager::MergeCatalogue(std::string_view body,
                                                      const std::optional<AdJsonFileData>& cached,
                                                      bool googlePlay) {
    MergeOutcome outcome;
    const auto refuse = [&](std::string report, std::string line) {
        outcome.kind = MergeOutcome::Kind::Refused;
        outcome.report = std::move(report);
        outcome.line = std::move(line);
        return outcome;
    };
    const auto stop = [&](std::string line) {
        outcome.kind = MergeOutcome::Kind::Stopped;
        outcome.line = std::move(line);
        return outcome;
    };
    // Looked for before parsing, so a server failure written into the body is reported as such and
    // not as invalid JSON.
    if (body.find("There was an error") != std::string_view::npos)
        return refuse("IAS JSON download error! Serverside system error!",
                      "JSON download error! Serverside system error!");
    if (body.empty())
        return refuse("IAS JSON download error! Empty JSON!", "JSON download error! Empty JSON!");
    auto document = engine::Json::Parse(body);
    if (!document)
        return refuse("IAS JSON data invalid - " + document.error(), "JSON data invalid!" + document.error());
    if (document->is_null() || !document->is_object())
        return refuse("IAS temp advert data null!", "Temp advert data was null!");
    const auto slots = document->find("slots");
    if (slots == document->end() || !slots->is_array() || slots->empty())
        return refuse("IAS temp advert data no slots!", "Temp advert data has no slots!");

    // Merged into a copy: a malformed entry stops the merge with the stored catalogue untouched.
    AdJsonFileData merged;
    // The slots exist from the start, with or without adverts, so slot n sits at index n - 1,
    // which DownloadAdTexture relies on too. The vector does not grow afterwards, so the slot
    // reference below stays valid.
    for (int n = 1; n <= SlotCount; ++n) merged.slotInts.push_back(AdSlotData{n, {}, 0, 0});
    for (const nlohmann::json& entry : *slots) {
        const std::optional<std::string> slotid =
            entry.is_object() ? StringAt(entry, "slotid") : std::nullopt;
        const std::optional<std::string> adurl = entry.is_object() ? StringAt(entry, "adurl") : std::nullopt;
        // An entry without these two strings is skipped, whereas a slot id that is present but
        // unreadable ends the merge.
        if (!slotid || !adurl) {
            Verbose("Missing slot parameter! slotid or adurl");
            continue;
        }
        // Digits and letters are gathered separately, so 2c gives 2 and c, and other characters
        // are ignored. No digits, a number that overflows or lies outside 1 to SlotCount, and zero
        // or several letters stop the merge.
        std::string digits, letters;
        for (char c : *slotid) {
            if (c >= '0' && c <= '9') digits += c;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += c;
        }
        int32_t number = 0;
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || parsed.ec != std::errc() || number < 1 || number > SlotCount)
            return stop("Failed to parse slot int from '" + *slotid + "'");
        if (letters.size() != 1) return stop("Failed to parse slot char from '" + *slotid + "'");
        const char letter = letters[0];
        const size_t slotIndex = static_cast<size_t>(number - 1);
        AdSlotData& slot = merged.slotInts[slotIndex];
        auto advert = std::find_if(slot.advert.begin(), slot.advert.end(), [&](const AdData& ad) {
            return ad.slotChar == static_cast<char16_t>(letter);
        });
        // push_back may move the adverts and invalidate the iterator, so it is set anew. A letter
        // that occurs twice in a slot reuses its first entry, and the later values overwrite it.
        if (advert == slot.advert.end()) {
            slot.advert.push_back(AdData{});
            slot.advert.back().slotChar = static_cast<char16_t>(letter);
            advert = slot.advert.end() - 1;
        }
        const size_t adIndex = static_cast<size_t>(advert - slot.advert.begin());

        AdData& ad = *advert;
        if (googlePlay) {
            const size_t id = adurl->find("id=");
            ad.packageName = id == std::string::npos
                                 ? std::string()
                                 : adurl->substr(id + 3, adurl->find_first_of("&?", id + 3) - id - 3);
        } else {
            ad.packageName = *adurl;
        }
        const std::string animatedUrl = StringAt(entry, "animated_imgurl").value_or("");
        ad.hasAnimatedImage = enableAnimatedAdSupport && !animatedUrl.empty();
        ad.imgUrl = ConvertToSecureProtocol(ad.hasAnimatedImage ? animatedUrl
                                                                : StringAt(entry, "imgurl").value_or(""));
        ad.adUniqueId = NumberAt<int32_t>(entry, "adid");
        // Cache file names come from the parsed number and letter only, never from the text itself.
        ad.fileName = std::to_string(number) + letter + (ad.hasAnimatedImage ? "_animated" : "") +
                      ImageExtension(ad.imgUrl);
        // An empty bundleId would be found in each package name and mark all adverts as this app's
        // own.
        ad.isSelf = !bundleId.empty() && ad.packageName.find(bundleId) != std::string::npos;
        const auto active = entry.find("active");
        ad.isActive = active != entry.end() && active->is_boolean() && active->get<bool>();
        ad.isInstalled = IsPackageInstalled(ad.packageName);
        ad.adUrl = *adurl;

        const int64_t updatetime = NumberAt<int64_t>(entry, "updatetime");
        const bool haveCached = cached && slotIndex < cached->slotInts.size() &&
                                adIndex < cached->slotInts[slotIndex].advert.size();
        if (haveCached) {
            const AdSlotData& cachedSlot = cached->slotInts[slotIndex];
            const AdData& before = cachedSlot.advert[adIndex];
            // With a stored time of 100, an updatetime of 100 is current and the cached file may
            // be used again, while 120 forces a new download. The test for 0 keeps an image that
            // was never loaded from passing as current when updatetime is 0 as well.
            const bool current = before.lastUpdated != 0 && before.lastUpdated >= updatetime;
            ad.isTextureFileCached = current && before.isTextureFileCached;
            if (!current) Verbose("Slot " + *slotid + "has changed! We will download new IAS ad data..");
            slot.lastSlotId = cachedSlot.lastSlotId;
            slot.lastBackscreenId = cachedSlot.lastBackscreenId;
        } else {
            Verbose("Slot " + *slotid + " does not yet have cached data stored..");
            outcome.anyNew = true;
        }
        ad.newUpdateTime = updatetime;
    }
    advertData = std::move(merged);
    return outcome;
}

const AdSlotData* IAS_Manager::GetAdSlotData(IASAdSize adSize) const {
    for (const AdSlotData& slot : advertData.slotInts)
        if (slot.slotInt == static_cast<int>(adSize)) return &slot;
    return nullptr;
}

AdSlotData* IAS_Manager::GetAdSlotData(IASAdSize adSize) {
    return const_cast<AdSlotData*>(std::as_const(*this).GetAdSlotData(adSize));
}

int IAS_Manager::GetSlotIndex(IASAdSize adSize) const {
    const AdSlotData* slot = GetAdSlotData(adSize);
    return slot ? static_cast<int>(slot - advertData.slotInts.data()) : -1;
}

int IAS_Manager::GetAdIndex(IASAdSize adSize, char slotChar) const {
    const AdSlotData* slot = GetAdSlotData(adSize);
    if (!slot) return -1;
    for (size_t i = 0; i < slot->advert.size(); ++i)
        if (slot->advert[i].slotChar == static_cast<char16_t>(slotChar)) return static_cast<int>(i);
    return -1;
}

const AdData* IAS_Manager::GetAdDataByChar(IASAdSize adSize, char slotChar) const {
    const int index = GetAdIndex(adSize, slotChar);
    return index < 0 ? nullptr : &GetAdSlotData(adSize)->advert[static_cast<size_t>(index)];
}

// When no advert can be shown GetSlotChar gives 0, a letter no merged advert carries, so the
// answer is nullptr.
const AdData* IAS_Manager::GetAdData(IASAdSize adSize, int offset) const {
    return GetAdDataByChar(adSize, GetSlotChar(adSize, offset));
}

int IAS_Manager::GetMaxAdOffset(IASAdSize adSize) const {
    return adSize == IASAdSize::Tall     ? tallBackscreenAds
           : adSize == IASAdSize::Square ? squareBackscreenAds
                                         : 0;
}

// Picks the advert for a position without changing the slot, so calls agree until the slot is
// advanced or the catalogue changes. Showable adverts are collected in letter order from a
// starting index, and the one at offset is returned, or 0 when there are too few. With 3 adverts
// and lastSlotId 2 the main position starts at 3, which wraps to index 0.
char IAS_Manager::GetSlotChar(IASAdSize adSize, int offset) const {
    const AdSlotData* slot = GetAdSlotData(adSize);
    if (!slot || slot->advert.empty()) return 0;
    const int start = offset != 0 ? slot->lastBackscreenId : slot->lastSlotId + 1;
    const int n = static_cast<int>(slot->advert.size());
    const auto collect = [&](bool allowInstalled) {
        std::vector<const AdData*> candidates;
        for (int i = 0; i <= n; ++i) {
            // std::abs keeps the index in range when the stored position is negative, as it is
            // after IncSlotChar has subtracted slotIdDecimalOffset from a pick of 0. The last
            // round repeats the first index, which the duplicate check below drops.
            const char letter = static_cast<char>(slotIdDecimalOffset + std::abs(start + i) % n);
            const AdData* ad = GetAdDataByChar(adSize, letter);
            if (!ad || ad->isSelf || !ad->isActive || (ad->isInstalled && !allowInstalled)) continue;
            const bool seen = std::any_of(candidates.begin(), candidates.end(), [&](const AdData* c) {
                return c->slotChar == ad->slotChar || c->packageName == ad->packageName;
            });
            if (!seen) candidates.push_back(ad);
        }
        return candidates;
    };
    std::vector<const AdData*> candidates = collect(false);
    const int backscreen = adSize == IASAdSize::Square ? squareBackscreenAds : tallBackscreenAds;
    // Installed apps are let in only when the first pass is too short. An extra position needs
    // enough candidates for all extra positions and one more: with 3 extra ads, 4. The test is the
    // same for each extra position, so they index one list and do not repeat each other.
    const bool firstPassStands =
        offset > 0 ? static_cast<int>(candidates.size()) >= backscreen + 1 : !candidates.empty();
    if (!firstPassStands) candidates = collect(true);
    if (offset < 0 || static_cast<int>(candidates.size()) <= offset) return 0;
    return static_cast<char>(candidates[static_cast<size_t>(offset)]->slotChar);
}

// Stores the current picks as the new positions, which moves the main one on: with 4 showable
// adverts and lastSlotId 1 the pick is index 2, 2 is stored, and DownloadAdTexture then loads
// index 3. A blacklisted slot neither moves nor downloads.
void IAS_Manager::IncSlotChar(IASAdSize adSize) {
    if (std::find(blacklistedSlots.begin(), blacklistedSlots.end(), adSize) != blacklistedSlots.end()) return;
    AdSlotData* slot = GetAdSlotData(adSize);
    if (!slot) return;
    slot->lastSlotId = GetSlotChar(adSize, 0) - slotIdDecimalOffset;
    slot->lastBackscreenId = GetSlotChar(adSize, 1) - slotIdDecimalOffset;
    StartSequence(DownloadAdTexture(adSize));
}

engine::Sequence IAS_Manager::DownloadAdTexture(IASAdSize adSize) {
    co_await engine::NextFrame();
    const int maxOffset = GetMaxAdOffset(adSize);
    const size_t slotIndex = static_cast<size_t>(adSize) - 1;
    // Counted anew in each round, because a merge may replace the catalogue while an image loads.
    const auto advertCount = [&] {
        return slotIndex < advertData.slotInts.size() ? advertData.slotInts[slotIndex].advert.size() : 0;
    };
    Verbose(std::string(adSize == IASAdSize::Square ? "Square" : "Tall") + " slot will load " +
            std::to_string(maxOffset) + " extra ads - found " + std::to_string(advertCount()) + " total ads");
    for (int i = 0; i <= maxOffset && static_cast<size_t>(i) < advertCount(); ++i) {
        const char letter = GetSlotChar(adSize, i);
        co_await LoadAdvertImage(adSize, letter);
    }
    // The loads have changed update times and cache flags, so a save is scheduled.
    framesUntilIASSave = 200;
}

AdData* IAS_Manager::FindAdvert(IASAdSize adSize, char slotChar) {
    return const_cast<AdData*>(GetAdDataByChar(adSize, slotChar));
}

// One slot position. The catalogue may be replaced by a merge while this waits, so the advert is
// looked up again by its letter after every wait and never held across one.
engine::Sequence IAS_Manager::LoadAdvertImage(IASAdSize adSize, char letter) {
    const std::string label = std::to_string(static_cast<int>(adSize)) + letter;
    AdData* ad = FindAdvert(adSize, letter);
    if (!ad) {
        engine::Log::Error("Failed to get ad data for char {}",
                           letter == 0 ? std::string() : std::string(1, letter));
        co_await engine::NextFrame();
        co_return;
    }
    // There is nothing to load, but the notification still goes out, so that a view without a
    // texture can set itself up.
    if ((ad->isTextureReady && ad->lastUpdated >= ad->newUpdateTime) || ad->isSelf || !ad->isActive) {
        OnIASImageDownloaded.Invoke(adSize);
        co_await engine::NextFrame();
        co_return;
    }
    ad->isDownloading = true;
    ad->lastUpdated = ad->newUpdateTime;
    const engine::DataDirectoryFiles files = CacheFiles();
    const std::string cacheName = CacheFileName(*ad);
    const int maxSide = engine::Settings::GetInt(ImageMaxSideSetting, 2048);
    const size_t maxBytes = static_cast<size_t>(engine::Settings::GetInt(ImageMaxBytesSetting, 4 << 20));

    std::shared_ptr<engine::Texture2D> texture;
    // The flag comes from the stored catalogue, and the file may have been removed since.
    if (ad->isTextureFileCached && (cacheName.empty() || !files.Exists(cacheName)))
        ad->isTextureFileCached = false;
    if (ad->isTextureFileCached) {
        co_await engine::NextFrame();
        if (!(ad = FindAdvert(adSize, letter))) co_return;
        auto bytes = files.Read(cacheName, maxBytes);
        std::string error;
        if (!bytes) {
            engine::Log::Info("IAS Failed to load cached ad {} - {} - Ad will be re-downloaded", label,
                              bytes.error());
        } else if (!(texture = DecodeAdvertImage(*bytes, maxSide, error))) {
            engine::Log::Error(
                "IAS Failed to load cached ad {} from cache (Corrupted?) - Ad will be re-downloaded", label);
        }
        // A cached file that cannot be read or decoded leaves texture null, which leads into the
        // download below.
        if (!texture) ad->isTextureFileCached = false;
    }
    if (!texture) {
        engine::HttpRequestOptions options;
        options.timeoutSeconds = engine::Settings::GetFloat(ImageTimeoutSetting, 30);
        options.maxBodyBytes = maxBytes;
        engine::HttpRequest request =
            engine::HttpRequest::GetBinary(ConvertToSecureProtocol(ad->imgUrl), options);
        const engine::HttpResponse& answer = co_await engine::HttpAnswer(request);
        if (!(ad = FindAdvert(adSize, letter))) co_return;
        std::string error = answer.errorText;
        if (answer.succeeded()) texture = DecodeAdvertImage(answer.bytes(), maxSide, error);
        if (!texture) {
            engine::Log::Error("IAS image download error - {}", error);
            co_return;
        }
        AppendTexture(texture);
        // Remembered before the wait, because another slot's load may append a texture in the
        // meantime and move adTextureInsertId on. The cached branch needs no copy, as it appends
        // and finishes without a wait in between.
        const int textureId = adTextureInsertId;
        co_await engine::NextFrame();
        if (!(ad = FindAdvert(adSize, letter))) co_return;
        WriteCacheFile(*ad, files, cacheName, answer.bytes(), *texture);
        FinishLoading(*ad, adSize, textureId);
    } else {
        if (compressLoadedTextures && texture->hasPowerOfTwoSize()) texture->Compress(true);
        AppendTexture(texture);
        FinishLoading(*ad, adSize, adTextureInsertId);
    }
    co_await engine::NextFrame();
}

void IAS_Manager::AppendTexture(std::shared_ptr<engine::Texture2D> texture) {
    advertTextures.push_back(IASTextureData{std::move(texture)});
    ++adTextureInsertId;
}

void IAS_Manager::WriteCacheFile(AdData& ad, const engine::DataDirectoryFiles& files,
                                 const std::string& cacheName, std::span<const uint8_t> bytes,
                                 engine::Texture2D& texture) const {
    // The downloaded bytes, not the texture, are kept when the sides are powers of two or the
    // image is animated: 512x512 is kept, while a still of 600x500 is downloaded again next
    // session.
    const bool powerOfTwo = texture.hasPowerOfTwoSize();
    const bool keep = powerOfTwo || (ad.hasAnimatedImage && enableAnimatedAdSupport);
    if (powerOfTwo && compressLoadedTextures) texture.Compress(true);
    // Frames made from an earlier image do not belong to the new one. They must be gone before
    // FinishLoading notifies the views, which then ask for the frames.
    if (ad.hasAnimatedImage && !cacheName.empty()) DeleteAnimationFrames(files, cacheName);
    ad.isTextureFileCached = false;
    if (cacheName.empty()) return;
    std::string error;
    if (keep && files.Write(cacheName, bytes, error)) {
        ad.isTextureFileCached = true;
        return;
    }
    if (keep) engine::Log::Error("IAS failed to create cache file - {}", error);
    // An older file of that name would load as current next session: it goes.
    files.Delete(cacheName);
}

// The fields are set before the notification, because views look the advert up and take its
// texture from inside it.
void IAS_Manager::FinishLoading(AdData& ad, IASAdSize adSize, int textureId) {
    ad.isDownloading = false;
    ad.isTextureReady = true;
    ad.adTextureId = textureId;
    Verbose("Finished loading ad for " + ad.packageName);
    OnIASImageDownloaded.Invoke(adSize);
}

// The extra positions start one after the main one's r, wrapping to 0: with 4 adverts, r = 1 gives
// 1 and 2, and r = 3 would give 3 and 0. A slot with no advert or one gets 0 and 0. The first
// missing slot number ends the loop.
void IAS_Manager::RandomizeAdSlots(AdJsonFileData& data) {
    for (int number = 1;; ++number) {
        auto slot = std::find_if(data.slotInts.begin(), data.slotInts.end(),
                                 [&](const AdSlotData& s) { return s.slotInt == number; });
        if (slot == data.slotInts.end()) return;
        const int n = static_cast<int>(slot->advert.size());
        const int r = n - 1 > 0 ? engine::Random::Range(0, n - 1) : 0;
        slot->lastSlotId = r;
        slot->lastBackscreenId = r + 1 < n ? r + 1 : 0;
    }
}

void IAS_Manager::RefreshBanners(IASAdSize adSize, bool forceChangeActive) {
    if (!instance || !instance->storeSupportsIAS) return;
    if (instance->DoesSlotIntExist(adSize)) {
        instance->Verbose("Refreshing banners for adSize: " + std::to_string(static_cast<int>(adSize)) +
                          " has custom data? NO");
        // Advancing comes before the forced change, so the views choose from the new position. A
        // view whose new advert has no image yet is set up later by OnIASImageDownloaded.
        instance->IncSlotChar(adSize);
        if (forceChangeActive) OnForceChangeWanted.Invoke(adSize);
    } else if (!instance->hasStartedIASDataDownloadThisSession &&
               engine::Application::internetReachability() != engine::NetworkReachability::NotReachable) {
        // Reached when the slot is missing and no download has begun, for instance after an
        // offline start without stored data. The flag set in DownloadIASData then keeps further
        // calls from starting over.
        engine::Log::Info("Internet reachable, retrying IAS data download..");
        instance->ReDownloadIASData();
    } else {
        instance->Verbose("Refresh failed, blacklisted? Slot " + std::to_string(static_cast<int>(adSize)));
    }
}
