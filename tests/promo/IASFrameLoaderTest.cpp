// The animation frame loader: frames built from an advert's animated PNG match the reference frames,
// go to frame files that later sessions load, and a stale set of frame files is rebuilt whole.
#include "promo/IASFrameLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "codec/ApngFixtures.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/render/PngCodec.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string FixtureDir = "tests/codec/fixtures/apng/";
const std::string Advert = "IAS_1a_animated.png";

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class FrameLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("drivora-frames-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        listener = IASFrameLoader::OnAnimatedTexturesReady.Add([this](int id) { ready.push_back(id); });
        engine::Runtime::AwakeBatch batch;
        loader = engine::GameObject::Create("IAS_Manager")->AddComponent<IASFrameLoader>();
        loader->SetDirectory(dir.string());
    }
    void TearDown() override {
        IASFrameLoader::OnAnimatedTexturesReady.Remove(listener);
        fs::remove_all(dir);
    }

    void Load(int adTextureId, const std::string& fileName) {
        loader->LoadAnimatedTextures(adTextureId, fileName);
    }

    // Runs frames until `count` answers came; answers how many frames that took.
    int PumpUntilReady(size_t count) {
        int frames = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ready.size() < count && std::chrono::steady_clock::now() < end) {
            runtime.Frame(0.016f);
            ++frames;
        }
        return frames;
    }

    void CopyFixture(const std::string& folder, const std::string& name = Advert) {
        fs::copy_file(FixtureDir + folder + "/anim.png", dir / name, fs::copy_options::overwrite_existing);
    }

    // Every frame of the advert in memory equals the reference frame, as does its frame file.
    void ExpectReferenceFrames(int adTextureId, const std::string& folder, size_t count, float delay) {
        const IASFrameLoader::Animation* loaded = loader->GetAnimation(adTextureId);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->animationFrames, static_cast<int>(count));
        ASSERT_EQ(loaded->animatedTextureFrames.size(), count);
        for (size_t k = 1; k <= count; ++k) {
            SCOPED_TRACE(k);
            engine::PngCodec::Image reference, written;
            ASSERT_TRUE(engine::PngCodec::Decode(
                ReadFile(FixtureDir + folder + "/frame" + std::to_string(k) + ".png"), reference));
            const auto& frame = loaded->animatedTextureFrames[k - 1];
            EXPECT_FLOAT_EQ(frame.timeUntilFrameChange, delay);
            EXPECT_TRUE(frame.texture->GetPixels32() == reference.pixels);
            ASSERT_TRUE(engine::PngCodec::Decode(
                ReadFile(dir / ("IAS_1a_animated_frame_" + std::to_string(k) + ".png")), written));
            EXPECT_TRUE(written.pixels == reference.pixels);
        }
    }

    engine::Runtime runtime;
    fs::path dir;
    IASFrameLoader* loader = nullptr;
    std::vector<int> ready;
    int listener = 0;
};

TEST_F(FrameLoaderTest, BuildsTheReferenceFramesOverManyGameFramesAndWritesTheirFiles) {
    for (const ApngFixture& c : ApngFixtures) {
        SCOPED_TRACE(c.folder);
        ready.clear();
        loader->ReleaseAll();
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        CopyFixture(c.folder);
        Load(3, Advert);
        Load(3, Advert);  // already queued: nothing more
        // At least three game frames per built frame: nothing is done in one go.
        EXPECT_GE(PumpUntilReady(1), static_cast<int>(3 * c.frames));
        ASSERT_EQ(ready, std::vector<int>{3});
        ExpectReferenceFrames(3, c.folder, c.frames, c.delay);
    }

    // Once in memory, a request is answered at once.
    Load(3, Advert);
    EXPECT_EQ(ready.size(), 2u);
}

TEST_F(FrameLoaderTest, ALaterSessionLoadsTheFrameFilesAndRebuildsAStaleSetWhole) {
    CopyFixture("a");
    Load(0, Advert);
    PumpUntilReady(1);
    const fs::path third = dir / "IAS_1a_animated_frame_3.png";
    const Bytes good = ReadFile(third);

    // The advert file is no longer needed for pixels when every frame file is there: a cached load
    // gives the frames from the files.
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"untouched", [] {}},
        {"one frame file missing", [&] { fs::remove(third); }},
        {"one frame file not a PNG", [&] { WriteFile(third, Bytes(good.size(), 0x5a)); }},
        {"one frame file cut short", [&] { WriteFile(third, Bytes(good.begin(), good.begin() + 40)); }},
        {"one frame file of another size",
         [&] { fs::copy_file(FixtureDir + "b/frame3.png", third, fs::copy_options::overwrite_existing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        ready.clear();
        loader->ReleaseAll();
        Load(0, Advert);
        PumpUntilReady(1);
        ASSERT_EQ(ready, std::vector<int>{0});
        ExpectReferenceFrames(0, "a", 8, 0.1f);
    }
}

TEST_F(FrameLoaderTest, FilesThatGiveNoFramesEndWithoutFramesAndTheQueueMovesOn) {
    // A still image: answered with no frames. A missing file: dropped without an answer. An animated
    // file behind them in the queue still loads.
    fs::copy_file(FixtureDir + "a/frame1.png", dir / "IAS_1b.png");
    WriteFile(dir / "IAS_1c.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    CopyFixture("b");
    Load(1, "IAS_1b.png");
    Load(2, "IAS_missing.png");
    Load(4, "IAS_1c.png");
    Load(5, Advert);
    PumpUntilReady(3);
    ASSERT_EQ(ready, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(loader->GetAnimation(1)->animationFrames, 0);
    EXPECT_EQ(loader->GetAnimation(2), nullptr);
    EXPECT_EQ(loader->GetAnimation(4)->animationFrames, 0);
    EXPECT_EQ(loader->GetAnimation(5)->animationFrames, 6);
    EXPECT_FALSE(loader->IsQueued(5));
}

TEST_F(FrameLoaderTest, ForceStopEmptiesTheQueueAndKeepsNothingHalfBuilt) {
    CopyFixture("a");
    CopyFixture("b", "IAS_1b_animated.png");
    Load(0, Advert);
    Load(1, "IAS_1b_animated.png");
    for (int i = 0; i < 5; ++i) runtime.Frame(0.016f);
    loader->ForceStop();
    EXPECT_FALSE(loader->IsQueued(0));
    EXPECT_FALSE(loader->IsQueued(1));
    for (int i = 0; i < 50; ++i) runtime.Frame(0.016f);
    EXPECT_TRUE(ready.empty());
    EXPECT_EQ(loader->GetAnimation(0), nullptr);

    // Asked again, it starts over and finishes.
    Load(0, Advert);
    PumpUntilReady(1);
    ExpectReferenceFrames(0, "a", 8, 0.1f);
}

}  // namespace
