/*
 * Keeps a count of seconds that is set by a web request or a fallback and then advanced by frame
 * time. Starting or regaining focus restarts the request; an accepted answer and the request's
 * failure exits both end in SetInitialTimestamp, which marks the clock ready, saves it and
 * notifies listeners. The per-frame step adds whole seconds and compares the clock with a second
 * copy to notice changes made elsewhere. The saved record pairs the clock with the seconds since
 * boot, which lets a later fallback work out how much time has passed.
 */
#include "services/SecureTimeManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/NetworkSettings.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/VanticCore.h"

namespace {

constexpr int TokenLength = 16;

int64_t DeviceUtcSeconds() {
    return engine::Clock::Get().UnixSeconds();
}

}  // namespace

void SecureTimeManager::Awake() {
    if (instance) {
        engine::Destroy(this);
        return;
    }
    instance = this;
    // Readers get the device's time until the first result arrives, while isTimestampReady stays
    // false. Both copies start equal, as the integrity check expects.
    currentTimestamp = prevTimestamp = DeviceUtcSeconds();
}

void SecureTimeManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SecureTimeManager::Start() {
    // This guard, repeated in the other callbacks, keeps a duplicate component from sending
    // requests or overwriting the saved record.
    if (instance == this) ManagedStart();
}

void SecureTimeManager::Update() {
    if (instance == this) ManagedUpdate();
}

void SecureTimeManager::OnApplicationQuit() {
    if (instance == this) SaveSessionTime();
}

void SecureTimeManager::OnApplicationFocus(bool hasFocus) {
    if (instance != this) return;
    if (!hasFocus) return SaveSessionTime();
    // Cleared together with the ready flag so that the integrity check pauses until a step has
    // ended with a ready clock again. The clock itself keeps ticking meanwhile.
    wasTimestampReady = false;
    isTimestampReady = false;
    ManagedStart();
}

void SecureTimeManager::ManagedStart() {
    // Stops a request still under way, so that an older answer cannot set the clock after a newer
    // one.
    request_.Stop();
    request_ = StartSequence(TimeRequest());
}

// ---- the time request

engine::Sequence SecureTimeManager::TimeRequest() {
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        FailRequest("Time request internet not reachable!");
        co_return;
    }
    // An empty key would make the token mask fall back to another key: refused.
    const std::string key = engine::NetworkSettings::TimeServiceKey();
    if (key.empty() || !SaveDataManager::Instance) {
        FailRequest("Time request has no time-service key!");
        co_return;
    }
    // A new token for each request ties the answer to it: the expected validation text changes
    // with the token, so an answer to an earlier request does not match.
    const std::string token = SaveDataManager::Instance->GenerateRandomToken(TokenLength);
    engine::Log::Debug(debugMode, "Sending time request..");
    engine::HttpRequestOptions options;
    options.timeoutSeconds = RequestTimeoutSeconds;
    engine::HttpRequest request = engine::HttpRequest::GetText(
        "https://" + engine::NetworkSettings::TimeServiceHost() + "/gettime.php?token=" + token + "&key=1",
        options);
    const double sent = engine::Time::unscaledTimeAsDouble();
    // Measured in unscaled time, so pausing or slowing the game does not stretch the wait. The
    // sequence resumes on completion or after the timeout, and the next check tells the two apart.
    co_await engine::Until([&] {
        return request.isDone() || engine::Time::unscaledTimeAsDouble() - sent >= RequestTimeoutSeconds;
    });
    if (!request.isDone()) {
        request.Cancel();
        FailRequest("Time request timeout!");
        co_return;
    }
    const engine::HttpResponse& answer = request.response();
    if (!answer.succeeded()) {
        FailRequest("Time request download error - " + answer.errorText);
        co_return;
    }
    const std::string body(answer.text());
    if (body.find("Timestamp") == std::string::npos) {
        FailRequest("Time request invalid response!");
        co_return;
    }
    int64_t timestamp = 0;
    std::string validation;
    // Covers text that is not JSON as well as a missing field or one of the wrong type, since at
    // and get throw exceptions derived from the one caught here.
    try {
        const nlohmann::json json = nlohmann::json::parse(body);
        timestamp = json.at("Timestamp").get<int64_t>();
        validation = json.at("ValidationToken").get<std::string>();
    } catch (const nlohmann::json::exception& error) {
        FailRequest(std::string("Time request invalid JSON! ") + error.what());
        co_return;
    }
    if (validation != SaveDataManager::Instance->XORString(token, key)) {
        FirebaseAnalyticsManager::LogEvent("secure_time_hack", "error", "invalid_time_validation");
        FailRequest("Time request invalid validation!");
        co_return;
    }
    // The range is half-open: 1577836800 is accepted, 4102444800 is refused.
    if (timestamp < EarliestServerTime || timestamp >= LatestServerTime) {
        FailRequest("Time request timestamp out of range! " + std::to_string(timestamp));
        co_return;
    }
    const bool first = !SaveDataManager::Instance->PlayerAnalytics.HasTimestampEverBeenWebRequested;
    SetInitialTimestamp(timestamp, first);
    // Set only from an accepted web answer; the fallback leaves it alone, so it holds server time
    // and not an estimate.
    sessionWebTime = timestamp;
    engine::Log::Debug(debugMode, "Time request responded with {}", timestamp);
}

