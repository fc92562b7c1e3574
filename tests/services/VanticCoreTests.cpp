// The native bridge: what crosses to the plug-in for haptics and vibration, and the empty answers and
// fallbacks when the plug-in is missing, its answer is malformed or the VM cannot be reached.
#include "ServicesFixture.h"
#include "platform/device/DesktopNativePlugin.h"

namespace services_test {
namespace {

// The desktop plug-in, with every call it receives written down.
class RecordingPlugin : public engine::DesktopNativePlugin {
public:
    // The arguments are copied into a vector because a span only views storage that belongs to the
    // caller.
    struct Call {
        std::string method;
        std::vector<engine::NativeValue> args;
    };
    engine::NativeValue CallStatic(std::string_view className, std::string_view method,
                                   std::span<const engine::NativeValue> args) override {
        // The call is noted before it is forwarded, so it is on record whatever the desktop
        // plug-in then answers. The base class still gives the reply, and the bridge therefore
        // works with real desktop answers instead of canned ones.
        calls.push_back({std::string(method), {args.begin(), args.end()}});
        return DesktopNativePlugin::CallStatic(className, method, args);
    }
    std::vector<Call> calls;
};

class VanticCoreTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Only the address is handed over: `plugin` is a member of the fixture and lives exactly
        // as long as one test.
        engine::NativePlugin::Install(&plugin);
    }
    void TearDown() override {
        // The pointer is withdrawn before the fixture, and `plugin` with it, is destroyed. Left
        // installed, it would dangle into the next test.
        engine::NativePlugin::Install(nullptr);
        ServicesTest::TearDown();
    }
    RecordingPlugin plugin;
};

TEST_F(VanticCoreTest, HapticLevelsAndVibrationAmplitudesAreRoundedHalfToEvenAndClamped) {
    // The expected levels fit strength times 4, limited to 1..4. Ties go to the even neighbour:
    // 0.625 gives 2.5 and becomes 2, 0.875 gives 3.5 and becomes 4. Out of range, 2.0 gives 8 and
    // is cut to 4, while -1 is raised to 1.
    const std::pair<float, int32_t> levels[] = {{0.3f, 1},   {0.5f, 2}, {0.625f, 2},
                                                {0.875f, 4}, {2.0f, 4}, {-1, 1}};
    for (const auto& [strength, level] : levels) {
        plugin.calls.clear();
        VanticCore::DoHapticFeedback(strength, true);
        // An ASSERT, since the lines below index `calls[0]`, which must not be touched when
        // nothing was recorded.
        ASSERT_EQ(plugin.calls.size(), 1u);
        EXPECT_EQ(plugin.calls[0].method, "DoHapticFeedback");
        // `std::get` throws when the value holds another type, so these lines pin the argument
        // types as well as the values: the level crosses as a 32-bit integer, the vibration length
        // below as a 64-bit one.
        EXPECT_EQ(std::get<int32_t>(plugin.calls[0].args.at(2)), level) << strength;
        EXPECT_EQ(std::get<bool>(plugin.calls[0].args.at(3)), true);
        EXPECT_EQ(std::get<engine::NativeObject>(plugin.calls[0].args.at(0)).name, "activity");
    }
    // Here the scale is 255: 0.5 gives 127.5, a tie that goes to the even 128; 0.002 gives 0.51
    // and becomes 1; 1.5 would give 382.5 and is cut to 255.
    const std::pair<float, int32_t> amplitudes[] = {{0.002f, 1}, {0.5f, 128}, {1.0f, 255}, {1.5f, 255}};
    for (const auto& [strength, amplitude] : amplitudes) {
        plugin.calls.clear();
        VanticCore::DoVibration(100, strength);
        ASSERT_EQ(plugin.calls.size(), 1u);
        EXPECT_EQ(plugin.calls[0].method, "DoVibrate");
        EXPECT_EQ(std::get<int64_t>(plugin.calls[0].args.at(1)), 100);
        EXPECT_EQ(std::get<int32_t>(plugin.calls[0].args.at(2)), amplitude) << strength;
    }
}

TEST_F(VanticCoreTest, DesktopAnswersComeFromTheScreenClockAndSettings) {
    engine::Screen::SetDpi(320);
    engine::Settings::Override(engine::DesktopNativePlugin::ApiLevelName, "32");
    // The blank after the first comma is deliberate: the second name must still match the prefix
    // and come back without it.
    engine::Settings::Override(engine::DesktopNativePlugin::InstalledPackagesName,
                               "com.vantic.drivora, com.vantic.other,org.else.app");
    engine::ManualClock clock;
    // 12.5 seconds must come back as 12500 milliseconds, so the fraction has to survive the
    // conversion.
    clock.SetSecondsSinceBoot(12.5);
    engine::Clock::Set(&clock);
    EXPECT_EQ(VanticCore::GetDensity(), 320);
    EXPECT_EQ(VanticCore::GetAndroidAPILevel(), 32);
    EXPECT_EQ(VanticCore::GetMillisecondsSinceBoot(), 12500);
    // Each matching name is followed by a comma, the last one included. No match gives an empty
    // string, without a lone comma.
    EXPECT_EQ(VanticCore::GetPackageList("com.vantic."), "com.vantic.drivora,com.vantic.other,");
    EXPECT_EQ(VanticCore::GetPackageList("net."), "");
    EXPECT_EQ(VanticCore::GetScreenWidth(), 1280);
    EXPECT_GT(VanticCore::GetTotalMemory(), 0);
    // `clock` is a local variable, so it has to be unregistered before the test returns. The
    // checks above are EXPECTs, which do not return early and so cannot skip this line.
    engine::Clock::Set(nullptr);
}

