/*
 * Simulates an ad network inside the running game: loads are answered from scripts or settings,
 * and adverts are drawn as overlay items. Full-screen adverts and banners share one id sequence
 * and one map of records, in which an advert goes from created to loaded to shown until it is
 * destroyed. Answers to the game are put in a queue that Update pumps, so they arrive after the
 * call that asked for them has returned. Initialize has to complete before a load can be filled,
 * and a full-screen advert has to be filled before it can be shown. One full-screen advert shows
 * at a time, and its callbacks, start time and length are kept in the showing fields until it
 * closes.
 */
#include "platform/sdk/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {

// Hands out the pointer itself by reference, so that Get can fill it and OnDestroy can clear it.
LocalAdNetwork*& Instance() {
    static LocalAdNetwork* instance = nullptr;
    return instance;
}

// The result holds a value on every path, which lets CloseShowing dereference it unchecked. An
// unknown or misspelt name counts as before_close.
std::optional<LocalAdNetwork::RewardScript> RewardScriptFromSettings() {
    const std::string name = Settings::GetString("ads.reward_script", "before_close");
    using Script = LocalAdNetwork::RewardScript;
    if (name == "soon_after_close") return Script::SoonAfterClose;
    if (name == "late_after_close") return Script::LateAfterClose;
    if (name == "empty") return Script::Empty;
    if (name == "early_close") return Script::EarlyClose;
    return Script::BeforeClose;
}

const char* FormatName(AdNetwork::Format format) {
    switch (format) {
        case AdNetwork::Format::Interstitial:
            return "Interstitial";
        case AdNetwork::Format::Rewarded:
            return "Rewarded";
        case AdNetwork::Format::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdNetwork::Format::Banner:
            return "Banner";
    }
    return "";
}

// A negative setting becomes 0, so the advert opens with its countdown already finished.
float AdvertSeconds() {
    return std::max(0.0f, Settings::GetFloat("ads.advert_seconds", 5));
}

// What the countdown says with `secondsLeft` whole seconds of the advert to run.
std::string CountdownText(AdNetwork::Format format, int secondsLeft) {
    if (secondsLeft <= 0) return "Advert finished";
    const std::string seconds = std::to_string(secondsLeft) + " s";
    // Both rewarded formats promise the reward: with 3 seconds left they say "Reward in 3 s",
    // while an interstitial says "Advert ends in 3 s".
    return format == AdNetwork::Format::Interstitial ? "Advert ends in " + seconds : "Reward in " + seconds;
}

// One dp is one pixel at 160 dpi, so 1920 pixels at 480 dpi are 640 dp.
float ScreenHeightDp() {
    return Screen::height() * 160.0f / Screen::dpi();
}

}  // namespace

AdNetwork& AdNetwork::Get() {
    return LocalAdNetwork::Get();
}

// The first call makes the object that carries the component and keeps it across scene loads,
// because adverts and pending answers must outlive the scene that asked for them.
LocalAdNetwork& LocalAdNetwork::Get() {
    if (LocalAdNetwork* network = Instance()) return *network;
    GameObject* object = GameObject::Create("Ad Network");
    SceneManager::DontDestroyOnLoad(*object);
    Instance() = object->AddComponent<LocalAdNetwork>();
    return *Instance();
}

LocalAdNetwork* LocalAdNetwork::Current() {
    return Instance();
}

// Clears the pointer only when it refers to this component, so destroying another one leaves the
// current network in place. The next Get then makes a new network with no adverts and not
// initialised.
void LocalAdNetwork::OnDestroy() {
    if (Instance() == this) Instance() = nullptr;
}

void LocalAdNetwork::Update() {
    // Runs before the early return below, since loads and closing callbacks must be answered on
    // frames without an advert too.
    answers_.Pump();
    if (!showing_) return;  // no settings look-up on frames without an advert
    UpdateCountdown();
    const float autoClose = Settings::GetFloat("ads.auto_close_seconds", 0);
    // Unscaled time keeps the advert running when the game sets its time scale to 0 behind it. A
    // setting of 0 or less turns automatic closing off.
    if (autoClose > 0 && Time::unscaledTimeAsDouble() - showingSince_ >= autoClose) PressClose();
}

