// Store detection (store kinds, portal stores, clean names, the store-information file) and push
// messaging (topic outcomes, who a message must come from, what it targets and which links open).
#include <filesystem>
#include <fstream>

#include "ServicesFixture.h"
#include "platform/engine/Time.h"
#include "platform/sdk/LocalMessagingService.h"
#include "services/CrossPlatformManager.h"
#include "services/FirebaseMessagingManager.h"

namespace services_test {
namespace {

using StoreKind = CrossPlatformManager::StoreKind;
using UDPStore = CrossPlatformManager::UDPStore;

// Checks which store CrossPlatformManager believes the game came from, and which push messages
// FirebaseMessagingManager acts on. Store tests write the store-information file first and then
// add the manager, so that the file is there when it starts. Messaging tests build on the same
// helpers, because a message can be meant for one store only: they start the services, deliver a
// message through the local messaging service, run a frame and look at the log, the opened links
// and the quit flag. Outcomes of the SDKs are chosen through settings before start-up.
class StoreTest : public ServicesTest {
protected:
    // Adds the manager for a store number; the table below shows 1 as Amazon, 2 as the portal, and
    // 0 and 3 as Google Play. A portal store name is written to the file first; an empty name
    // writes nothing and leaves a file already there alone. The name goes into the JSON unescaped,
    // so it must not contain quotes.
    CrossPlatformManager* Stores(int target, const std::string& udpStore = {}) {
        if (!udpStore.empty())
            WriteStoreFile(R"({"key":"s3cr3t-key","udpStore":")" + udpStore +
                           R"(","udpClientId":"client","cloudProjectId":"project"})");
        engine::Runtime::AwakeBatch batch;
        auto* stores = engine::GameObject::Create("stores")->AddComponent<CrossPlatformManager>();
        stores->targetAndroidStore = target;
        stores->debugLogging = true;
        return stores;
    }
    void WriteStoreFile(const std::string& text) {
        // Opening an output file does not create missing directories, so the parent is made first.
        std::filesystem::create_directories(
            std::filesystem::path(CrossPlatformManager::StoreInformationPath()).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a manager can read it.
        std::ofstream(CrossPlatformManager::StoreInformationPath()) << text;
    }
};

TEST_F(StoreTest, StoreKindsPortalStoresAndTheirCleanNames) {
    // Portal names are matched without regard to case, as "huawei" and "XiaomiStoreCn" show. With
    // the generic flag, Shareit and an unknown portal become "app store"; without it they read
    // "Shareit" and "Unknown". The other stores have one name for both.
    const struct {
        int target;
        std::string udpStore;
        StoreKind kind;
        UDPStore portal;
        std::string cleanGeneric, clean;
    } cases[] = {
        {0, "", StoreKind::GooglePlay, UDPStore::UNKNOWN, "Google Play Store", "Google Play Store"},
        {3, "", StoreKind::GooglePlay, UDPStore::UNKNOWN, "Google Play Store", "Google Play Store"},
        {1, "", StoreKind::AmazonAppStore, UDPStore::UNKNOWN, "Amazon App Store", "Amazon App Store"},
        {2, "huawei", StoreKind::UDP, UDPStore::HUAWEI, "Huawei AppGallery Store", "Huawei AppGallery Store"},
        {2, "SHAREIT", StoreKind::UDP, UDPStore::SHAREIT, "app store", "Shareit"},
        {2, "XiaomiStoreCn", StoreKind::UDP, UDPStore::XIAOMISTORECN, "Mi GetApps Store", "Mi GetApps Store"},
        {2, "nostore", StoreKind::UDP, UDPStore::UNKNOWN, "app store", "Unknown"},
    };
    for (const auto& c : cases) {
        // Each case starts without the file of the case before it.
        std::filesystem::remove(CrossPlatformManager::StoreInformationPath());
        Stores(c.target, c.udpStore);
        // No frame has run yet: the static getters answer as soon as the manager has been added.
        EXPECT_EQ(CrossPlatformManager::GetActiveStore(), c.kind) << c.target << c.udpStore;
        EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), c.portal) << c.udpStore;
        EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(true), c.cleanGeneric) << c.udpStore;
        EXPECT_EQ(CrossPlatformManager::GetCleanStoreName(false), c.clean) << c.udpStore;
        // Drops this case's manager before the next one is added.
        runtime_ = std::make_unique<engine::Runtime>();
    }
}

