#include "promo/IASFrameLoader.h"

#include <algorithm>
#include <future>
#include <optional>
#include <span>
#include <thread>

#include "platform/codec/ApngDecoder.h"
#include "platform/codec/PngFrameEncoder.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorkDelivery.h"
#include "platform/render/PngCodec.h"
#include "platform/storage/DataDirectoryFiles.h"
#include "promo/IAS_Manager.h"

namespace {

// One step of work on a worker thread, handed to the main thread when WorkDelivery says so. The
// worker owns what it works on through the lambda's captures, so a stopped sequence can drop the job
// without waiting for it.
template <typename T>
class WorkerStep {
public:
    template <typename Work>
    explicit WorkerStep(Work work) : startFrame_(engine::Time::frameCount()) {
        std::promise<T> promise;
        future_ = promise.get_future();
        std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
            promise.set_value(work());
        }).detach();
    }
    bool Due() {
        return engine::WorkDelivery::DueNow(
            startFrame_, future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    }
    T Take() { return future_.get(); }

private:
    int64_t startFrame_;
    std::future<T> future_;
};

// The advert file and its decoder; the decoder reads the bytes in place, so both live together.
struct DecodeState {
    std::vector<uint8_t> bytes;
    std::optional<engine::ApngDecoder> decoder;
};

// A texture's pixels (bottom row first) from an RGBA image whose top row comes first.
std::vector<engine::Color32> FlipRows(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    std::vector<engine::Color32> pixels(static_cast<size_t>(width) * height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* source = rgba.data() + static_cast<size_t>(height - 1 - row) * rowBytes;
        std::copy_n(source, rowBytes,
                    reinterpret_cast<uint8_t*>(pixels.data() + static_cast<size_t>(row) * width));
    }
    return pixels;
}

// A composed frame as the worker hands it over, its file written: the texture's pixels.
struct BuiltFrame {
    std::string error, writeError;
    std::vector<engine::Color32> pixels;
};

struct DecodedFile {
    std::string error;
    engine::PngCodec::Image image;
};

}  // namespace

void IASFrameLoader::OnDestroy() {
    ForceStop();
}

void IASFrameLoader::LoadAnimatedTextures(int adTextureId, const std::string& fileName) {
    if (const Animation* animation = GetAnimation(adTextureId);
        animation && animation->animationFrames >= 1) {
        OnAnimatedTexturesReady.Invoke(adTextureId);
        return;
    }
    if (IsQueued(adTextureId)) return;
    animatedTextureLoadQueue.push_back({adTextureId, fileName});
    if (animatedTextureLoadQueue.size() == 1) StartNext();
}

const IASFrameLoader::Animation* IASFrameLoader::GetAnimation(int adTextureId) const {
    const auto it = animations_.find(adTextureId);
    return it == animations_.end() ? nullptr : &it->second;
}

bool IASFrameLoader::IsQueued(int adTextureId) const {
    return std::any_of(animatedTextureLoadQueue.begin(), animatedTextureLoadQueue.end(),
                       [&](const QueueEntry& entry) { return entry.adTextureId == adTextureId; });
}

void IASFrameLoader::ForceStop() {
    activeAnimatedTextureLoadRoutine.Stop();
    animatedTextureLoadQueue.clear();
}

void IASFrameLoader::ReleaseAll() {
    ForceStop();
    animations_.clear();
}

void IASFrameLoader::StartNext() {
    if (animatedTextureLoadQueue.empty()) return;
    activeAnimatedTextureLoadRoutine =
        StartSequence(AsyncLoadAnimatedTextures(animatedTextureLoadQueue.front()));
}

void IASFrameLoader::FinishEntry(int adTextureId, std::vector<Frame> frames) {
    if (adTextureId >= 0) {
        Animation& animation = animations_[adTextureId];
        animation.animationFrames = static_cast<int>(frames.size());
        animation.animatedTextureFrames = std::move(frames);
        OnAnimatedTexturesReady.Invoke(adTextureId);
    }
    if (!animatedTextureLoadQueue.empty()) animatedTextureLoadQueue.erase(animatedTextureLoadQueue.begin());
    StartNext();
}

std::string IASFrameLoader::directory() const {
    return directory_.empty() ? engine::Application::persistentDataPath() : directory_;
}

