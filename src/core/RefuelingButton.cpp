/*
 * Counts down unscaled time each frame and turns the label, sprite and meter from a waiting look
 * to a ready look. Enabling the object restarts the countdown; Update lowers RemainingReadyTime,
 * and its sign, read through IsReady, decides both what is drawn and whether a click is accepted.
 * An accepted click handles the ads first, then unpauses the game, restores the time scale, shows
 * the ingame screen and zeroes three input axes.
 */
#include "core/RefuelingButton.h"

#include <array>
#include <string>

#include "ads/AdMob_Manager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "ui/ScreenManager.h"

namespace {

constexpr float DotInterval = 0.2f;
constexpr int MaxWaitDots = 3;
constexpr const char* WaitSprite = "Gas Station";
constexpr const char* ReadySprite = "Motorbike";

// "Refueling" with 0 to 3 dots, padded with spaces so the text keeps its width.
const std::string& WaitText(int dots) {
    static const std::array<std::string, MaxWaitDots + 1> texts = [] {
        std::array<std::string, MaxWaitDots + 1> built;
        // One dot gives "Refueling." plus two spaces; each of the four texts is 12 characters
        // long.
        for (int i = 0; i <= MaxWaitDots; ++i)
            built[i] = "Refueling" + std::string(i, '.') + std::string(MaxWaitDots - i, ' ');
        return built;
    }();
    return texts[dots];
}

}  // namespace

void RefuelingButton::Awake() {
    Instance = this;
}

void RefuelingButton::OnDestroy() {
    // A newer button may already hold Instance, so only the current holder clears it.
    if (Instance == this) Instance = nullptr;
}

void RefuelingButton::OnEnable() {
    RemainingReadyTime = TotalReadyTime;
    CurWaitDots = 0;
    TimeSinceLastLabelUpdate = 0;
    if (FuelingLabel) {
        FuelingLabel->SetText("Refueling");
        FuelingLabel->SetColor(LabelWaitColor);
    }
    if (FuelingSprite) FuelingSprite->SetSpriteName(WaitSprite);
    SetMeter(0);
}

void RefuelingButton::Update() {
    // Real time: the game is paused behind this screen.
    const float frame = engine::Time::unscaledDeltaTime();
    RemainingReadyTime -= frame;
    TimeSinceLastLabelUpdate += frame;
    if (!IsReady()) {
        // With a total of 5 and 2 left, the meter stands at 0.6.
        SetMeter(1 - RemainingReadyTime / TotalReadyTime);
        if (TimeSinceLastLabelUpdate > DotInterval) {
            TimeSinceLastLabelUpdate = 0;
            // Cycles 0, 1, 2, 3, 0, which keeps the index inside the four prebuilt texts.
            CurWaitDots = (CurWaitDots + 1) % (MaxWaitDots + 1);
            ShowWaiting();
        }
    } else if (FuelingLabel && FuelingLabel->color() != LabelReadyColor) {
        // The label's color records that the switch has happened: ShowReady sets LabelReadyColor,
        // so later frames skip this call.
        ShowReady();
    }
}

void RefuelingButton::ShowWaiting() {
    if (FuelingLabel) {
        FuelingLabel->SetText(WaitText(CurWaitDots));
        if (FuelingLabel->color() != LabelWaitColor) FuelingLabel->SetColor(LabelWaitColor);
    }
    if (FuelingSprite && FuelingSprite->spriteName() != WaitSprite) FuelingSprite->SetSpriteName(WaitSprite);
}

void RefuelingButton::ShowReady() {
    // FuelingLabel needs no null check here because Update tests it before calling.
    FuelingLabel->SetText("Continue >");
    FuelingLabel->SetColor(LabelReadyColor);
    if (FuelingSprite) FuelingSprite->SetSpriteName(ReadySprite);
    SetMeter(1);
}

void RefuelingButton::SetMeter(float fraction) {
    if (RefuelMeter) RefuelMeter->rightAnchor.relative = fraction;
}

void RefuelingButton::RefuelButtonClick() {
    if (!IsReady()) return;
    if (AdMob_Manager* ads = AdMob_Manager::instance) {
        ads->HideBannerAd(false);
        // An empty list counts as not ready; the emptiness test must come before the access to
        // entry 0.
        const bool interstitialReady = !ads->intIsReady.empty() && ads->intIsReady[0];
        ads->LoadInterstitialAd(interstitialReady, true);
    }
    if (GameManager::Instance) GameManager::Instance->SetPausedState(false);
    engine::Time::SetTimeScale(1);
    if (ScreenManager::instance)
        ScreenManager::instance->SetScreen(ScreenManager::ScreenType::Ingame, true, true);
    if (InputManager* input = InputManager::Instance) {
        for (const char* axis : {"Vertical", "Horizontal", "Acceleration"}) input->SetAxis(axis, 0);
    }
}