void SecureTimeManager::FailRequest(const std::string& message) {
    engine::Log::Error("{}", message);
    FirebaseAnalyticsManager::LogError(message);
    UseFallbackTime();
}

void SecureTimeManager::UseFallbackTime() {
    const AnalyticsStore* record =
        SaveDataManager::Instance ? &SaveDataManager::Instance->PlayerAnalytics : nullptr;
    int64_t time = DeviceUtcSeconds();
    // Without save data or a saved session the device's own time remains the result.
    if (record && record->LastSessionTimestamp > 0) {
        const int64_t sinceBoot = SecondsSinceBoot();
        // With 1700000000 saved at 5000 s since boot and 5600 s now, the difference is 600 and the
        // result 1700000600. With only 120 s now, the difference is -4880, so the 120 s are added
        // instead: 1700000120.
        const int64_t sinceSave = sinceBoot - record->LastSessionSecondsSinceBoot;
        // A negative difference means the device rebooted since: the new boot's seconds are what passed.
        time = record->LastSessionTimestamp + (sinceSave >= 0 ? sinceSave : sinceBoot);
    }
    // Passes false so that an estimated time does not count as the first web answer.
    SetInitialTimestamp(time, false);
}

void SecureTimeManager::SetInitialTimestamp(int64_t time, bool first) {
    // Both copies must move together; otherwise the next step could take the new time for an
    // outside change and undo it.
    currentTimestamp = prevTimestamp = time;
    timeSinceLastTimestamp = 0;
    isTimestampReady = true;
    SaveSessionTime();
    if (first && SaveDataManager::Instance) {
        SaveDataManager::Instance->PlayerAnalytics.HasTimestampEverBeenWebRequested = true;
        SaveDataManager::Instance->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
    }
    // Called last, so listeners find the clock ready and the session record and first-time flag
    // already handed to the save.
    OnTimestampReady.Invoke(first);
}

void SecureTimeManager::SaveSessionTime() {
    if (!SaveDataManager::Instance) return;
    AnalyticsStore& record = SaveDataManager::Instance->PlayerAnalytics;
    record.LastSessionTimestamp = currentTimestamp;
    // 32 bits hold about 68 years of uptime in seconds.
    record.LastSessionSecondsSinceBoot = static_cast<int32_t>(SecondsSinceBoot());
    SaveDataManager::Instance->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
}

int64_t SecureTimeManager::SecondsSinceBoot() {
    return VanticCore::GetMillisecondsSinceBoot() / 1000;
}

// ---- the per-frame step

void SecureTimeManager::ManagedUpdate() {
    // Integrity: between steps only SetInitialTimestamp and DebugTimestampJump may move the clock.
    if (wasTimestampReady && currentTimestamp != prevTimestamp) {
        engine::Log::Warning("The secure clock was changed from outside; the change is undone.");
        // prevTimestamp still holds the value from the end of the last step, which makes it the
        // one to restore.
        currentTimestamp = prevTimestamp;
        OnIllegalTimestampModification.Invoke();
    }
    // Collects fractions of a second: 0.7 plus a frame of 0.5 gives 1.2, of which 1 goes to the
    // clock and 0.2 is kept for later frames.
    currentSubTimestamp += engine::Time::unscaledDeltaTime();
    if (currentSubTimestamp >= 1) {
        const auto whole = static_cast<int64_t>(currentSubTimestamp);
        currentTimestamp += whole;
        timeSinceLastTimestamp += static_cast<int32_t>(whole);
        currentSubTimestamp = std::min(currentSubTimestamp - static_cast<float>(whole), 5.0f);
    }
    // Must follow the tick, or the next step would treat the clock's own progress as an outside
    // change.
    prevTimestamp = currentTimestamp;
    wasTimestampReady = isTimestampReady;
}