engine::Sequence IASFrameLoader::AsyncLoadAnimatedTextures(QueueEntry entry) {
    const engine::DataDirectoryFiles files(directory());
    const std::string& fileName = entry.fileName;
    // A missing or unreadable advert file drops the entry without an answer: the view keeps the still
    // image it shows.
    if (fileName.empty() || !files.Exists(fileName)) {
        engine::Log::Error("Animated IAS texture {} doesn't exist on disk!", fileName);
        FinishEntry(-1, {});
        co_return;
    }
    auto state = std::make_shared<DecodeState>();
    {
        auto read = files.Read(fileName, MaxFrameFileBytes);
        if (!read || read->empty()) {
            engine::Log::Error("Failed to read cached IAS texture {} - {}", fileName,
                               read ? std::string("the file is empty") : read.error());
            FinishEntry(-1, {});
            co_return;
        }
        state->bytes = std::move(*read);
    }
    co_await engine::NextFrame();

    // Walking the chunks checks the whole file; it runs on the worker like the rest of the decoding.
    WorkerStep<std::string> open([state] {
        auto decoder = engine::ApngDecoder::Open(state->bytes);
        if (!decoder) return decoder.error();
        state->decoder.emplace(std::move(*decoder));
        return std::string();
    });
    co_await engine::Until([&] { return open.Due(); });
    if (const std::string error = open.Take(); !error.empty()) {
        engine::Log::Error("Invalid PNG! {} ({})", error, fileName);
        FinishEntry(entry.adTextureId, {});
        co_return;
    }
    const engine::ApngDecoder& decoder = *state->decoder;
    const size_t frameCount = decoder.frameCount();
    const uint32_t width = decoder.width(), height = decoder.height();
    const auto frameFile = [&](size_t k) { return engine::PngFrameEncoder::FrameFileName(fileName, k); };
    const auto makeTexture = [&](std::span<const engine::Color32> pixels, const std::string& name,
                                 bool cached) {
        auto texture = std::make_shared<engine::Texture2D>(static_cast<int>(width), static_cast<int>(height),
                                                           engine::Texture2D::Format::RGBA32, false);
        texture->name = name;
        texture->wrapMode = engine::Texture2D::WrapMode::Clamp;
        texture->SetPixels32(pixels);
        texture->Apply();
        if (compressLoadedTextures) {
            if (texture->hasPowerOfTwoSize())
                texture->Compress(true);
            else if (!cached)
                engine::Log::Error("Cached animation frame {} is incorrectly sized for compression!", name);
            else if (advancedLogging)
                engine::Log::Info("Cached animation frame {} cannot be compressed as it's not POT size!",
                                  name);
        }
        return std::shared_ptr<const engine::Texture2D>(std::move(texture));
    };

    std::vector<Frame> animation;
    bool allCached = true;
    for (size_t k = 1; k <= frameCount && allCached; ++k) allCached = files.Exists(frameFile(k));

    // Cached frames: each file is read and decoded on the worker. Any file that cannot be read or
    // does not give a frame of the advert's size makes the whole set stale.
    for (size_t k = 1; allCached && k <= frameCount; ++k) {
        WorkerStep<DecodedFile> decode([files, name = frameFile(k)] {
            DecodedFile out;
            auto read = files.Read(name, MaxFrameFileBytes);
            if (!read)
                out.error = read.error();
            else
                engine::PngCodec::Decode(*read, out.image, &out.error);
            return out;
        });
        co_await engine::Until([&] { return decode.Due(); });
        DecodedFile decoded = decode.Take();
        if (decoded.error.empty() && (decoded.image.width != static_cast<int>(width) ||
                                      decoded.image.height != static_cast<int>(height)))
            decoded.error = "it is not the size of the animation";
        if (!decoded.error.empty()) {
            engine::Log::Error("Cached IAS frame {} does not load ({}); the frames will be rebuilt",
                               frameFile(k), decoded.error);
            allCached = false;
            break;
        }
        animation.push_back({makeTexture(decoded.image.pixels, frameFile(k), true),
                             decoder.frameControl(k - 1).delaySeconds});
        co_await engine::NextFrame();
    }
    if (allCached) {
        FinishEntry(entry.adTextureId, std::move(animation));
        co_return;
    }

    // Fresh build: the old frame files go (exact names under the advert's own prefix), then every
    // frame is composed, compressed and written on the worker (a write syncs to disk, which may take
    // milliseconds) and made a texture here.
    animation.clear();
    IAS_Manager::DeleteAnimationFrames(files, fileName);
    for (size_t i = 0; i < frameCount; ++i) {
        WorkerStep<BuiltFrame> build([state, files, name = frameFile(i + 1), width, height] {
            BuiltFrame out;
            auto canvas = state->decoder->DecodeNext();
            if (!canvas) {
                out.error = canvas.error();
                return out;
            }
            files.Write(name, engine::PngFrameEncoder::Encode(width, height, *canvas), out.writeError);
            out.pixels = FlipRows(*canvas, width, height);
            return out;
        });
        co_await engine::Until([&] { return build.Due(); });
        BuiltFrame built = build.Take();
        // A frame that does not compose ends the animation there: every later frame is drawn on it.
        if (!built.error.empty()) {
            engine::Log::Error("IAS animation frame {} of {} does not decode - {}", i + 1, fileName,
                               built.error);
            break;
        }
        // A frame whose file could not be written is still shown from memory.
        if (!built.writeError.empty())
            engine::Log::Error("IAS failed to create cached frame texture - {}", built.writeError);
        co_await engine::NextFrame();
        co_await engine::NextFrame();
        animation.push_back(
            {makeTexture(built.pixels, frameFile(i + 1), false), decoder.frameControl(i).delaySeconds});
    }
    FinishEntry(entry.adTextureId, std::move(animation));
}
