// Analytics: the formatting rule, reserved names in debug mode, the readiness gate and its queue, the
// readiness answers, and the sink of JSON lines.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "ServicesFixture.h"
#include "platform/sdk/LocalAnalyticsService.h"
#include "services/FirebaseAnalyticsManager.h"

namespace services_test {
namespace {

using Format = FirebaseAnalyticsManager::FormatType;
using Status = engine::AnalyticsService::DependencyStatus;

// Checks how analytics calls are shaped, held back and delivered, from the manager down to the
// local JSON sink. Names and values are normalised and cut by type, then sent at once or queued
// until the SDK says its dependencies are available; a failed answer drops the queue. Several
// tests stop the SDK double from answering by itself, log calls, invoke the pending answer by hand
// and step frames to see when each call goes out. Tests that start the services more than once
// replace the runtime and reset the manager's static state in between.
TEST(FixFormattingTest, NormalisesNamesAndValuesByType) {
    // Text is lower-cased and spaces become underscores, but a dot survives only in values: "12.5"
    // stays, while "0.5" in a parameter name becomes "0_5". Each replaced character gives its own
    // underscore, so the space and bracket in "Banner (Top).Slot" make two. The long inputs show
    // the limits: 40 for an event name, 100 for a parameter value, 24 for a property name, 36 for
    // a property value, and 24 for a type outside the enum.
    const struct {
        std::string input;
        Format type;
        std::string expected;
    } cases[] = {
        {"Crash Event", Format::EventName, "crash_event"},
        {"Map enter time: 12.5", Format::EventParameterValue, "map_enter_time:_12.5"},
        {"Map ID: 0.5", Format::EventParameterName, "map_id:_0_5"},
        {"Banner (Top).Slot", Format::EventName, "banner__top__slot"},
        {"1.5 Miles", Format::UserPropertyValue, "1.5_miles"},
        {"", Format::EventName, ""},
        {std::string(120, 'a'), Format::EventParameterValue, std::string(100, 'a')},
        {std::string(50, 'B'), Format::UserPropertyValue, std::string(36, 'b')},
        {std::string(50, 'x'), Format::UserPropertyName, std::string(24, 'x')},
        {std::string(50, 'x'), Format::EventName, std::string(40, 'x')},
        {std::string(50, 'x'), static_cast<Format>(9), std::string(24, 'x')},
    };
    // For the check after this loop, 39 letters and a two-byte "é" make 41 bytes in UTF-8, one
    // over the limit of 40. A plain cut at 40 would keep half of the character, so the whole of it
    // goes and 39 letters remain.
    for (const auto& c : cases)
        EXPECT_EQ(FirebaseAnalyticsManager::FixFormatting(c.input, c.type), c.expected) << c.input;
    // A cut never splits a character.
    EXPECT_EQ(FirebaseAnalyticsManager::FixFormatting(std::string(39, 'a') + "é", Format::EventName),
              std::string(39, 'a'));
}

class AnalyticsTest : public ServicesTest {};

TEST_F(AnalyticsTest, CallsBeforeReadinessAreSentAfterItInOrderOneFrameAfterReadiness) {
    StartCore();
    // Keeps the readiness callback in pendingAnswer, so the manager stays unready until the test
    // invokes it.
    analytics.answers = false;
    StartFirebase();
    Frames(1);
    FirebaseAnalyticsManager::LogEvent("Session Exit Stats", "Banner Impressions", "12 Banner Impressions");
    FirebaseAnalyticsManager::LogEvent("admob_ttl", "init_full", 2.5f);
    FirebaseAnalyticsManager::LogEvent("interstitial_ad_load_failed", "error", 3);
    FirebaseAnalyticsManager::LogEvent("Crash Event", "Map ID: 0", "");  // empty value: dropped at once
    Frames(3);
    EXPECT_TRUE(analytics.Events().empty());
    ASSERT_TRUE(analytics.pendingAnswer);

    analytics.pendingAnswer(Status::Available);
    Frames(1);  // the answer's drain: ready, app_open and the user id go out at once
    EXPECT_TRUE(firebase->isInitialised);
    EXPECT_EQ(analytics.Events(), std::vector<std::string>{"app_open"});
    // The user id goes out ahead of app_open. It shows up in calls but not in Events(), which is
    // why the event list above holds one entry.
    EXPECT_EQ(analytics.calls.front(), "user " + firebase->persistantUserId);
    Frames(1);  // the queue waits one frame
    // The queued calls keep the order they were made in and follow app_open. The float 2.5 reads
    // as 2.500000 and the int as 3; the Crash Event with its empty value is absent.
    EXPECT_EQ(
        analytics.Events(),
        (std::vector<std::string>{"app_open", "session_exit_stats banner_impressions=12_banner_impressions",
                                  "admob_ttl init_full=2.500000", "interstitial_ad_load_failed error=3"}));
    EXPECT_TRUE(FirebaseManager::functionQueue.empty());
    EXPECT_EQ(firebase->instanceId, "install-1");
    EXPECT_TRUE(log.Saw("Firebase initialised successfully! Instance id: install-1"));
}

TEST_F(AnalyticsTest, ReservedNamesAreRefusedOnlyInDebugMode) {
    // Both passes make the same three calls. Without debug the two reserved names reach the SDK
    // once each; with debug they are refused, and just the screen view gets through.
    for (bool debug : {false, true}) {
        analytics.calls.clear();
        log.lines.clear();
        StartCore();
        StartFirebase(debug);
        Frames(2);
        FirebaseAnalyticsManager::LogEvent("error");
        // Written with capitals and a space, yet refused in debug mode just as "error" is; when
        // let through it is sent as session_start.
        FirebaseAnalyticsManager::LogEvent("Session Start", "id", "x");
        FirebaseAnalyticsManager::LogScreen("error");  // screen views are never checked
        const auto events = analytics.Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "error"), debug ? 0 : 1) << debug;
        EXPECT_EQ(std::count(events.begin(), events.end(), "session_start id=x"), debug ? 0 : 1) << debug;
        EXPECT_EQ(std::count(events.begin(), events.end(), "screen_view screen_name=error"), 1) << debug;
        EXPECT_EQ(log.Saw("error is reserved for internal use and cannot be used as an event name!"), debug);
        // The new runtime is constructed before the assignment lets go of the old one, so the two
        // exist side by side for a moment. The manager's static state is reset after that, so the
        // next pass starts Firebase afresh.
        runtime_ = std::make_unique<engine::Runtime>();
        FirebaseManager::ResetForTests();
    }
}

