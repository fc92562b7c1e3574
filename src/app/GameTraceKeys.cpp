/*
 * Publishes the game's state as named trace keys, each with a function that writes its current
 * value. The constructor registers them, and every writer looks up its manager again when it is
 * called, so the keys can be added before those managers exist and stay valid when they go. A
 * writer must put exactly one value on the line: null stands for a missing manager, which keeps it
 * distinct from a real zero or an empty list. The writers only read game state and change none of
 * it.
 */
#include "app/GameTraceKeys.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "ads/AdMob_Manager.h"
#include "app/TraceOrder.h"
#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalConsentService.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Overlay.h"
#include "promo/IASAdvertQueries.h"
#include "ui/MessagePopupManager.h"
#include "vehicle/BikeAnimation.h"
#include "vehicle/BikeControl.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace app {
namespace {

using ScreenType = ScreenManager::ScreenType;

// Single source for both the names written and the list of possible names given at registration.
// The array size must follow the number of rows: a size left too large would add entries with
// empty names.
constexpr std::array<std::pair<ScreenType, std::string_view>, 13> kScreenNames = {{
    {ScreenType::Loading, "Loading"},
    {ScreenType::Ingame, "Ingame"},
    {ScreenType::Pause, "Pause"},
    {ScreenType::Backscreen, "Backscreen"},
    {ScreenType::OutOfFuel, "OutOfFuel"},
    {ScreenType::RiderSelect, "RiderSelect"},
    {ScreenType::BikeSelect, "BikeSelect"},
    {ScreenType::BikeCustomise, "BikeCustomise"},
    {ScreenType::LevelSelect, "LevelSelect"},
    {ScreenType::ControlSelect, "ControlSelect"},
    {ScreenType::AdPersonalisation, "AdPersonalisation"},
    {ScreenType::Rating, "Rating"},
    {ScreenType::Unknown, "Unknown"},
}};

// Copies the names in table order, the Unknown entry included, into the list handed over with the
// screen key.
std::vector<std::string> AllScreenNames() {
    std::vector<std::string> names;
    for (const auto& [type, name] : kScreenNames) names.emplace_back(name);
    return names;
}

// The playable bike: where it is, how fast, its gear and engine, whether it is on the ground, its lean
// and wheelie, the nitro reserve, and whether it has crashed (the rider thrown off).
void WriteBike(engine::TraceLine& line) {
    const VehicleManager* vehicles = VehicleManager::Instance;
    const BikeControl* bike = vehicles ? vehicles->activeBikeControl.get() : nullptr;
    // The vehicle manager may exist without an active bike; both cases give null rather than an
    // object of zeros.
    if (!bike) return line.Null();
    const engine::Vector3 pos = bike->transform().position();
    const engine::Vector3 euler = bike->transform().eulerAngles();
    line.BeginObject();
    line.Key("pos").Numbers(std::array{pos.x, pos.y, pos.z});
    // Heading is the raw turn about the vertical axis, while lean (about z) and pitch (about x)
    // pass through FixDegrees first.
    line.Key("heading").Number(euler.y);
    line.Key("mph").Number(bike->Speed);
    line.Key("gear").Int(bike->CurrentGear);
    line.Key("rpm").Number(bike->MotorRPM);
    line.Key("grounded").Bool(bike->Grounded);
    line.Key("lean").Number(BikeControl::FixDegrees(euler.z));
    line.Key("pitch").Number(BikeControl::FixDegrees(euler.x));
    line.Key("wheelie").Number(bike->wheelie());
    line.Key("nitro").Number(bike->PowerShift);
    line.Key("boosting").Bool(bike->UsingNitro);
    line.Key("crashed").Bool(bike->Crashed);
    const BikeAnimation* rider = bike->bikeAnimation.get();
    // The rider counts as on the bike while its transform has a parent. A missing rider and one
    // detached from its parent both read false.
    line.Key("rider_on_bike").Bool(rider && rider->transform().parent() != nullptr);
    line.EndObject();
}

// The banner views of the ad manager's slots that the ad network shows now, where they are drawn.
void WriteBanners(engine::TraceLine& line) {
    const AdMob_Manager* ads = AdMob_Manager::instance;
    if (!ads) return line.Null();
    // A missing network leaves the array empty, because the loop condition tests it before every
    // pass. Null is kept for a missing ad manager.
    const engine::LocalAdNetwork* network = engine::LocalAdNetwork::Current();
    line.BeginArray();
    for (size_t slot = 0; network && slot < ads->adMobBanner.size(); ++slot) {
        const auto banner = ads->adMobBanner[slot];
        // Skipped slots leave no gap or marker in the array, so each entry carries its own slot
        // number. With only slot 1 showing, the array has one entry and its slot is 1.
        if (!banner || !network->IsBannerShowing(banner)) continue;
        // The rectangle is read from the overlay item the network uses for this banner, so it
        // reports the actual placement and not the position that was asked for.
        const engine::Rect rect = engine::Overlay::Get().GetScreenRect(network->OverlayItemOf(banner));
        line.BeginObject();
        line.Key("slot").Int(static_cast<int64_t>(slot));
        line.Key("rect").Numbers(std::array{rect.x, rect.y, rect.width, rect.height});
        line.EndObject();
    }
    line.EndArray();
}

// Cross-promotion: whether the square slot's positions (0 the pause screen's, 1-3 the quit screen's)
// have their advert image, and the tracking pings in flight.
void WritePromotion(engine::TraceLine& line) {
    const IAS_Manager* promotion = IAS_Manager::instance;
    if (!promotion) return line.Null();
    constexpr int squarePositions = 4;
    line.BeginObject();
    line.Key("square_ready").BeginArray();
    // Writes one flag for each position, ready or not, so the index in the array is the position:
    // the third flag belongs to offset 2.
    for (int offset = 0; offset < squarePositions; ++offset)
        line.Bool(IASAdvertQueries::IsAdReady(IAS_Manager::IASAdSize::Square, offset));
    line.EndArray();
    line.Key("pings").Int(promotion->activePings);
    line.EndObject();
}

std::string_view ConsentStatusName(engine::ConsentService::ConsentStatus status) {
    using Status = engine::ConsentService::ConsentStatus;
    // There is no default case, so compilers that check enum switches can point out a status added
    // later. Unknown and any unlisted value leave the switch and share the final return.
    switch (status) {
        case Status::NotRequired:
            return "not_required";
        case Status::Required:
            return "required";
        case Status::Obtained:
            return "obtained";
        case Status::Unknown:
            break;
    }
    return "unknown";
}

// Which full-screen advert is up (as the ad manager saw it open), null when none.
void WriteShowingAdvert(engine::TraceLine& line, const AdMob_Manager& ads) {
    // An empty list counts as nothing visible, so formats without slots need no check of their
    // own.
    const auto anyVisible = [](const std::vector<bool>& visible) {
        return std::find(visible.begin(), visible.end(), true) != visible.end();
    };
    // The first match wins: if an interstitial and a rewarded advert were both marked visible, the
    // line would say "interstitial". Each path writes one value, which the caller needs because it
    // has already written the key.
    if (anyVisible(ads.intIsVisible)) return line.String("interstitial");
    if (anyVisible(ads.rewardIsVisible)) return line.String("rewarded");
    if (anyVisible(ads.rewardedIntIsVisible)) return line.String("rewarded_interstitial");
    line.Null();
}

// Adverts and consent: the consent status, whether personalised ads are granted, whether a consent or
// privacy form is up, the full-screen advert showing, slot 0's readiness per format and the session's
// interstitial impressions.
void WriteAds(engine::TraceLine& line) {
    const AdMob_Manager* ads = AdMob_Manager::instance;
    if (!ads) return line.Null();
    // Consent status and the open form come from the consent service, whereas the granted flag is
    // the ad manager's own answer. The two sources are written side by side so that a trace shows
    // when they differ.
    engine::LocalConsentService& consent = engine::LocalConsentService::Get();
    line.BeginObject();
    line.Key("consent").String(ConsentStatusName(consent.consentStatus()));
    line.Key("granted").Bool(ads->IsPersonalisationGranted());
    line.Key("form").Bool(consent.showingForm() != 0);
    line.Key("ready").Bool(ads->isAdMobInitialized);
    line.Key("showing");
    WriteShowingAdvert(line, *ads);
    line.Key("wait_screen").Bool(ads->isIntLoadingScreenActive);
    // The lists may still be empty, so the size is tested before slot 0 is read; an empty list
    // reads as not ready.
    line.Key("interstitial_ready").Bool(!ads->intIsReady.empty() && ads->intIsReady[0]);
    line.Key("reward_ready").Bool(!ads->rewardIsReady.empty() && ads->rewardIsReady[0]);
    // Falls back to 0 instead of null, so this field stays a number even without a game manager.
    line.Key("interstitials")
        .Int(GameManager::Instance ? GameManager::Instance->AnalyticsTotalInterstitialImpressions : 0);
    line.EndObject();
}

}  // namespace