// Shifts both copies so the jump passes the integrity check; a negative change moves the clock
// back.
void SecureTimeManager::DebugTimestampJump(int64_t change) {
    currentTimestamp += change;
    prevTimestamp += change;
}

// ---- derived values

engine::DateTime SecureTimeManager::TimestampToDateTime(int64_t timestamp) const {
    return epochStart.AddSeconds(static_cast<double>(timestamp));
}

// Weeks are counted from 1 January 1970, a Thursday, so the id changes on Thursdays at 00:00 UTC.
// For 1700000000 it is 2810.
int SecureTimeManager::GetUniqueWeekId() const {
    return isTimestampReady ? static_cast<int>(currentTimestamp / SecondsPerWeek) : -1;
}

int SecureTimeManager::GetUniqueDayId() const {
    return isTimestampReady ? static_cast<int>(currentTimestamp / SecondsPerDay) : -1;
}

int64_t SecureTimeManager::GetTimeUntilWeekIdChange() const {
    // Ranges from 1 to a full week: exactly at a change it returns 604800, not 0. For 1700000000
    // the remainder is 512000, which leaves 92800 seconds.
    return isTimestampReady ? SecondsPerWeek - currentTimestamp % SecondsPerWeek : -1;
}

int64_t SecureTimeManager::GetTimeUntilDayIdChange() const {
    return isTimestampReady ? SecondsPerDay - currentTimestamp % SecondsPerDay : -1;
}

// Days are not wrapped, the smaller units are: 92800 seconds become "1d 1h 46m 40s".
std::string SecureTimeManager::FormatDuration(int64_t s) {
    return std::to_string(s / 86400) + "d " + std::to_string(s / 3600 % 24) + "h " +
           std::to_string(s / 60 % 60) + "m " + std::to_string(s % 60) + "s";
}

std::string SecureTimeManager::GetFormattedTimeUntilWeekIdChange() const {
    return isTimestampReady ? FormatDuration(GetTimeUntilWeekIdChange()) : "<loading>";
}

std::string SecureTimeManager::GetOrdinal(int number) {
    const std::string text = std::to_string(number);
    if (number <= 0) return text;
    const int lastTwo = number % 100;
    // 11, 12 and 13 take "th" despite their last digit, also within larger numbers: 111 gives
    // "111th", while 21 gives "21st".
    if (lastTwo >= 11 && lastTwo <= 13) return text + "th";
    switch (number % 10) {
        case 1:
            return text + "st";
        case 2:
            return text + "nd";
        case 3:
            return text + "rd";
        default:
            return text + "th";
    }
}

void SecureTimeManager::WeekBounds(int weekOffset, engine::DateTime& start, engine::DateTime& end) const {
    // The next change lies strictly after the current time: 1700000000 gives 2811 * 604800 =
    // 1700092800, 16 November 2023. Offset 0 is therefore the running week, and -1 the one before.
    const int64_t nextChange = (currentTimestamp / SecondsPerWeek + 1) * SecondsPerWeek;
    end = TimestampToDateTime(nextChange + int64_t{weekOffset} * SecondsPerWeek);
    start = end.AddDays(-7);
}

std::string SecureTimeManager::GetWeekPeriod(int weekOffset) const {
    if (!isTimestampReady) return "<loading>";
    engine::DateTime start, end;
    WeekBounds(weekOffset, start, end);
    // The second day is the one on which the following week begins, so the week from 9 to 16
    // November reads "9th - 16th".
    return GetOrdinal(start.day) + " - " + GetOrdinal(end.day);
}

std::string SecureTimeManager::GetWeekPeriodMonthYear(int weekOffset) const {
    if (!isTimestampReady) return "<loading>";
    engine::DateTime start, end;
    WeekBounds(weekOffset, start, end);
    // A week from 28 December 2023 to 4 January 2024 shows both months abbreviated and the years
    // as "2023/2024"; a week within one month shows its full name and one year.
    std::string text = start.month == end.month
                           ? std::string(engine::Format::MonthName(start.month))
                           : std::string(engine::Format::AbbreviatedMonthName(start.month)) + "/" +
                                 std::string(engine::Format::AbbreviatedMonthName(end.month));
    text += " " + std::to_string(start.year);
    if (start.year != end.year) text += "/" + std::to_string(end.year);
    return text;
}

int64_t SecureTimeManager::GetTimeDifferenceBetweenLocalAndServer() const {
    // Positive when the server's time is ahead of the device's.
    return sessionWebTime - DeviceUtcSeconds();
}
