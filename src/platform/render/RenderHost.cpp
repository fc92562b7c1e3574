#include "platform/render/RenderHost.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/FramePacer.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderQuality.h"

namespace engine {

RenderHost::~RenderHost() = default;

void RenderHost::AttachRenderer(std::unique_ptr<RenderBackend> backend) {
    renderer_ = std::make_unique<RenderSystem>(runtime_, std::move(backend));
}

void RenderHost::Run(const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    FramePacer pacer;
    double previous = 0, elapsed = 0;
    while (!runtime_.quitRequested()) {
        PollEvents();
        if (runtime_.quitRequested()) break;
        if (isSuspended()) {
            WaitForEvents();
            previous = now();  // time spent away is not a frame's worth of game time
            continue;
        }
        double delta = options.frameTime;
        if (delta <= 0) {
            const double delay = pacer.DelayBeforeNextFrame(now(), Application::targetFrameRate());
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            const double at = now();
            pacer.FrameStarted(at);
            delta = at - previous;
            previous = at;
            RenderQuality::ReportFrameTime(static_cast<float>(delta));
        }
        runtime_.Frame(static_cast<float>(delta));
        elapsed += delta;
        if (options.seconds > 0 && elapsed + 1e-9 >= options.seconds) break;
        if (runtime_.quitRequested()) break;
        Present();
    }
    runtime_.SendApplicationQuit();
}

bool RenderHost::SaveScreenshot(const std::string& path) {
    const int width = renderer_->frameWidth(), height = renderer_->frameHeight();
    std::vector<Color32> pixels(size_t(width) * height);
    if (!renderer_->ReadFrame(0, 0, width, height, pixels)) return false;
    Texture2D picture(width, height, Texture2D::Format::RGB24, false);
    picture.SetPixels32(pixels);
    const std::vector<uint8_t> png = picture.EncodeToPNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    file.close();
    if (png.empty() || !file) {
        Log::Error("The screenshot could not be written to '{}'.", path);
        return false;
    }
    Log::Info("Screenshot of {} by {} written to '{}'{}.", width, height, path,
              renderer_->drawsPixels() ? "" : " (no GPU: only the cleared frame)");
    return true;
}

}  // namespace engine
