// Server time: ordinals, durations and week periods; the fallback after a failure (with and without
// a reboot); and real requests to the dev server, with each of its faults.
#include "ServicesFixture.h"
#include "net/DevServerFixture.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Time.h"
#include "services/SecureTimeManager.h"

namespace services_test {
namespace {

// Checks SecureTimeManager from its text helpers and calendar sums up to live requests against the
// dev server. The clock gets its time from a direct call, from the server, or, when a request
// fails, from the last saved session and the seconds since boot; after that it advances with the
// frames. One fixture works without a network and sets times by hand, the other runs frames until
// the server's answer or the fallback makes the clock ready. The manager's events are static, so a
// test that adds a handler holding its own locals clears the event before it returns.
TEST(SecureTimeTextTest, OrdinalsAndDurations) {
    // 11 to 13 take "th" despite their last digit, also after a hundred (111, 112), while 21 to 23
    // follow the last digit again. Zero and negative numbers stay without a suffix.
    const std::pair<int, const char*> ordinals[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"}, {13, "13th"},
        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {111, "111th"}, {112, "112th"}, {0, "0"},     {-3, "-3"}};
    for (const auto& [n, text] : ordinals) EXPECT_EQ(SecureTimeManager::GetOrdinal(n), text) << n;
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
    EXPECT_EQ(SecureTimeManager::FormatDuration(90061), "1d 1h 1m 1s");
    // Days are the largest unit, so 604800 seconds read as 7 days, not a week, and units of zero
    // are still written.
    EXPECT_EQ(SecureTimeManager::FormatDuration(604800), "7d 0h 0m 0s");
}

class SecureTimeTest : public ServicesTest {
protected:
    // Adds a new clock to the current runtime. The batch ends as the function returns, so fields a
    // test sets afterwards are set outside it. A test that replaces the runtime calls this again.
    SecureTimeManager& Clock() {
        engine::Runtime::AwakeBatch batch;
        return *engine::GameObject::Create("time")->AddComponent<SecureTimeManager>();
    }
};

TEST_F(SecureTimeTest, WeekIdsAndPeriodsAcrossMonthsAndYears) {
    SecureTimeManager& time = Clock();
    // No frame has run and no time was set, so the clock answers with its "not ready" values.
    EXPECT_EQ(time.GetUniqueWeekId(), -1);
    EXPECT_EQ(time.GetFormattedTimeUntilWeekIdChange(), "<loading>");
    // Weeks run from Thursday to Thursday, and the period names both. For Tuesday 27 January 2026
    // that is the 22nd to the 29th; offset 1 moves on to 29 January to 5 February, and -4 goes
    // back 28 days to 25 December to 1 January. Month and year are doubled only where the two ends
    // differ.
    const struct {
        int64_t timestamp;
        int offset;
        const char* period;
        const char* monthYear;
    } cases[] = {
        {1767052800, 0, "25th - 1st", "Dec/Jan 2025/2026"},  // Tuesday 2025-12-30
        {1769472000, 0, "22nd - 29th", "January 2026"},      // Tuesday 2026-01-27
        {1769472000, 1, "29th - 5th", "Jan/Feb 2026"},
        {1769472000, -4, "25th - 1st", "Dec/Jan 2025/2026"},
    };
    for (const auto& c : cases) {
        // Setting the time again on the same clock replaces the earlier one. The last case leaves
        // 1769472000 behind, which the checks after the loop rely on.
        time.SetInitialTimestamp(c.timestamp, false);
        EXPECT_EQ(time.GetWeekPeriod(c.offset), c.period) << c.timestamp << " " << c.offset;
        EXPECT_EQ(time.GetWeekPeriodMonthYear(c.offset), c.monthYear) << c.timestamp << " " << c.offset;
    }
    // Tuesday 00:00: the week id changes on Thursday at 00:00, 2 days later.
    EXPECT_EQ(time.GetTimeUntilWeekIdChange(), 2 * 86400);
    EXPECT_EQ(time.GetFormattedTimeUntilWeekIdChange(), "2d 0h 0m 0s");
    EXPECT_EQ(time.GetUniqueDayId(), 1769472000 / 86400);
    // At exactly midnight a full day remains, not zero.
    EXPECT_EQ(time.GetTimeUntilDayIdChange(), 86400);
}

TEST_F(SecureTimeTest, TheClockTicksByUnscaledTimeAndUndoesChangesFromOutside) {
    SecureTimeManager& time = Clock();
    int illegal = 0;
    SecureTimeManager::OnIllegalTimestampModification.Add([&] { ++illegal; });
    // The clock settles on its own time in this frame, before the test puts a known one in its
    // place.
    Frames(1);
    time.SetInitialTimestamp(1769472000, false);
    engine::Time::SetTimeScale(0);  // paused: the clock runs on
    // Five frames of 0.25 s make 1.25 s, of which the timestamp shows the one whole second.
    Frames(5, 0.25f);
    EXPECT_EQ(time.GetTimestamp(), 1769472001);
    // A direct write to the field counts as tampering: the next frame restores the clock's own
    // time and raises the event once. With that frame 1.5 s have passed, so the seconds still read
    // 1.
    time.currentTimestamp += 3600;
    Frames(1, 0.25f);
    EXPECT_EQ(time.GetTimestamp(), 1769472001);
    EXPECT_EQ(illegal, 1);
    // A jump through this method is accepted: 60 more seconds, and the count of illegal changes
    // stays at 1.
    time.DebugTimestampJump(60);
    Frames(1, 0.25f);
    EXPECT_EQ(time.GetTimestamp(), 1769472061);
    EXPECT_EQ(illegal, 1);
    engine::Time::SetTimeScale(1);
    // The handler refers to the local counter, which ends with this test.
    SecureTimeManager::OnIllegalTimestampModification.Clear();
}

TEST_F(SecureTimeTest, OfflineTheTimeBuildsOnTheLastSessionAndAReboot) {
    engine::ManualClock clock;
    // This date lies before 1800000000, so the results expected from a saved session cannot come
    // from the device clock by accident.
    clock.SetUtc({2026, 3, 1, 12});
    engine::Clock::Set(&clock);
    const int64_t device = clock.UnixSeconds();
    // A boot counter lower than the saved one means a reboot. From 5000 to 6000 the clock adds the
    // difference of 1000; from 5000 down to 100 only the 100 seconds of the new boot are known to
    // have passed.
    const struct {
        int64_t lastTimestamp;
        int32_t lastBoot;
        double bootNow;
        int64_t expected;
    } cases[] = {
        {-1, -1, 100, device},                        // first run: the device clock
        {1800000000, 5000, 6000, 1800000000 + 1000},  // the same boot: the seconds since the save
        {1800000000, 5000, 100, 1800000000 + 100},    // rebooted since: the new boot's seconds
    };
    for (const auto& c : cases) {
        // Each case plays a new session in a new runtime, and StartCore points the save data at a
        // new component. The saved values and the boot counter have to be set before the clock's
        // first frame, which works out the time from them.
        runtime_ = std::make_unique<engine::Runtime>();
        StartCore();
        save->PlayerAnalytics.LastSessionTimestamp = c.lastTimestamp;
        save->PlayerAnalytics.LastSessionSecondsSinceBoot = c.lastBoot;
        clock.SetSecondsSinceBoot(c.bootNow);
        SecureTimeManager& time = Clock();
        Frames(1);
        EXPECT_TRUE(time.TimestampReady());
        EXPECT_EQ(time.GetTimestamp(), c.expected) << c.lastTimestamp << " " << c.bootNow;
        EXPECT_TRUE(log.Saw("Time request internet not reachable!"));
        // The time found is written back with its boot counter, so that the next session can build
        // on it.
        EXPECT_EQ(save->PlayerAnalytics.LastSessionTimestamp, c.expected);
        EXPECT_EQ(save->PlayerAnalytics.LastSessionSecondsSinceBoot, static_cast<int32_t>(c.bootNow));
        // A time worked out offline does not count as one the server has given.
        EXPECT_FALSE(save->PlayerAnalytics.HasTimestampEverBeenWebRequested);
    }
    // The installed clock is a local variable, so it must be taken out before the function ends.
    engine::Clock::Set(nullptr);
}

// Against the dev server's time service, with a save-data record to read and write.
class ServerTimeTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        // The loopback server counts as the internet, whatever interfaces the machine has.
        engine::Settings::Override(engine::NetworkSettings::ReachabilityName, "reachable");
        // Comes after the override, so that the new client starts with the network counted as
        // reachable.
        RestartClient();
        engine::Application::SetPersistentDataPath(dataDir_ + "/game");
        engine::PreferenceStore::Install(engine::PreferenceStore::Open(dataDir_ + "/game/prefs.sqlite"));
        engine::AnalyticsService::Install(&analytics);
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* core = engine::GameObject::Create("core");
        core->AddComponent<MainThreadDispatcher>();
        save = core->AddComponent<SaveDataManager>();
        save->EncryptionKey = "Kq7#mZ2!pX9&vR";
    }
    void TearDown() override {
        engine::AnalyticsService::Install(nullptr);
        engine::PreferenceStore::Install(nullptr);
        FirebaseManager::ResetForTests();
        DevServerFixture::TearDown();
    }
    // Tells the dev server how to spoil its answers to the time request; "none" ends the fault. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void Fault(const char* kind) {
        ASSERT_TRUE(Fetch(engine::HttpRequest::GetText(
                              Time(std::string("/control/fault?path=/gettime.php&fault=") + kind)))
                        .succeeded());
    }
    // Starts the clock and runs frames (of `dt` unscaled seconds) until it is ready. By default no
    // time passes, so the request's 5 s time-out never outruns a slow loopback answer.
    SecureTimeManager& Run(float dt = 0) {
        {
            engine::Runtime::AwakeBatch batch;
            time = engine::GameObject::Create("time")->AddComponent<SecureTimeManager>();
        }
        // A limit in real time: if the clock never gets ready the loop ends, and the caller's
        // check fails instead of the test hanging.
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!time->TimestampReady() && Clock::now() < end) {
            runtime_.Frame(dt);
            // Gives other threads a turn while the answer is on its way.
            std::this_thread::yield();
        }
        return *time;
    }

    RecordingAnalytics analytics;
    LogCapture log;
    SaveDataManager* save = nullptr;
    SecureTimeManager* time = nullptr;
};

