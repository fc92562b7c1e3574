// The desktop stand-ins of the phone's SDKs, as their settings drive them: the review service's
// answers, the share sheet's desktop actions, the messaging launch message and topic outcomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/device/FileOpener.h"
#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/LocalMessagingService.h"
#include "platform/sdk/LocalPermissionService.h"
#include "platform/sdk/LocalReviewService.h"
#include "platform/sdk/LocalShareService.h"

namespace {

// Drives the local SDK services through settings and checks what each one hands to its callback or
// to the desktop. The fixture replaces the path opener and the clipboard with recorders, so a
// share leaves its result in the fixture's fields instead of acting on the machine. A test sets an
// override, calls the service and checks the captured answer straight after the call, so the
// services have to answer before they return. Settings are reset on both sides of a test, and the
// recorders are taken out after it.
class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::ResetForTests();
        engine::FileOpener::SetPathOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        engine::FileOpener::SetClipboard([this](const std::string& text) {
            clipboard = text;
            return true;
        });
    }
    void TearDown() override {
        // The recorders capture this fixture, so they have to go before it is destroyed; a later
        // open or copy would otherwise call into a dead object.
        engine::FileOpener::SetPathOpener(nullptr);
        engine::FileOpener::SetClipboard(nullptr);
        engine::Settings::ResetForTests();
    }
    std::vector<std::string> opened;
    std::string clipboard;
};

TEST_F(LocalServicesTest, TheReviewServiceAnswersAHandleANamedErrorOrNothing) {
    using Code = engine::ReviewService::ErrorCode;
    engine::LocalReviewService review;
    const struct {
        const char* mode;
        const char* error;
        std::optional<Code> expected;  // nothing: no answer
    } cases[] = {{"ok", "", Code::NoError},
                 {"error", "", Code::PlayStoreNotFound},
                 {"error", "NoActiveNetwork", Code::NoActiveNetwork},
                 {"silent", "", std::nullopt}};
    for (const auto& c : cases) {
        engine::Settings::Override(engine::LocalReviewService::RequestName, c.mode);
        // An empty error leaves the name unset, so the second case shows what error mode answers
        // by default: PlayStoreNotFound. The name set by the third case is still there for the
        // fourth, where silent mode gives no answer at all.
        if (*c.error) engine::Settings::Override(engine::LocalReviewService::ErrorCodeName, c.error);
        std::optional<Code> answered;
        bool gotHandle = false;
        review.RequestReviewFlow([&](Code code, std::optional<engine::ReviewService::Handle> handle) {
            answered = code;
            gotHandle = handle.has_value();
        });
        EXPECT_EQ(answered, c.expected) << c.mode << c.error;
        // An empty optional is not equal to NoError, so silent mode expects no handle either; only
        // the ok case yields one.
        EXPECT_EQ(gotHandle, c.expected == Code::NoError) << c.mode;
    }
    EXPECT_EQ(engine::ReviewService::ErrorName(Code::NoActiveNetwork), "NoActiveNetwork");
}

TEST_F(LocalServicesTest, TheShareSheetOpensTheFileFolderOrCopiesThePath) {
    const std::string dir = std::filesystem::temp_directory_path().string();
    engine::LocalShareService share;
    engine::ShareIntent photo{"image/png", "Drivora", "look", dir + "/SharePhoto_1.png", true, "Share Via"};
    EXPECT_TRUE(share.Share(photo));
    // The default action opens the folder that holds the file, not the file. The photo is never
    // created, so the share must not depend on its being there.
    EXPECT_EQ(opened, std::vector<std::string>{std::filesystem::path(dir).lexically_normal().string()});

    engine::Settings::Override(engine::LocalShareService::ActionName, "copy_path");
    EXPECT_TRUE(share.Share(photo));
    EXPECT_EQ(clipboard, photo.streamPath);
    // With an empty streamPath there is no path to copy, so the same setting puts the text on the
    // clipboard.
    EXPECT_TRUE(share.Share({"text/plain", "s", "just text", "", false, ""}));
    EXPECT_EQ(clipboard, "just text");
    // The folder opener itself refuses what does not exist.
    engine::FileOpener::SetPathOpener(nullptr);
    EXPECT_FALSE(engine::FileOpener::OpenPath(dir + "/no/such/folder"));
}

TEST_F(LocalServicesTest, PermissionsAnswerAsAPhoneWould) {
    engine::LocalPermissionService permissions;
    const char* permission = "android.permission.READ_MEDIA_IMAGES";
    // With no answer configured the permission counts as held; once the setting names an answer,
    // it is withheld until requested.
    EXPECT_TRUE(permissions.HasUserAuthorizedPermission(permission));
    // The grant comes last because it outlasts its request: each pass first expects the permission
    // not to be held, and a case placed after the grant would start with it held.
    const std::pair<const char*, engine::PermissionService::Answer> cases[] = {
        {"deny", engine::PermissionService::Answer::Denied},
        {"deny_forever", engine::PermissionService::Answer::DeniedAndDontAskAgain},
        {"grant", engine::PermissionService::Answer::Granted}};
    for (const auto& [mode, expected] : cases) {
        engine::Settings::Override(engine::LocalPermissionService::AnswerName, mode);
        EXPECT_FALSE(permissions.HasUserAuthorizedPermission(permission)) << mode;
        std::optional<engine::PermissionService::Answer> answer;
        permissions.RequestUserPermission(permission, [&](auto a) { answer = a; });
        EXPECT_EQ(answer, expected) << mode;
    }
    EXPECT_TRUE(permissions.HasUserAuthorizedPermission(permission)) << "granted for the rest of the run";
}

TEST_F(LocalServicesTest, MessagingDeliversTheLaunchMessageAndInjectedOnes) {
    engine::Settings::Override(engine::LocalMessagingService::LaunchMessageName,
                               R"({"from":"4242","opened":true,"data":{"store":"all","count":3}})");
    engine::LocalMessagingService messaging;
    std::vector<engine::PushMessage> received;
    std::string token;
    // The result tells whether a handler took the message. This one is not kept for later either:
    // after the handlers are set, the single message received is the launch message.
    EXPECT_FALSE(messaging.Deliver({"x", false, {}})) << "nobody listens yet";
    messaging.SetHandlers([&](const std::string& t) { token = t; },
                          [&](const engine::PushMessage& m) { received.push_back(m); });
    // Setting the handlers hands over both the token and the launch message during the call, so no
    // frame has to pass. The launch message setting was made before the service was constructed.
    EXPECT_EQ(token.size(), 32u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].from, "4242");
    EXPECT_TRUE(received[0].notificationOpened);
    EXPECT_EQ(received[0].data.at("store"), "all");
    // The JSON number 3 arrives as text, so a handler that needs a count has to parse it.
    EXPECT_EQ(received[0].data.at("count"), "3");
    EXPECT_TRUE(messaging.Deliver({"/topics/news", false, {}}));
    EXPECT_EQ(received.size(), 2u);
}

}  // namespace