void LocalAdNetwork::Initialize(const RequestConfiguration& /*configuration*/,
                                std::function<void()> complete) {
    // The network counts as initialised only when this answer runs, not when Initialize returns,
    // so a load made in between is answered with an error. The flag and frame are set before
    // `complete`, which may therefore start loading at once.
    answers_.Schedule(Settings::GetInt("ads.init_frames", 1), [this, complete = std::move(complete)] {
        initialized_ = true;
        initializedFrame_ = Time::frameCount();
        if (complete) complete();
    });
}

std::vector<AdNetwork::AdapterStatus> LocalAdNetwork::AdapterStatuses() const {
    const int readyFrames = Settings::GetInt("ads.adapter_ready_frames", 0);
    // Counted from the frame in which initialisation completed: completed in frame 10 with a
    // setting of 30, the adapters are ready from frame 40. A negative setting keeps them unready
    // for good.
    const bool ready =
        initialized_ && readyFrames >= 0 && Time::frameCount() - initializedFrame_ >= readyFrames;
    std::vector<AdapterStatus> statuses;
    std::stringstream names(Settings::GetString("ads.adapters", "local_mediation,local_video"));
    // Empty names, as from a doubled or trailing comma, are dropped. Spaces around a name are kept
    // as part of it.
    for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) statuses.push_back({name, ready});
    std::sort(statuses.begin(), statuses.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return statuses;
}

// Scripts queued for the unit are used up first, in the order they were added. Without one, the
// settings decide, and an unscripted load ends in a fill or a no-fill.
LocalAdNetwork::LoadScript LocalAdNetwork::NextLoadScript(const std::string& adUnitId) {
    if (auto found = loadScripts_.find(adUnitId); found != loadScripts_.end() && !found->second.empty()) {
        LoadScript script = found->second.front();
        found->second.pop_front();
        return script;
    }
    LoadScript script;
    script.latencyFrames = Settings::GetInt("ads.load_latency_frames", 2);
    // At a fill rate of 1 or more the && stops before the draw, so full fill leaves the seeded
    // random sequence untouched. At 0.25, a draw of 0.6 gives a no-fill and a draw of 0.1 a fill.
    if (const float fillRate = Settings::GetFloat("ads.fill_rate", 1);
        fillRate < 1 && Random::Value() >= fillRate) {
        script.outcome = LoadScript::Outcome::NoFill;
    }
    return script;
}

void LocalAdNetwork::AnswerLoad(const std::string& adUnitId,
                                std::function<void(std::optional<AdError>)> answer) {
    // The script is taken before the checks below, so a load refused for an empty id or a missing
    // initialisation still uses one up. When both apply, the missing initialisation is what gets
    // reported, as it is checked last.
    LoadScript script = NextLoadScript(adUnitId);
    if (adUnitId.empty()) script = {LoadScript::Outcome::Error, 1, {1, "Invalid ad unit id"}};
    if (!initialized_) script = {LoadScript::Outcome::Error, 1, {0, "The ad network is not initialised"}};
    std::optional<AdError> error;
    switch (script.outcome) {
        case LoadScript::Outcome::NoAnswer:
            // Nothing is queued, so the caller's answer never runs. Callers that must go on need a
            // timeout of their own.
            return;
        case LoadScript::Outcome::Fill:
            break;
        case LoadScript::Outcome::NoFill:
            error = AdError{3, "No fill"};
            break;
        case LoadScript::Outcome::Error:
            error = script.error;
            break;
    }
    // Only a fill can be followed by a late failure. With a latency of 2 and 3 late frames, the
    // fill is due after 2 frames and the failure after 5. This has to be queued first because it
    // copies `answer`, which the line below moves away.
    if (!error && script.lateFailureFrames > 0)
        answers_.Schedule(script.latencyFrames + script.lateFailureFrames,
                          [answer, late = script.error] { answer(late); });
    answers_.Schedule(script.latencyFrames, [answer = std::move(answer), error] { answer(error); });
}

