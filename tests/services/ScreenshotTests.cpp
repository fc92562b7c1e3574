// Screenshots and sharing: the storage permission's paths, the photo written under its server-time
// name with the frame shown while it is taken, and the shares that follow.
#include <filesystem>
#include <fstream>

#include "ServicesFixture.h"
#include "platform/device/DesktopNativePlugin.h"
#include "platform/device/FileOpener.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture2D.h"
#include "platform/sdk/LocalPermissionService.h"
#include "platform/sdk/ShareService.h"
#include "services/ScreenshotManager.h"
#include "services/SecureTimeManager.h"
#include "services/ShareManager.h"

namespace services_test {
namespace {

// Runs ScreenshotManager and ShareManager frame by frame, with recorders and local services in
// place of the platform's share sheet, permission dialog and settings page. A capture starts with
// a call, passes through the permission popup where an answer is needed, and is judged after some
// frames by the saved PNG, the overlay and the recorded shares. The fixture installs its own
// members as process-wide services, so its teardown has to uninstall them before they are
// destroyed. Permission answers and API levels travel through settings, which a test sets before
// it starts the capture.
class RecordingShare : public engine::ShareService {
public:
    std::vector<engine::ShareIntent> shares;
    std::vector<std::string> scanned;
    bool Share(const engine::ShareIntent& intent) override {
        shares.push_back(intent);
        return true;
    }
    void ScanMediaFile(const std::string& path) override { scanned.push_back(path); }
};

class ScreenshotTest : public ServicesTest {
protected:
    // The base goes first: it resets the settings and creates the runtime that the renderer and
    // the game objects below need.
    void SetUp() override {
        ServicesTest::SetUp();
        engine::PermissionService::Install(&permissions);
        engine::ShareService::Install(&share);
        // Settings pages are recorded rather than opened on the machine that runs the tests;
        // returning true reports success to the caller.
        engine::FileOpener::SetPathOpener([this](const std::string& path) {
            openedPaths.push_back(path);
            return true;
        });
        renderer_ =
            std::make_unique<engine::RenderSystem>(*runtime_, std::make_unique<engine::NullRenderBackend>());
        auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
        camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
        StartCore();
        // The batch stays open until SetUp returns, so both components and the overlay field are
        // in place before it ends.
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* object = engine::GameObject::Create("services");
        clock = object->AddComponent<SecureTimeManager>();
        screenshots = object->AddComponent<ScreenshotManager>();
        screenshots->screenshotOverlay = engine::GameObject::Create("frame");
        // The overlay starts hidden, so a test that sees it active knows the capture switched it
        // on.
        screenshots->screenshotOverlay->SetActive(false);
    }
    void TearDown() override {
        // The renderer was built on a reference to the runtime, which the base TearDown destroys,
        // so it has to go first.
        renderer_.reset();
        engine::FileOpener::SetPathOpener(nullptr);
        engine::ShareService::Install(nullptr);
        engine::PermissionService::Install(nullptr);
        ServicesTest::TearDown();
    }
    // Sets what the permission service will answer and which Android API level the device reports.
    // Call it before the capture that should meet these values; they stay in force until changed
    // or until the fixture resets the settings.
    void Answer(const char* permissionAnswer, int apiLevel) {
        engine::Settings::Override(engine::LocalPermissionService::AnswerName, permissionAnswer);
        engine::Settings::Override(engine::DesktopNativePlugin::ApiLevelName, std::to_string(apiLevel));
    }
    // The size of the PNG at `path`.
    static std::pair<int, int> PngSize(const std::string& path) {
        // The whole file is decoded into a 1 by 1 texture that takes the image's size on loading.
        // When decoding fails the result is 0 by 0, which matches no size the tests expect.
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        engine::Texture2D texture(1, 1);
        if (!texture.LoadImage(bytes)) return {0, 0};
        return {texture.width(), texture.height()};
    }

