/*
 * Shows one line at a time and drives its fades from a single clock in Update. ShowMessage either
 * starts a line, resetting that clock, or queues it; when the clock reaches the end, Update frees
 * the line and takes the next from the queue.
 */
#include "ui/IngameMessageManager.h"

#include <algorithm>

#include "core/ManagerInstance.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/WidgetRect.h"
#include "ui/ScreenManager.h"

void IngameMessageManager::Awake() {
    core::ClaimInstance(Instance, this);
    SetAlpha(0);
    if (MessageLabel) MessageLabel->SetText("");
}

void IngameMessageManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

float IngameMessageManager::alpha() const {
    return MessageContainer ? MessageContainer->alpha() : 0.0f;
}

void IngameMessageManager::SetAlpha(float alpha) {
    if (MessageContainer) MessageContainer->SetAlpha(engine::Mathf::Clamp01(alpha));
}

void IngameMessageManager::ShowMessage(const std::string& Message, float TimeUntilFade, float TimeOfFadeInOut,
                                       bool ForceShow) {
    if (!IsMessageVisible || ForceShow) {
        // A forced line starts from transparent with a fresh clock. The line it replaces is
        // dropped, while the waiting ones stay queued.
        SetAlpha(0);
        if (MessageLabel) MessageLabel->SetText(Message);
        ActiveMessageDisplayTime = 0;
        ActiveMessageFadeTime = TimeUntilFade;
        FadeInOutTime = TimeOfFadeInOut;
        IsMessageVisible = true;
        return;
    }
    // Only the waiting lines are compared; the one showing now may be queued again.
    const bool queued =
        std::any_of(MessageQueue.begin(), MessageQueue.end(),
                    [&](const QueuedIngameMessageStorage& entry) { return entry.Message == Message; });
    if (!queued) MessageQueue.push_back({Message, TimeUntilFade, TimeOfFadeInOut});
}

void IngameMessageManager::ShowNextQueuedMessage() {
    if (MessageQueue.empty()) return;
    // The entry is moved out first because pop_front destroys it.
    QueuedIngameMessageStorage next = std::move(MessageQueue.front());
    MessageQueue.pop_front();
    ShowMessage(next.Message, next.TimeUntilFade, next.TimeOfFadeInOut, false);
}

void IngameMessageManager::Update() {
    if (!ScreenManager::instance || !ScreenManager::instance->IsIngame()) return;
    const float endTime = ActiveMessageFadeTime + FadeInOutTime;
    // Holds both before the first line, when all times are 0, and after the last one has ended, so
    // an idle manager stops here.
    if (!(ActiveMessageDisplayTime < endTime)) return;

    const float deltaTime = engine::Time::deltaTime();
    ActiveMessageDisplayTime += deltaTime;
    // A fade of no length is a cut.
    const float fadeStep = FadeInOutTime > 0 ? deltaTime / FadeInOutTime : 1.0f;
    // The hold is counted from the start of the line: with 5 and 1 it fades in during the first
    // second, starts fading out at 5 and ends at 6.
    if (ActiveMessageDisplayTime >= ActiveMessageFadeTime && alpha() > 0) SetAlpha(alpha() - fadeStep);
    if (ActiveMessageDisplayTime < FadeInOutTime && alpha() < 1) SetAlpha(alpha() + fadeStep);
    if (ActiveMessageDisplayTime >= endTime) {
        // The flag must drop first, or ShowMessage would put the next line back in the queue
        // instead of showing it.
        IsMessageVisible = false;
        ShowNextQueuedMessage();
    }
}