TEST_F(ServerTimeTest, TheServersTimeIsTakenOnceItsTokenChecksOut) {
    bool first = false;
    SecureTimeManager::OnTimestampReady.Add([&](bool isFirst) { first = isFirst; });
    SecureTimeManager& clock = Run();
    ASSERT_TRUE(clock.TimestampReady());
    const int64_t now = engine::Clock::Get().UnixSeconds();
    // The few seconds of tolerance cover the time between the server's stamp and this reading.
    EXPECT_NEAR(static_cast<double>(clock.GetTimestamp()), static_cast<double>(now), 5);
    EXPECT_EQ(clock.sessionWebTime, clock.GetTimestamp());
    EXPECT_TRUE(first);
    EXPECT_TRUE(save->PlayerAnalytics.HasTimestampEverBeenWebRequested);
    // The failure messages in the next test all begin with these words, so their absence shows
    // that the fallback was not used.
    EXPECT_FALSE(log.Saw("Time request"));
    // The service key must not turn up in any log line.
    for (const auto& line : log.lines)
        EXPECT_EQ(line.find(engine::NetworkSettings::TimeServiceKey()), std::string::npos);
    SecureTimeManager::OnTimestampReady.Clear();
}

TEST_F(ServerTimeTest, EveryFaultFallsBackAndSaysWhy) {
    const struct {
        const char* fault;
        const char* line;
    } cases[] = {
        {"bad-json", "Time request invalid JSON! "},
        {"bad-token", "Time request invalid validation!"},
        {"early-time", "Time request timestamp out of range!"},
        {"late-time", "Time request timestamp out of range!"},
        {"status", "Time request download error - HTTP/1.1 500"},
        {"garbage", "Time request invalid response!"},
    };
    // Gives the fallback a recognisable time to build on. The result may be later, since seconds
    // since boot can be added, but never earlier.
    save->PlayerAnalytics.LastSessionTimestamp = 1800000000;
    for (const auto& c : cases) {
        // Emptied so that the line looked for belongs to this fault and not to the one before.
        log.lines.clear();
        Fault(c.fault);
        SecureTimeManager& clock = Run();
        ASSERT_TRUE(clock.TimestampReady()) << c.fault;
        EXPECT_TRUE(log.Saw(c.line)) << c.fault << ": " << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_GE(clock.GetTimestamp(), 1800000000) << c.fault;
        EXPECT_FALSE(save->PlayerAnalytics.HasTimestampEverBeenWebRequested) << c.fault;
        // The old clock is destroyed and a frame run before the next case adds its own. The saved
        // time is then set back, because the fallback stores the time it found.
        engine::Destroy(&clock.gameObject());
        runtime_.Frame(0.016f);
        save->PlayerAnalytics.LastSessionTimestamp = 1800000000;
    }
}

TEST_F(ServerTimeTest, AHangingServerTimesOutAfterFiveSecondsAndAnEmptyKeyIsRefused) {
    Fault("hang");
    // Half-second steps use up the five-second limit in about ten frames, without waiting that
    // long in reality.
    SecureTimeManager& clock = Run(0.5f);
    ASSERT_TRUE(clock.TimestampReady());
    EXPECT_TRUE(log.Saw("Time request timeout!"));
    engine::Destroy(&clock.gameObject());
    runtime_.Frame(0.016f);

    // The server answers normally again, so the missing key is the only reason left for the second
    // failure.
    Fault("none");
    engine::Settings::Override(engine::NetworkSettings::TimeServiceKeyName, "");
    log.lines.clear();
    SecureTimeManager& keyless = Run();
    // Even without a key the clock gets ready, through the same fallback as after a failed
    // request.
    ASSERT_TRUE(keyless.TimestampReady());
    EXPECT_TRUE(log.Saw("Time request has no time-service key!"));
    EXPECT_FALSE(save->PlayerAnalytics.HasTimestampEverBeenWebRequested);
}

}  // namespace
}  // namespace services_test
