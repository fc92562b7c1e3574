// Decoding a 512 x 512, 60-frame animated PNG and writing every frame file: the game's decoder against
// the disassembler of a common APNG encoder (Debian's apngdis) on the same file, in one run; and what
// the game's frames cost while its frame loader does that work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ApngWriter.h"
#include "platform/codec/ApngDecoder.h"
#include "platform/codec/PngFrameEncoder.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "promo/IASFrameLoader.h"
#include "promo/IAS_Manager.h"

namespace {

namespace fs = std::filesystem;

// Moving soft shapes over a gradient, the kind of picture an advert animation holds.
const fs::path& AnimationFile() {
    static const fs::path path = [] {
        const fs::path dir = fs::temp_directory_path() / ("bench-apng-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::vector<promoimages::AnimationFrame> frames(60);
        for (int f = 0; f < 60; ++f) {
            promoimages::RgbaImage& image = frames[static_cast<size_t>(f)].image;
            image.width = image.height = 512;
            image.pixels.resize(512 * 512 * 4);
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) {
                    const float cx = 256 + 150 * std::cos(f * 0.1f), cy = 256 + 150 * std::sin(f * 0.1f);
                    const float d = std::hypot(x - cx, y - cy);
                    uint8_t* p = &image.pixels[static_cast<size_t>((y * 512 + x) * 4)];
                    p[0] = static_cast<uint8_t>(x / 2);
                    p[1] = static_cast<uint8_t>(y / 2);
                    p[2] = static_cast<uint8_t>(d < 80 ? 255 - d : 40);
                    p[3] = 255;
                }
        }
        const auto png = promoimages::ApngWriter::EncodeAnimated(frames);
        const fs::path file = dir / "anim.png";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return file;
    }();
    return path;
}

void DrivoraDecoder(benchmark::State& state) {
    std::ifstream in(AnimationFile(), std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const fs::path out = AnimationFile().parent_path() / "drivora";
    fs::create_directories(out);
    for (auto _ : state) {
        auto decoder = engine::ApngDecoder::Open(bytes);
        for (size_t k = 1; k <= decoder->frameCount(); ++k) {
            auto canvas = decoder->DecodeNext();
            const auto png = engine::PngFrameEncoder::Encode(decoder->width(), decoder->height(), *canvas);
            std::ofstream(out / engine::PngFrameEncoder::FrameFileName("anim.png", k), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
}
BENCHMARK(DrivoraDecoder)->Unit(benchmark::kMillisecond);

void Apngdis(benchmark::State& state) {
    const fs::path out = AnimationFile().parent_path() / "apngdis";
    fs::create_directories(out);
    fs::copy_file(AnimationFile(), out / "anim.png", fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + out.string() + "' && apngdis anim.png >/dev/null 2>&1";
    if (std::system("command -v apngdis >/dev/null 2>&1") != 0) {
        state.SkipWithError("apngdis is not installed (apt-get install apngasm)");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("apngdis failed");
}
BENCHMARK(Apngdis)->Unit(benchmark::kMillisecond);

// What building an advert's frames costs the game: the frame loader's sequence over the same file, in
// 60 fps frames, from the advert file (every frame composed, compressed and written) and again from the
// frame files. Counters: the longest and the median game frame, and how many frames the load spanned.
void GameFramesWhileLoadingAdvertFrames(benchmark::State& state) {
    const bool fromFrameFiles = state.range(0) != 0;
    const fs::path dir = AnimationFile().parent_path() / "game";
    fs::create_directories(dir);
    fs::copy_file(AnimationFile(), dir / "IAS_1a_animated.png", fs::copy_options::overwrite_existing);
    engine::Application::SetPersistentDataPath(dir.string());
    engine::Runtime runtime;
    auto* loader = engine::GameObject::Create("IAS_Manager")->AddComponent<IASFrameLoader>();
    bool ready = false;
    const int listener = IASFrameLoader::OnAnimatedTexturesReady.Add([&](int) { ready = true; });
    std::vector<double> frameMs;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fromFrameFiles)
            IAS_Manager::DeleteAnimationFrames(IAS_Manager::CacheFiles(), "IAS_1a_animated.png");
        loader->ReleaseAll();
        ready = false;
        frameMs.clear();
        state.ResumeTiming();
        loader->LoadAnimatedTextures(0, "IAS_1a_animated.png");
        // Frames paced at 60 fps, as the game runs them; the worker has the rest of each frame.
        while (!ready) {
            const auto start = std::chrono::steady_clock::now();
            runtime.Frame(1 / 60.0f);
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
    }
    IASFrameLoader::OnAnimatedTexturesReady.Remove(listener);
    if (loader->GetAnimation(0)->animationFrames != 60) state.SkipWithError("the frames did not load");
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["longest_frame_ms"] = frameMs.back();
    state.counters["p99_frame_ms"] = frameMs[frameMs.size() * 99 / 100];
    state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
    state.counters["game_frames"] = static_cast<double>(frameMs.size());
}
// The first run builds the frame files that the cached run then reads.
BENCHMARK(GameFramesWhileLoadingAdvertFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
