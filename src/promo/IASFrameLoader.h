// The animation frames of animated cross-promotion adverts. An advert's animated PNG, cached in the
// data directory, is turned into one still PNG file per frame next to it (the advert file's name
// without its extension + "_frame_" + k + ".png", k from 1) and into one texture per frame, kept in
// the advert's IAS_Manager::IASTextureData; later sessions load the frame files instead of decoding.
//
// Requests wait in the manager's animatedTextureLoadQueue and are served one advert at a time by a
// timed sequence on the manager (so ForceStopIASActions stops it) that never makes a frame of the game
// wait: the heavy steps (walking the file, composing a frame, compressing and writing its PNG,
// decoding a cached frame file) run on a worker thread one at a time, and the sequence waits for
// each answer frame by frame; textures are made on the main thread, one a frame.
//
// A cached frame file that is missing, unreadable or does not decode to a frame of the animation's
// size makes the whole set stale: it is deleted and rebuilt from the advert file, so no frame ever
// stays a placeholder.
#pragma once

#include <cstddef>
#include <string>

#include "platform/engine/Sequence.h"
#include "promo/IAS_Manager.h"

class IASFrameLoader {
public:
    // Frame files above this size are not read (a 4096 x 4096 RGBA frame stays below it).
    static constexpr size_t MaxFrameFileBytes = 80u * 1024 * 1024;

    // Asks for the frames of the advert at (adSize, adOffset), whose image the manager loaded as
    // `adTextureId`. Answers at once (OnAnimatedTexturesReady) when they are in memory already, and
    // adds nothing while that image is queued.
    static void LoadAnimatedTextures(IAS_Manager& manager, int adTextureId, IAS_Manager::IASAdSize adSize,
                                     int adOffset);
    // The same for the cache file `fileName` ("IAS_" + the advert's file name).
    static void LoadAnimatedTextures(IAS_Manager& manager, int adTextureId, const std::string& fileName);

private:
    static void StartNext(IAS_Manager& manager);
    static void FinishEntry(IAS_Manager& manager, int adTextureId,
                            std::vector<IAS_Manager::IASAnimatedFrameData> frames);
    static engine::Sequence AsyncLoadAnimatedTextures(IAS_Manager& manager,
                                                      IAS_Manager::AnimatedTextureQueueData entry);
};