TEST_F(AnalyticsTest, EveryFailedReadinessAnswerLogsItsLineAndDropsTheQueue) {
    const struct {
        Status status;
        const char* line;
    } cases[] = {
        {Status::UnavailableDisabled, "Google Play Services is disabled! Unable to initialise Firebase."},
        {Status::UnavailableInvalid, "Invalid Google Play Services setup! Unable to initialise Firebase."},
        {Status::UnavailableMissing, "Google Play Services not installed! Unable to initialise Firebase."},
        {Status::UnavailablePermission,
         "Google Play Services permission error! Unable to initialise Firebase."},
        {Status::UnavailableUpdateRequired,
         "Google Play Services update required! Unable to initialise Firebase."},
        {Status::UnavailableUpdating,
         "Google Play Services is currently updating! Unable to initialise Firebase."},
        {Status::UnavailableOther, "Unknown Google Play Services error! Unable to initialise Firebase."},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        StartCore();
        analytics.answers = false;
        StartFirebase();
        int done = 0;
        // Initialisation counts as done on failure too, and exactly once; code that waits for this
        // event would otherwise hang on a device without the services.
        FirebaseManager::OnFirebaseInitialisationDone.Add([&] { ++done; });
        Frames(1);
        // Made while the answer is still outstanding, so it is queued; it is the 1 in the "1
        // queued calls dropped" line expected below.
        FirebaseAnalyticsManager::LogEvent("rating_popup", "is_fun", "yes");
        analytics.pendingAnswer(c.status);
        Frames(2);
        EXPECT_TRUE(log.Saw(c.line)) << c.line;
        EXPECT_TRUE(log.Saw("1 queued calls dropped")) << c.line;
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(firebase->isInitialised);
        // Later calls are not kept either.
        FirebaseAnalyticsManager::LogEvent("rating_popup", "is_fun", "no");
        EXPECT_TRUE(FirebaseManager::functionQueue.empty());
        EXPECT_TRUE(analytics.Events().empty());
        runtime_ = std::make_unique<engine::Runtime>();
        FirebaseManager::ResetForTests();
    }
}