    // The address of this member and of the recorder below is handed to Install, so both have to
    // outlive the installation that TearDown ends.
    engine::LocalPermissionService permissions;
    RecordingShare share;
    std::vector<std::string> openedPaths;
    std::unique_ptr<engine::RenderSystem> renderer_;
    SecureTimeManager* clock = nullptr;
    ScreenshotManager* screenshots = nullptr;
};

TEST(StoragePermissionTest, TheApiLevelPicksThePermission) {
    // Level 33 is the border: 33 and 34 ask for the media permission, 32 still for the old storage
    // permission.
    EXPECT_EQ(ScreenshotManager::StoragePermission(33), "android.permission.READ_MEDIA_IMAGES");
    EXPECT_EQ(ScreenshotManager::StoragePermission(34), "android.permission.READ_MEDIA_IMAGES");
    EXPECT_EQ(ScreenshotManager::StoragePermission(32), "android.permission.WRITE_EXTERNAL_STORAGE");
}

TEST_F(ScreenshotTest, APhotoIsWrittenUnderTheServerTimeAndSharedWithTheFrameShownOnlyMeanwhile) {
    Frames(2);
    // Replaces the time the clock found for itself in the first frames, so that the file name is
    // known beforehand.
    clock->SetInitialTimestamp(1769472000, false);
    // A rectangle at 20, 90, 300 wide and 200 high; the last argument asks for a share after the
    // save.
    screenshots->CaptureScreenshot(20, 90, 300, 200, true);
    bool frameSeen = false;
    for (int i = 0; i < 8; ++i) {
        // A step of 0 keeps the server time at the same second however many frames the capture
        // takes, so the name stays predictable.
        Frames(1, 0);
        // The overlay is up for only part of the capture, so each frame is looked at and the
        // results are joined; one look at the end would miss it.
        frameSeen |= screenshots->screenshotOverlay->activeSelf();
    }
    EXPECT_TRUE(frameSeen);
    EXPECT_FALSE(screenshots->screenshotOverlay->activeSelf());
    const std::string path = (dir_ / "SharePhoto_1769472000.png").string();
    EXPECT_EQ(screenshots->lastSavedPath, path);
    EXPECT_EQ(PngSize(path), std::make_pair(300, 200));
    EXPECT_EQ(share.scanned, std::vector<std::string>{path});
    // An ASSERT, because the lines below index the first share and must not run on an empty list.
    ASSERT_EQ(share.shares.size(), 1u);
    EXPECT_EQ(share.shares[0].type, "image/png");
    EXPECT_EQ(share.shares[0].streamPath, path);
    EXPECT_EQ(share.shares[0].subject, "Drivora");
    EXPECT_EQ(share.shares[0].chooserTitle, "Share Via");
    EXPECT_TRUE(share.shares[0].text.starts_with("Check out my bike in Drivora!\nBike customisation"));
    EXPECT_TRUE(
        share.shares[0].text.ends_with("Play for free - https://vantic.invalid/launch/com.vantic.drivora"));

    // A second photo in the same second takes the same name and replaces the first.
    screenshots->CaptureScreenshot(0, 0, 64, 32, false);
    Frames(8, 0);
    EXPECT_EQ(PngSize(path), std::make_pair(64, 32));
    // Still the one share from the first photo, as the second capture passed false.
    EXPECT_EQ(share.shares.size(), 1u);
}

TEST_F(ScreenshotTest, AGrantedRequestRetakesThePhotoWithTheFirstRectangle) {
    Answer("grant", 33);
    Frames(2);
    screenshots->CaptureScreenshot(10, 20, 120, 80, false);
    // Without the permission the capture stops at this popup, and nothing is saved until the
    // player chooses CONTINUE.
    EXPECT_EQ(PopupTitle(), "STORAGE PERMISSION NEEDED");
    EXPECT_EQ(popup->YesLabel->text(), "CONTINUE");
    EXPECT_EQ(popup->NoLabel->text(), "CANCEL");
    EXPECT_TRUE(screenshots->lastSavedPath.empty());
    popup->OnYesClick();
    Frames(10, 0);
    ASSERT_FALSE(screenshots->lastSavedPath.empty());
    // The test asks for a capture only once, so a 120 by 80 file shows that the first rectangle
    // was kept while the permission was requested.
    EXPECT_EQ(PngSize(screenshots->lastSavedPath), std::make_pair(120, 80));
}

TEST_F(ScreenshotTest, RefusedPermissionsExplainAndOfferTheSettingsPage) {
    // The API level matters only for a plain refusal: at 32 it gets the message alone, at 33 it
    // also offers the settings page. A permanent refusal offers the page at both levels.
    const struct {
        const char* answer;
        int apiLevel;
        const char* title;
        bool offersSettings;
    } cases[] = {
        {"deny", 32, "WRITE PERMISSION DENIED!", false},
        {"deny", 33, "WRITE PERMISSION DENIED!", true},
        {"deny_forever", 32, "WRITE PERMISSION PERMANENTLY DENIED!", true},
        {"deny_forever", 33, "WRITE PERMISSION PERMANENTLY DENIED!", true},
    };
    Frames(2);
    for (const auto& c : cases) {
        // The four cases share one fixture, so the list is emptied to count only what this case
        // opens.
        openedPaths.clear();
        Answer(c.answer, c.apiLevel);
        screenshots->CaptureScreenshot(0, 0, 10, 10, true);
        popup->OnYesClick();  // CONTINUE
        // One frame lets the answer arrive and the second popup take the place of the first.
        Frames(1, 0);
        EXPECT_EQ(PopupTitle(), c.title) << c.answer << c.apiLevel;
        if (c.offersSettings) {
            EXPECT_EQ(popup->YesLabel->text(), "OPEN APP SETTINGS");
            EXPECT_EQ(popup->NoLabel->text(), "CLOSE");
        }
        // The same button is pressed in every case: it opens one settings page where that was
        // offered, and nothing after a plain refusal at level 32.
        popup->OnYesClick();
        EXPECT_EQ(openedPaths.size(), c.offersSettings ? 1u : 0u) << c.answer << c.apiLevel;
        // Extra frames give a capture that wrongly went ahead the time to save its file and be
        // noticed.
        Frames(8, 0);
        EXPECT_TRUE(screenshots->lastSavedPath.empty());
    }
}

TEST_F(ScreenshotTest, TextSharesScheduledInOneFrameRunOnceWithTheLastText) {
    ShareManager* manager = nullptr;
    {
        // The inner block closes the batch before the first frame runs.
        engine::Runtime::AwakeBatch batch;
        manager = engine::GameObject::Create("share")->AddComponent<ShareManager>();
    }
    Frames(1);
    // No frame runs between the two calls, so both requests are pending together and the later one
    // has to replace the earlier, its chooser flag included.
    manager->SharePrompt("first", "subject", false, false);
    manager->SharePrompt("second", "subject", true, false);
    Frames(2);
    ASSERT_EQ(share.shares.size(), 1u);
    EXPECT_EQ(share.shares[0].text, "second");
    EXPECT_EQ(share.shares[0].type, "text/plain");
    EXPECT_TRUE(share.shares[0].useChooser);
}

}  // namespace
}  // namespace services_test
