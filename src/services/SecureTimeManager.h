// A clock in whole seconds since 1970 UTC that does not trust the device's own clock: it asks the
// time service whenever the app regains focus (HTTPS, a fresh random token, the answer checked
// against the shared key), falls back to the last known time plus the time since boot, and derives
// week and day numbers and their display texts. It drives its own start and per-frame step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Sequence.h"

class SecureTimeManager : public engine::Component {
public:
    static inline SecureTimeManager* instance = nullptr;

    static constexpr int64_t SecondsPerDay = 86400;
    static constexpr int64_t SecondsPerWeek = 604800;
    static constexpr float RequestTimeoutSeconds = 5;
    // Answers outside 2020-01-01 .. 2100-01-01 UTC are refused like any other failed answer.
    static constexpr int64_t EarliestServerTime = 1577836800;
    static constexpr int64_t LatestServerTime = 4102444800;

    bool debugMode = false;

    int64_t currentTimestamp = 0;
    float currentSubTimestamp = 0;
    bool isTimestampReady = false;
    // Integrity bookkeeping: the value the clock had after the last step, whole seconds ticked since
    // it was last set, and whether it was ready in the last step.
    int64_t prevTimestamp = 0;
    int32_t timeSinceLastTimestamp = 0;
    bool wasTimestampReady = false;
    int64_t sessionWebTime = 0;
    engine::DateTime epochStart{1970, 1, 1};

    static inline engine::Notification<bool> OnTimestampReady;  // isFirstWebRequestedTimestamp
    static inline engine::Notification<> OnIllegalTimestampModification;

    // ---- the clock
    int64_t GetTimestamp() const { return currentTimestamp; }
    int64_t GetTimestampMillis() const { return currentTimestamp * 1000; }
    bool TimestampReady() const { return isTimestampReady; }
    engine::DateTime GetDateTime() const { return TimestampToDateTime(currentTimestamp); }
    engine::DateTime TimestampToDateTime(int64_t timestamp) const;

    // ---- derived values (-1, or "<loading>", while not ready)
    int GetUniqueWeekId() const;
    int GetUniqueDayId() const;
    int64_t GetTimeUntilWeekIdChange() const;
    int64_t GetTimeUntilDayIdChange() const;
    std::string GetFormattedTimeUntilWeekIdChange() const;
    std::string GetWeekPeriod(int weekOffset) const;
    std::string GetWeekPeriodMonthYear(int weekOffset) const;
    static std::string GetOrdinal(int number);
    static std::string FormatDuration(int64_t seconds);
    // Answered even when not ready.
    int64_t GetTimeDifferenceBetweenLocalAndServer() const;

    // ---- driving
    void ManagedStart();
    void ManagedUpdate();
    void DebugTimestampJump(int64_t change);
    void SetInitialTimestamp(int64_t time, bool first);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

private:
    engine::Sequence TimeRequest();
    // Reports the failure and falls back to the saved session time (or the device clock).
    void FailRequest(const std::string& message);
    void UseFallbackTime();
    void SaveSessionTime();
    static int64_t SecondsSinceBoot();
    // The week's end (the next week-id change plus weekOffset weeks) and its start, 7 days before.
    void WeekBounds(int weekOffset, engine::DateTime& start, engine::DateTime& end) const;

    engine::SequenceHandle request_;
};