TEST_F(StoreTest, InitialisationReportsTheStoreAndMasksTheFileKey) {
    StartCore();
    // Analytics is started before the store manager, so that it is there to receive the store's
    // event and property.
    StartFirebase();
    int finished = 0;
    CrossPlatformManager::OnStoreInitializeFinished.Add([&] { ++finished; });
    CrossPlatformManager* stores = Stores(2, "huawei");
    Frames(4);
    EXPECT_TRUE(stores->hasInitialized);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(stores->udpStoreInfo.cloudProjectId, "project");
    EXPECT_TRUE(log.Saw("udp.json loaded successfully"));
    EXPECT_TRUE(log.Saw("udp.json loaded with contents:"));
    // The file's contents are logged, yet the key written by Stores must not appear in any line.
    for (const auto& line : log.lines) EXPECT_EQ(line.find("s3cr3t-key"), std::string::npos) << line;
    const auto events = analytics.Events();
    // The portal store is reported twice: as an event, and below as a user property.
    EXPECT_NE(std::find(events.begin(), events.end(), "app_store name=huawei"), events.end());
    EXPECT_NE(std::find(analytics.calls.begin(), analytics.calls.end(), "property app_store=huawei"),
              analytics.calls.end());
    // The handler counts into a local variable, so it must not outlive the test.
    CrossPlatformManager::OnStoreInitializeFinished.Clear();
}

TEST_F(StoreTest, AFailedPortalServiceStillFinishesAndAMissingFileKeepsTheStoreUnknown) {
    // Both overrides come before the manager is created, so that its start-up meets the failure.
    engine::Settings::Override("sdk.store.init", "failed");
    engine::Settings::Override("sdk.store.init_error", "no portal");
    StartCore();
    std::vector<std::string> order;
    CrossPlatformManager::OnStoreInitializeFailed.Add(
        [&](const std::string& e) { order.push_back("failed " + e); });
    CrossPlatformManager::OnStoreInitializeFinished.Add([&] { order.push_back("finished"); });
    // Target 2 without a name: a portal build whose store-information file is missing.
    CrossPlatformManager* stores = Stores(2);
    Frames(3);
    // The finished event fires even though nothing was initialised, so code waiting for it must
    // look at this flag to learn whether the store works.
    EXPECT_FALSE(stores->hasInitialized);
    // The order matters: listeners hear the reason for the failure before they hear that start-up
    // is over.
    EXPECT_EQ(order, (std::vector<std::string>{"failed no portal", "finished"}));
    EXPECT_TRUE(log.Saw("Store Initialization Failed - no portal"));
    EXPECT_TRUE(log.Saw("must be rebuilt through the distribution portal"));
    EXPECT_EQ(CrossPlatformManager::GetActiveUDPStore(), UDPStore::UNKNOWN);
    CrossPlatformManager::OnStoreInitializeFailed.Clear();
    CrossPlatformManager::OnStoreInitializeFinished.Clear();
}

class MessagingTest : public StoreTest {
protected:
    void SetUp() override {
        // Goes first, because the base resets the settings and would wipe the sender id set below.
        StoreTest::SetUp();
        engine::MessagingService::Install(&messaging);
        // Messages with this sender count as coming from the game itself; 9999 below stands for a
        // foreign one.
        engine::Settings::Override(FirebaseMessagingManager::SenderIdName, "4242");
    }
    void TearDown() override {
        engine::MessagingService::Install(nullptr);
        StoreTest::TearDown();
    }
    // Starts the services and returns the messaging manager. No test adds that manager itself: it
    // has to be there after the three frames, as the pointer is used without a check.
    FirebaseMessagingManager& Ready() {
        StartCore();
        StartFirebase();
        Frames(3);
        return *FirebaseMessagingManager::instance;
    }
    // The message is handed over first and the frame after it lets the manager act, so results can
    // be read on return.
    void Deliver(engine::PushMessage message) {
        messaging.Deliver(message);
        Frames(1);
    }
    engine::LocalMessagingService messaging;
};

TEST_F(MessagingTest, TopicOutcomesAreStoredOrReported) {
    const struct {
        const char* outcome;
        int stored;  // -1: nothing stored
        const char* line;
    } cases[] = {
        {"ok", 1, "Subscribed to topic: REMOTE_CONFIG"},
        {"faulted", -1, "Failed to subscribe to topic: REMOTE_CONFIG - Error: Failed with error: "},
        {"cancelled", -1, "Failed to subscribe to topic: REMOTE_CONFIG - Error: Cancelled"},
    };
    for (const auto& c : cases) {
        // Chosen before Ready, because the subscription to REMOTE_CONFIG is made during start-up.
        engine::Settings::Override(engine::LocalMessagingService::TopicOutcomeName, c.outcome);
        // A subscription stored in the round before would otherwise pass for a result of this one.
        engine::PreferenceStore::Get().DeleteAll();
        log.lines.clear();
        analytics.calls.clear();
        Ready();
        EXPECT_TRUE(log.Saw(c.line)) << c.outcome;
        // The default of -1 tells "nothing stored" from a stored 0, so a failed request must leave
        // no entry behind.
        EXPECT_EQ(engine::PreferenceStore::Get().GetInt("firebase_messaging_state_REMOTE_CONFIG", -1),
                  c.stored);
        // The topic "main" ends up stored as 1 in all three rounds, even where REMOTE_CONFIG
        // fails.
        EXPECT_EQ(engine::PreferenceStore::Get().GetInt("firebase_messaging_state_main"), 1);
        const bool crashLogged =
            std::any_of(analytics.calls.begin(), analytics.calls.end(),
                        [](const std::string& l) { return l.starts_with("crash Subscribe - "); });
        // A crash-log line is expected exactly when the subscription failed.
        EXPECT_EQ(crashLogged, c.stored < 0) << c.outcome;
        // A new runtime and a reset FirebaseManager let the next Ready start from the beginning.
        runtime_ = std::make_unique<engine::Runtime>();
        FirebaseManager::ResetForTests();
    }
    engine::Settings::Override(engine::LocalMessagingService::TopicOutcomeName, "ok");
    Ready();
    FirebaseMessagingManager::Unsubscribe("news");
    Frames(1);
    // A topic counts as subscribed until it has been given up: "news" was unsubscribed and gives
    // false, while one never asked about gives true.
    EXPECT_FALSE(FirebaseMessagingManager::IsSubscribed("news"));
    EXPECT_TRUE(FirebaseMessagingManager::IsSubscribed("never_asked"));
    // The log says that a token came, but the lines below make sure that the token itself is not
    // written out.
    EXPECT_TRUE(log.Saw("Received a push messaging registration token."));
    for (const auto& line : log.lines)
        EXPECT_EQ(line.find(FirebaseMessagingManager::instance->registrationToken), std::string::npos);
}