void LocalAdNetwork::LoadFullScreen(Format format, const std::string& adUnitId, const AdRequest& request,
                                    LoadAnswer answer) {
    requests_.push_back({format, adUnitId, request});
    const AdId id = nextId_++;
    // The record exists from the request on but stays unloaded until the fill, and ShowFullScreen
    // ignores it until then.
    ads_[id] = Advert{format, adUnitId, {}, {}, 0, false, false};
    // Shared rather than held by value, because AnswerLoad copies the callback for a late failure
    // and both copies must see the same flag.
    auto answered = std::make_shared<bool>(false);
    AnswerLoad(adUnitId, [this, id, answered, answer = std::move(answer)](std::optional<AdError> error) {
        // A second answer (a scripted late failure) only reaches the game: the advert it filled stays.
        if (std::exchange(*answered, true)) return answer(0, error);
        // The answer runs on a worker: the advert's record is only touched here, before the game sees it.
        auto found = ads_.find(id);
        // A failed load drops its record, and the game gets id 0 with the error. If the record
        // went away while the load was pending, even a fill is turned into an error, so the game
        // never receives an id that no longer exists.
        if (error || found == ads_.end()) {
            if (found != ads_.end()) ads_.erase(found);
            answer(0, error ? error : AdError{0, "The advert was destroyed while loading"});
            return;
        }
        found->second.loaded = true;
        answer(id, std::nullopt);
    });
}

void LocalAdNetwork::ShowFullScreen(AdId ad, FullScreenCallbacks callbacks) {
    auto found = ads_.find(ad);
    // Calls for an unknown id, an advert not loaded or already shown, or while another advert is
    // up are ignored, and none of the callbacks runs.
    if (found == ads_.end() || !found->second.loaded || showing_) return;
    Advert& advert = found->second;
    const bool rewarded = advert.format != Format::Interstitial;
    Overlay::FullScreen screen;
    screen.title = std::string("Test Ad - ") + FormatName(advert.format);
    screen.body = rewarded ? "Watch to the end for your reward, then close the advert."
                           : "This is a test advert. Close it to go back to the game.";
    screen.onClose = [this] { CloseShowing(); };
    showingLength_ = AdvertSeconds();
    // Rounded up, so a 4.2 second advert starts at 5. Keeping the number lets UpdateCountdown skip
    // the overlay until it changes.
    countdownShown_ = static_cast<int>(std::ceil(showingLength_));
    screen.countdown = CountdownText(advert.format, countdownShown_);
    advert.item = Overlay::Get().ShowFullScreen(std::move(screen));
    advert.loaded = false;  // a full-screen advert is shown once
    showing_ = ad;
    showingSince_ = Time::unscaledTimeAsDouble();
    showingCallbacks_ = std::move(callbacks);
    // Captures only its own copy of the callback, so it still runs if the advert is closed before
    // the queue gets to it.
    answers_.Schedule(0, [opened = showingCallbacks_.opened] {
        if (opened) opened();
    });
}

void LocalAdNetwork::UpdateCountdown() {
    auto found = ads_.find(showing_);
    if (found == ads_.end() || !found->second.item) return;
    const double left = showingLength_ - (Time::unscaledTimeAsDouble() - showingSince_);
    // With a length of 5 and 2.3 seconds gone, 2.7 are left and 3 is shown. The lower bound holds
    // the number at 0 once the time is up, while the advert waits to be closed.
    const int seconds = std::max(0, static_cast<int>(std::ceil(left)));
    if (seconds == countdownShown_) return;
    countdownShown_ = seconds;
    Overlay::Get().SetCountdown(found->second.item, CountdownText(found->second.format, seconds));
}