// Searches the table row by row, which is cheap for 13 entries and does not depend on their order.
// The returned view points at a string literal and stays valid after the call. A type missing from
// the table gets the same text as the Unknown entry.
std::string_view GameTraceKeys::ScreenName(ScreenType type) {
    for (const auto& [known, name] : kScreenNames) {
        if (known == type) return name;
    }
    return "Unknown";
}

GameTraceKeys::GameTraceKeys() {
    using engine::TraceLine;
    // Screen and popup are the two keys added with the extra true. They are also the two whose
    // changes, by the usage text, cause a trace line between the regular ones.
    keys_.push_back(engine::TraceKeys::Add(
        "screen", TraceOrder::Screen,
        [](TraceLine& line) {
            if (!ScreenManager::instance) return line.Null();
            line.String(ScreenName(ScreenManager::instance->activeScreen));
        },
        true, AllScreenNames()));
    keys_.push_back(engine::TraceKeys::Add(
        "popup", TraceOrder::Popup,
        [](TraceLine& line) {
            const MessagePopupManager* popup = MessagePopupManager::Instance;
            if (!popup || !popup->IsOpen()) return line.Null();
            // An open popup without a title label writes an empty string, so a script can still
            // tell it from null, which means that no popup is open.
            line.String(popup->TitleLabel ? std::string_view(popup->TitleLabel->text()) : std::string_view());
        },
        true));
    keys_.push_back(engine::TraceKeys::Add("map", TraceOrder::Map, [](TraceLine& line) {
        if (!GameManager::Instance) return line.Null();
        line.Int(GameManager::Instance->ActiveMapID);
    }));
    // Reads the balance held in the save data, so a payment shows up here once it has reached
    // PlayerAnalytics.
    keys_.push_back(engine::TraceKeys::Add("credits", TraceOrder::Credits, [](TraceLine& line) {
        if (!SaveDataManager::Instance) return line.Null();
        line.Int(SaveDataManager::Instance->PlayerAnalytics.PlayerCash);
    }));
    keys_.push_back(engine::TraceKeys::Add("fuel", TraceOrder::Fuel, [](TraceLine& line) {
        if (!FuelManager::Instance) return line.Null();
        line.Number(FuelManager::Instance->RemainingFuel);
    }));
    keys_.push_back(engine::TraceKeys::Add("ads", TraceOrder::Ads, &WriteAds));
    keys_.push_back(engine::TraceKeys::Add("bike", TraceOrder::Bike, &WriteBike));
    // The three totals are asked for one type at a time with the same second argument, so they
    // cover the same range and can be compared within a line.
    keys_.push_back(engine::TraceKeys::Add("collected", TraceOrder::Collected, [](TraceLine& line) {
        const CollectableManager* collectables = CollectableManager::instance;
        if (!collectables) return line.Null();
        using Type = CollectableManager::CollectableType;
        line.BeginObject();
        line.Key("stars").Int(collectables->GetTotalCollected(Type::Star, -1));
        line.Key("trophies").Int(collectables->GetTotalCollected(Type::Trophy, -1));
        line.Key("jumps").Int(collectables->GetTotalCollected(Type::StuntJump, -1));
        line.EndObject();
    }));
    keys_.push_back(engine::TraceKeys::Add("banners", TraceOrder::Banners, &WriteBanners));
    keys_.push_back(engine::TraceKeys::Add("promo", TraceOrder::Promotion, &WritePromotion));
}

}  // namespace app
