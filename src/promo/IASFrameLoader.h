// The animation frames of animated cross-promotion adverts. An advert's animated PNG, cached in the
// data directory, is turned into one still PNG file per frame next to it (the advert file's name
// without its extension + "_frame_" + k + ".png", k from 1) and into one texture per frame; later
// sessions load the frame files instead of decoding again.
//
// Requests are queued and served one advert at a time by a timed sequence that never makes a frame of
// the game wait: the heavy steps (walking the file, composing a frame, compressing and writing its
// PNG, reading and decoding a cached frame file) run on a worker thread one at a time, and the
// sequence waits for each answer frame by frame; textures are made on the main thread, one a frame.
// The component sits on the manager's object; the manager stops it with its own work.
//
// A cached frame file that is missing, unreadable or does not decode to a frame of the animation's
// size makes the whole set stale: it is deleted and rebuilt from the advert file, so no frame ever
// stays a placeholder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Sequence.h"
#include "platform/render/Texture2D.h"

class IASFrameLoader : public engine::Component {
public:
    struct Frame {
        std::shared_ptr<const engine::Texture2D> texture;
        float timeUntilFrameChange = 0;  // seconds, from the file's frame control
    };
    // The frames of one advert image. `animationFrames` is 0 until the load has ended.
    struct Animation {
        std::vector<Frame> animatedTextureFrames;
        int animationFrames = 0;
    };

    // Advert and frame files above this size are not read (a 4096 x 4096 RGBA frame stays below it).
    static constexpr size_t MaxFrameFileBytes = 80u * 1024 * 1024;

    // ---- settings (scene data)
    bool compressLoadedTextures = true;  // frames with power-of-two sides are compressed
    bool advancedLogging = false;

    // Raised once the frames of an advert image are in memory (also when it has none).
    static inline engine::Notification<int> OnAnimatedTexturesReady;

    // Asks for the frames of the advert image `fileName` (a plain name in the data directory) that the
    // manager loaded as `adTextureId`. Answers at once when they are in memory already, and adds
    // nothing while that image is queued.
    void LoadAnimatedTextures(int adTextureId, const std::string& fileName);
    // The frames of an advert image, or nullptr before its load has ended.
    const Animation* GetAnimation(int adTextureId) const;
    bool IsQueued(int adTextureId) const;

    // Stops the running load and empties the queue; frames already in memory stay.
    void ForceStop();
    // Drops every frame in memory too (the manager starts over).
    void ReleaseAll();

    // The data directory the advert files live in; the app's persistent data directory by default.
    void SetDirectory(std::string directory) { directory_ = std::move(directory); }

protected:
    void OnDestroy() override;

private:
    struct QueueEntry {
        int adTextureId;
        std::string fileName;
    };

    engine::Sequence AsyncLoadAnimatedTextures(QueueEntry entry);
    void FinishEntry(int adTextureId, std::vector<Frame> frames);
    void StartNext();
    std::string directory() const;

    std::vector<QueueEntry> animatedTextureLoadQueue;  // the first entry is the one in progress
    engine::SequenceHandle activeAnimatedTextureLoadRoutine;
    std::map<int, Animation> animations_;
    std::string directory_;
};