TEST_F(AnalyticsTest, ACheckThatCannotStartEndsInitialisationAndASilentSdkKeepsABoundedQueue) {
    StartCore();
    // The dependency check fails before any answer can come. The manager has to absorb that, log
    // the reason and still raise the done event once.
    analytics.throws = true;
    int done = 0;
    FirebaseManager::OnFirebaseInitialisationDone.Add([&] { ++done; });
    StartFirebase();
    Frames(2);
    EXPECT_TRUE(log.Saw("Failed to initialise firebase - no services"));
    EXPECT_EQ(done, 1);

    runtime_ = std::make_unique<engine::Runtime>();
    FirebaseManager::ResetForTests();
    log.lines.clear();
    StartCore();
    analytics.throws = false;
    analytics.answers = false;
    StartFirebase();
    Frames(1);
    // Goes ten calls past the limit. The queue stops growing at MaxQueuedActions, and the ten
    // refused calls share one log line instead of flooding the log while the SDK stays silent.
    for (size_t i = 0; i < FirebaseManager::MaxQueuedActions + 10; ++i)
        FirebaseAnalyticsManager::LogEvent("tick");
    EXPECT_EQ(FirebaseManager::functionQueue.size(), FirebaseManager::MaxQueuedActions);
    EXPECT_EQ(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const std::string& l) { return l.find("further calls are dropped") != l.npos; }),
        1);
}

TEST_F(AnalyticsTest, InstallationIdFailuresAreLoggedAndTheUserIdIsMadeOnce) {
    // Neither answer carries an id, so instanceId stays empty in both cases. The second has an
    // error text, which the log line repeats after its dash.
    const struct {
        engine::AnalyticsService::InstallationId answer;
        const char* line;
    } cases[] = {
        {{true, {}, {}}, "Firebase installations instance was null! Failed to get instance id"},
        {{false, {}, "offline"}, "Failed to get instance id, your device may not support firebase - offline"},
    };
    std::string firstId;
    for (const auto& c : cases) {
        log.lines.clear();
        analytics.installation = c.answer;
        StartCore();
        StartFirebase();
        Frames(2);
        EXPECT_TRUE(log.Saw(c.line));
        EXPECT_TRUE(firebase->instanceId.empty());
        // The GUID is made in the first session and read back after.
        EXPECT_EQ(firebase->isFirstSession, firstId.empty());
        // Stored in the first pass only, so the comparison below proves something in the second:
        // the id has to outlast the replaced runtime.
        if (firstId.empty()) firstId = firebase->persistantUserId;
        EXPECT_EQ(firebase->persistantUserId, firstId);
        // The text form of a GUID is 32 hex digits and 4 hyphens, 36 characters.
        EXPECT_EQ(firstId.size(), 36u);
        runtime_ = std::make_unique<engine::Runtime>();
        FirebaseManager::ResetForTests();
    }
}

TEST_F(AnalyticsTest, TheLocalSinkWritesOneFlushedJsonLinePerCall) {
    engine::LocalAnalyticsService sink;
    sink.LogEvent("session_exit_stats", {{"banner_impressions", std::string("12")}, {"miles", 2.5}});
    sink.SetUserProperty("app_store", "googleplay");
    // Read while the sink is still open: every line is already on disk.
    std::ifstream file(engine::LocalAnalyticsService::SinkPath());
    std::vector<nlohmann::json> lines;
    // The parser throws on a line that is not complete JSON, so a half-written line fails the test
    // here.
    for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "event");
    // Parameter types are kept: the text "12" stays a string in the file, while 2.5 is written as
    // a number.
    EXPECT_EQ(lines[0]["params"]["banner_impressions"], "12");
    EXPECT_EQ(lines[0]["params"]["miles"], 2.5);
    EXPECT_EQ(lines[1]["name"], "app_store");
}

TEST_F(AnalyticsTest, TheLocalReadinessCheckAnswersAsTheSettingSays) {
    engine::LocalAnalyticsService sdk;
    // The expected numbers are the enum values of DependencyStatus, so reordering that enum breaks
    // these cases even if the settings still work.
    const struct {
        const char* setting;
        int expected;  // -1: no answer
    } cases[] = {{"available", 0}, {"disabled", 1}, {"updating", 6}, {"other", 7}, {"never", -1}};
    for (const auto& c : cases) {
        engine::Settings::Override(engine::LocalAnalyticsService::ReadinessName, c.setting);
        // None of the expected statuses is -1, so it survives only if the callback never runs.
        int answered = -1;
        sdk.CheckAndFixDependencies([&](Status s) { answered = static_cast<int>(s); });
        EXPECT_EQ(answered, c.expected) << c.setting;
    }
    engine::Settings::Override(engine::LocalAnalyticsService::ReadinessName, "throw");
    // The exception comes out of the call itself, which is the path the manager has to handle
    // apart from a failed answer.
    EXPECT_THROW(sdk.CheckAndFixDependencies([](Status) {}), std::runtime_error);
}

}  // namespace
}  // namespace services_test