TEST_F(VanticCoreTest, TheSafeAreaTakesFourIntegersOrFallsBackToTheEngines) {
    // This rectangle is the fallback. It differs from the one in the settings in x, width and
    // height, so each comparison below tells which source answered.
    engine::Screen::SetSafeArea({40, 0, 1200, 720});
    const struct {
        const char* setting;
        engine::Rect expected;
    } cases[] = {
        {"", {40, 0, 1200, 720}},           {"10,20,1000,600", {10, 20, 1000, 600}},
        {"10,20,1000", {40, 0, 1200, 720}}, {"10,20,1000,600,5", {40, 0, 1200, 720}},
        {"a,b,c,d", {40, 0, 1200, 720}},
    };
    // The answer is taken whole or not at all: three numbers, five numbers and four non-numbers
    // each give the engine's full rectangle, never a mix of the two.
    for (const auto& c : cases) {
        engine::Settings::Override(engine::DesktopNativePlugin::SafeAreaName, c.setting);
        const engine::Rect area = VanticCore::GetScreenSafeArea(false);
        EXPECT_EQ(area.x, c.expected.x) << c.setting;
        EXPECT_EQ(area.width, c.expected.width) << c.setting;
        EXPECT_EQ(area.height, c.expected.height) << c.setting;
    }
}

TEST_F(VanticCoreTest, AMissingPluginAnswersEmptyValuesAndAFailedAttachIsRetried) {
    // With the plug-in reported missing, each getter has its own neutral answer: an empty list,
    // the engine's safe area and API level 0. The haptic request is dropped before it reaches the
    // recorder.
    engine::Settings::Override(engine::DesktopNativePlugin::PluginMissingName, "true");
    engine::Settings::Override(engine::DesktopNativePlugin::InstalledPackagesName, "com.vantic.drivora");
    engine::Screen::SetSafeArea({40, 0, 1200, 720});
    EXPECT_EQ(VanticCore::GetPackageList("com."), "");
    EXPECT_EQ(VanticCore::GetScreenSafeArea(false).x, 40);
    EXPECT_EQ(VanticCore::GetAndroidAPILevel(), 0);
    VanticCore::DoHapticFeedback(1, false);
    EXPECT_TRUE(plugin.calls.empty());

    // Starts the bridge's set-up afresh, so that the next call runs into the attach failure
    // instead of the missing plug-in.
    VanticCore::ResetForTests();
    engine::Settings::Override(engine::DesktopNativePlugin::PluginMissingName, "false");
    engine::Settings::Override(engine::DesktopNativePlugin::AttachResultName, "-3");
    EXPECT_EQ(VanticCore::GetDensity(), 0);
    EXPECT_TRUE(
        log.Saw("Failed to setup the VanticCore JNI! Could not attach current thread to Java VM (-3)"));
    EXPECT_FALSE(VanticCore::isJNISetup);
    engine::Settings::Override(engine::DesktopNativePlugin::AttachResultName, "0");
    // There is no reset between the failed attach and this call. The same getter that answered 0
    // now answers 160, which shows that a failure is not remembered as final.
    EXPECT_EQ(VanticCore::GetDensity(), 160);
    EXPECT_TRUE(VanticCore::isJNISetup);
}

TEST_F(VanticCoreTest, ToastsShowInTheOverlayAndASecondBridgeRemovesItself) {
    {
        // The inner scope ends the batch before the frame runs, with both bridges already created.
        engine::Runtime::AwakeBatch batch;
        engine::GameObject::Create("a")->AddComponent<VanticCore>();
        engine::GameObject::Create("b")->AddComponent<VanticCore>();
    }
    // The surplus bridge is only required to be gone after a frame has run, so the count is taken
    // after this.
    Frames(1);
    std::vector<VanticCore*> bridges;
    runtime_->FindObjectsOfType(bridges);
    EXPECT_EQ(bridges.size(), 1u);
    VanticCore::DisplayToastMessage("Now using touch for game input!", 5);
    // `back()` picks the latest call, since earlier ones may have been recorded while the bridges
    // started.
    EXPECT_EQ(std::get<std::string>(plugin.calls.back().args.at(1)), "Now using touch for game input!");
    EXPECT_EQ(std::get<int32_t>(plugin.calls.back().args.at(2)), 5);
}

}  // namespace
}  // namespace services_test
