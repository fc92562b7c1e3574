/*
 * Joins a backend to the frame loop and saves the rendered frame to disk. AttachRenderer builds
 * the RenderSystem that SaveScreenshot reads through, so it has to run before a screenshot is
 * taken.
 */
#include "platform/render/RenderHost.h"

#include <fstream>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

RenderHost::~RenderHost() = default;

void RenderHost::AttachRenderer(std::unique_ptr<RenderBackend> backend) {
    renderer_ = std::make_unique<RenderSystem>(runtime_, std::move(backend));
}

int RenderHost::Run(const RunOptions& options) {
    FrameLoop loop(runtime_);
    return loop.Run(*this, options);
}

bool RenderHost::SaveScreenshot(const std::string& path) {
    const int width = renderer_->frameWidth(), height = renderer_->frameHeight();
    // Widened before multiplying, so the product is not computed in int.
    std::vector<Color32> pixels(size_t(width) * height);
    if (!renderer_->ReadFrame(0, 0, width, height, pixels)) return false;
    Texture2D picture(width, height, Texture2D::Format::RGB24, false);
    picture.SetPixels32(pixels);
    const std::vector<uint8_t> png = picture.EncodeToPNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    file.close();
    // Tested after close, so a failed open, write or final flush all show in the stream's state;
    // an empty encoding counts as failure too.
    if (png.empty() || !file) {
        Log::Error("The screenshot could not be written to '{}'.", path);
        return false;
    }
    Log::Info("Screenshot of {} by {} written to '{}'{}.", width, height, path,
              renderer_->drawsPixels() ? "" : " (no GPU: only the cleared frame)");
    return true;
}

}  // namespace engine