// Closes the advert as its button would, by removing the overlay item and then running the same
// CloseShowing. Does nothing when no advert shows, since ids start at 1 and `showing_` is then 0.
void LocalAdNetwork::PressClose() {
    auto found = ads_.find(showing_);
    if (found == ads_.end()) return;
    Overlay::Get().Close(found->second.item);
    CloseShowing();
}

// Ends the showing and queues what the game is told about it. The advert's record stays in the
// map, no longer loaded, until DestroyFullScreen removes it.
void LocalAdNetwork::CloseShowing() {
    auto found = ads_.find(showing_);
    if (found == ads_.end()) return;
    found->second.item = 0;
    const bool rewarded = found->second.format != Format::Interstitial;
    // Taken out before the showing state is reset, so a new advert can store its own callbacks
    // while these are still queued.
    FullScreenCallbacks callbacks = std::exchange(showingCallbacks_, {});
    showing_ = 0;
    // Builds a queue entry with its own copy of the callback and reward, since the delayed ones
    // run seconds after the showing state is gone.
    auto reward = [rewarded = callbacks.rewarded](std::optional<Reward> value) {
        return [rewarded, value] {
            if (rewarded) rewarded(value);
        };
    };
    // A script set through SetRewardScript wins over the setting, which is read anew at each
    // close.
    const RewardScript script = rewardScript_ ? *rewardScript_ : *RewardScriptFromSettings();
    const Reward coins{"coins", 1};
    // Queued ahead of the closed callback, as is the empty reward, while the delayed rewards
    // follow it. EarlyClose matches none of these lines, so the game hears only of the close.
    if (rewarded && script == RewardScript::BeforeClose) answers_.Schedule(0, reward(coins));
    if (rewarded && script == RewardScript::Empty) answers_.Schedule(0, reward(std::nullopt));
    answers_.Schedule(0, [closed = callbacks.closed] {
        if (closed) closed();
    });
    if (rewarded && script == RewardScript::SoonAfterClose) answers_.ScheduleAfterSeconds(1, reward(coins));
    if (rewarded && script == RewardScript::LateAfterClose) answers_.ScheduleAfterSeconds(3, reward(coins));
}

void LocalAdNetwork::DestroyFullScreen(AdId ad) {
    auto found = ads_.find(ad);
    if (found == ads_.end()) return;
    if (found->second.item) Overlay::Get().Close(found->second.item);
    // Destroying the advert on show drops its callbacks, so neither the closed callback nor a
    // reward is queued for it.
    if (showing_ == ad) {
        showing_ = 0;
        showingCallbacks_ = {};
    }
    ads_.erase(found);
}

// A 1080 by 1920 screen at 480 dpi is 360 by 640 dp: 15 % of the height is 96, clamped to 90,
// which gives a 360 by 90 banner.
LocalAdNetwork::BannerSize LocalAdNetwork::SmartBannerSize() {
    const float height = std::clamp(ScreenHeightDp() * 0.15f, 50.0f, 90.0f);
    return {static_cast<int>(Screen::width() * 160.0f / Screen::dpi()), static_cast<int>(height), true};
}

LocalAdNetwork::BannerSize LocalAdNetwork::AnchoredAdaptiveBannerSize() const {
    BannerSize size = SmartBannerSize();
    // Clearing the flag makes CreateBanner take these numbers as they stand instead of measuring
    // the screen again.
    size.smart = false;
    return size;
}

AdNetwork::AdId LocalAdNetwork::CreateBanner(const std::string& adUnitId, BannerSize size,
                                             Overlay::Placement placement) {
    const AdId id = nextId_++;
    // A smart size is worked out here once, so the banner keeps it if the screen changes later.
    ads_[id] =
        Advert{Format::Banner, adUnitId, size.smart ? SmartBannerSize() : size, placement, 0, false, false};
    return id;
}