TEST_F(MessagingTest, AnOpenedMessageForEveryStoreQuitsAndOpensItsLinkAtQuit) {
    Stores(1);  // the Amazon Appstore: "all" reaches it too
    FirebaseMessagingManager& manager = Ready();
    // The fields are the sender, whether the player opened the message from the system tray, and
    // its data. "ALL" in capitals must match as well.
    messaging.Deliver({"4242", true, {{"store", "ALL"}, {"url", "https://example.com/offer"}}});
    runtime_->Frame(0.02f);  // the message is handled, the app quits, the link opens while quitting
    // One click lock is held while the app quits.
    EXPECT_EQ(clickLock->activeClickLockCount(), 1);
    EXPECT_TRUE(engine::Application::isQuitting());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/offer"});
    // The link is cleared once it has been opened, so it is not left waiting.
    EXPECT_TRUE(manager.pendingURL.empty());
}

TEST_F(MessagingTest, MessagesActOnlyFromTheSenderOrSubscribedTopicsForThisStoreWithSafeLinks) {
    // All rows but the last break one rule each: not opened by the player, a foreign sender or
    // topic, another store or an unknown one, or a link of the wrong kind. The last row is
    // accepted but has no link, so its data is only logged. "/topics/unknown" is refused although
    // IsSubscribed answers true for a topic never asked about.
    const struct {
        engine::PushMessage message;
        const char* line;
    } ignored[] = {
        {{"4242", false, {{"url", "https://a.example"}}}, "Message wasn't opened via system tray.. ignoring"},
        {{"9999", true, {{"url", "https://a.example"}}}, "not from this game's sender or topics"},
        {{"/topics/unknown", true, {{"url", "https://a.example"}}}, "not from this game's sender or topics"},
        {{"4242", true, {{"store", "AmazonAppStore"}, {"url", "https://a.example"}}},
         "Message not targetting this store"},
        {{"4242", true, {{"store", "Nowhere"}, {"url", "https://a.example"}}},
         "Message not targetting this store"},
        {{"4242", true, {{"url", "http://a.example"}}}, "not https or a store link"},
        {{"4242", true, {{"url", "file:///etc/passwd"}}}, "not https or a store link"},
        {{"/topics/REMOTE_CONFIG", true, {{"offer", "7"}}}, "Data dump: KEY[offer] VALUE[7]"},
    };
    Ready();
    // All rows run in one session, so a row that quits the app or opens a link shows up at once.
    for (const auto& c : ignored) {
        log.lines.clear();
        Deliver(c.message);
        EXPECT_TRUE(log.Saw(c.line)) << c.line;
        EXPECT_TRUE(opened.empty()) << c.line;
        EXPECT_FALSE(engine::Application::isQuitting()) << c.line;
    }
    // The counterpart to the refusals: a subscribed topic, the right store and a store link do
    // open. No store manager was added, and the game then counts as coming from Google Play. It
    // comes last because a message with a link makes the app quit.
    Deliver({"/topics/REMOTE_CONFIG", true, {{"store", "GooglePlay"}, {"url", "market://details?id=x"}}});
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=x"});
}

TEST_F(MessagingTest, PortalMessagesMustNameThisPortalStore) {
    Stores(2, "huawei");
    Ready();
    // The store kind matches but the portal store does not, which is enough to refuse the message.
    Deliver({"4242",
             true,
             {{"store", "UDP"}, {"udp_store", "SAMSUNGGALAXYSTORE"}, {"url", "https://a.example"}}});
    EXPECT_TRUE(log.Saw("Message not targetting this udp store, ignoring.."));
    EXPECT_TRUE(opened.empty());
    // "HUAWEI" matches the "huawei" in the file, so the same message with the right portal name
    // opens its link.
    Deliver({"4242", true, {{"store", "UDP"}, {"udp_store", "HUAWEI"}, {"url", "https://a.example"}}});
    EXPECT_EQ(opened, std::vector<std::string>{"https://a.example"});
}

}  // namespace
}  // namespace services_test
