/*
 * Writes the local date and time to a label, found on the same object if the scene sets none.
 */
#include "ui/DisplayCameraTimeInfo.h"

#include "platform/engine/Clock.h"
#include "platform/engine/Format.h"
#include "platform/widgets/Label.h"

void DisplayCameraTimeInfo::Awake() {
    if (!SelfLabel) SelfLabel = GetComponent<engine::Label>();
}

void DisplayCameraTimeInfo::Update() {
    engine::Label* label = SelfLabel.get();
    if (!label) return;
    const engine::Clock& clock = engine::Clock::Get();
    const int64_t ticks = clock.LocalTicks();
    const int64_t second = ticks / engine::DateTime::TicksPerSecond;
    // Whole seconds are compared, so frames within the same second skip the formatting and the
    // label's text change.
    if (second == shownSecond_) return;
    shownSecond_ = second;
    const engine::DateTime now = engine::DateTime::FromTicks(ticks);
    label->SetText(engine::Format::DateDdMmYyyy(now) + "\n" + engine::Format::LongTime(now));
}
