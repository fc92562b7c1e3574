// The click lock: a full-screen overlay that swallows input while the game waits for something (a
// store, an advert, a consent form), with a text in the centre and a skip button that shows up after
// 20 seconds in the foreground. Locks nest; the overlay goes once the last one is hidden. While a
// lock shows, a visible banner ad is hidden as an overlay and given back afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class ClickLockManager : public engine::Component {
public:
    struct ActiveClickLockStorage {
        std::string centerTextString;
        bool showSkipAfterTime = false;
        bool silentSkip = false;
        // Seconds in the foreground since the lock (or the last focus or pause change).
        float visibleTime = 0;
    };

    static constexpr float SkipAfterSeconds = 20;
    static constexpr float TranslucentBackgroundAlpha = 0.8f;

    static inline ClickLockManager* Instance = nullptr;

    // ---- scene data (the overlay's objects; the manager's own object stays active, so that it keeps
    // counting and hears focus changes while the overlay is hidden)
    engine::Handle<engine::GameObject> container;
    engine::Handle<engine::Label> centerText;
    // The skip button group.
    engine::Handle<engine::GameObject> skipOverlay;
    // The dimming background; opaque or translucent per lock.
    engine::Handle<engine::Sprite> background;
    bool debugLogging = false;

    // ---- state
    // The locks, last = top.
    std::vector<ActiveClickLockStorage> activeClickLocks;
    bool isVisible = false;
    bool appInFocus = true;
    bool appIsPaused = false;
    // Whether the last ShowClickLock hid a visible banner, and how many locks hid it.
    bool wasAdMobBannerVisible = false;
    int adMobBannerHideDepth = 0;

    int activeClickLockCount() const { return static_cast<int>(activeClickLocks.size()); }

    void ShowClickLock(const std::string& message, bool showSkipAfterTime, bool closeAllPrevious,
                       bool instantlyShowSkip, bool silentSkip, bool opaqueBackground);
    // Removes the top lock.
    void HideClickLock();
    // The skip button: tells the player (unless the lock is silent) and removes the top lock.
    void SkipClickLock();
    // Every lock's foreground time back to 0, and the skip button hidden.
    void ResetTimer();

    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetSkipVisible(bool visible);
    void HideBannerWhileLocked();
    void GiveBannerBack(int depthBeforeHide);
};
