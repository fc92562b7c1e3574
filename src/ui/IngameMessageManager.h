// The in-game message line: a short text that fades in over the game view, holds, and fades out;
// further lines wait in a queue (a text already queued is not queued twice). A forced line replaces
// the current one at once. Time stands still while a menu screen shows.
#pragma once

#include <deque>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Label;
class WidgetRect;
}  // namespace engine

class IngameMessageManager : public engine::Component {
public:
    struct QueuedIngameMessageStorage {
        std::string Message;
        float TimeUntilFade = 5;
        float TimeOfFadeInOut = 1;
    };

    static inline IngameMessageManager* Instance = nullptr;

    // ---- scene data
    // The line's container (its alpha fades) and its text.
    engine::Handle<engine::WidgetRect> MessageContainer;
    engine::Handle<engine::Label> MessageLabel;

    // ---- the line showing now
    // Seconds since it began, when it starts fading out, and how long each fade takes.
    float ActiveMessageDisplayTime = 0;
    float ActiveMessageFadeTime = 0;
    float FadeInOutTime = 0;
    bool IsMessageVisible = false;
    std::deque<QueuedIngameMessageStorage> MessageQueue;

    // Shows the line now (nothing showing, or ForceShow), else queues it unless it is already queued.
    void ShowMessage(const std::string& Message, float TimeUntilFade, float TimeOfFadeInOut, bool ForceShow);
    // Takes the next line off the queue and shows it.
    void ShowNextQueuedMessage();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    float alpha() const;
    void SetAlpha(float alpha);
};