void LocalAdNetwork::LoadBanner(AdId banner, const AdRequest& request,
                                std::function<void(std::optional<AdError>)> answer) {
    auto found = ads_.find(banner);
    // An unknown banner gets no answer and leaves no recorded request.
    if (found == ads_.end()) return;
    requests_.push_back({Format::Banner, found->second.adUnitId, request});
    AnswerLoad(found->second.adUnitId,
               [this, banner, answer = std::move(answer)](std::optional<AdError> error) {
                   // Looked up again by id, because the banner may have been destroyed between the
                   // request and its answer.
                   auto advert = ads_.find(banner);
                   if (advert == ads_.end()) return;  // destroyed while loading: a view answers nothing then
                   if (!error) advert->second.loaded = true;
                   answer(error);
               });
}

// The banner must exist, as `at` throws otherwise; ShowBanner checks that first. The overlay item
// is made at the first showing after a fill and reused afterwards, so hiding and showing keep the
// same item.
void LocalAdNetwork::ShowBannerItem(AdId banner) {
    Advert& advert = ads_.at(banner);
    if (!advert.loaded) return;
    if (!advert.item) {
        Overlay::Banner item;
        item.sizeDp = {static_cast<float>(advert.size.width), static_cast<float>(advert.size.height)};
        item.placement = advert.placement;
        item.text = "This is a " + std::to_string(advert.size.width) + " x " +
                    std::to_string(advert.size.height) + " test advert";
        advert.item = Overlay::Get().ShowBanner(std::move(item));
    }
    Overlay::Get().SetVisible(advert.item, true);
}

void LocalAdNetwork::ShowBanner(AdId banner) {
    auto found = ads_.find(banner);
    if (found == ads_.end()) return;
    found->second.visible = true;
    ShowBannerItem(banner);
}

void LocalAdNetwork::HideBanner(AdId banner) {
    auto found = ads_.find(banner);
    if (found == ads_.end()) return;
    found->second.visible = false;
    if (found->second.item) Overlay::Get().SetVisible(found->second.item, false);
}

void LocalAdNetwork::MoveBanner(AdId banner, Overlay::Placement placement) {
    auto found = ads_.find(banner);
    if (found == ads_.end()) return;
    // Stored even without an overlay item, so a banner moved before its first showing appears in
    // the new place.
    found->second.placement = placement;
    if (found->second.item) Overlay::Get().PlaceBanner(found->second.item, placement);
}

void LocalAdNetwork::DestroyBanner(AdId banner) {
    // Banners live in the same map as full-screen adverts, so the same removal closes their
    // overlay item and erases the record.
    DestroyFullScreen(banner);
}

bool LocalAdNetwork::IsBannerShowing(AdId banner) const {
    auto found = ads_.find(banner);
    return found != ads_.end() && found->second.item && found->second.visible &&
           Overlay::Get().IsShowing(found->second.item);
}

Overlay::ItemId LocalAdNetwork::OverlayItemOf(AdId ad) const {
    auto found = ads_.find(ad);
    return found == ads_.end() ? 0 : found->second.item;
}

// The text is put together once on opening, so adapters that become ready later do not change an
// open form. The callback is queued when the button is pressed and reports no error.
void LocalAdNetwork::OpenAdInspector(std::function<void(std::optional<AdError>)> closed) {
    Overlay::Form form;
    form.title = "Ad inspector";
    std::string body = initialized_ ? "Initialised. Adapters:" : "Not initialised.";
    for (const AdapterStatus& status : AdapterStatuses())
        body += "\n" + status.name + (status.ready ? ": ready" : ": not ready");
    body += "\nRequests sent: " + std::to_string(requests_.size());
    form.body = body;
    form.buttons = {{"Close", [this, closed = std::move(closed)] {
                         answers_.Schedule(0, [closed] {
                             if (closed) closed(std::nullopt);
                         });
                     }}};
    Overlay::Get().ShowForm(std::move(form));
}

}  // namespace engine
