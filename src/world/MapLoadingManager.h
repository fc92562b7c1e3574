// Builds each city the first time it is entered, while the loading screen shows, so that neither the
// launch nor the frame in which the map appears pays for it. The scene hands over every city at
// launch (its file already read: its collectables and traffic lanes are in play from the start);
// the level enter asks for the one it goes to. The half that needs no scene (meshes, collision
// structures, materials, road geometry) runs on a worker thread; its result is taken on the main
// thread and put in the scene a few chunks a frame. A city stays built once built.
//
// Then, still behind the loading screen (as soon as it is placed, or when the level enter starts for
// a city built before), the city is shown a few chunks and props a frame: its root first with the
// chunks and props held back, then those, so that no frame adds the whole city to the physics and
// render worlds. The game flow's SetMap then finds the city shown and only hides
// the other maps. A city that is shown when its level enter starts (a respawn) is hidden first, so
// that it comes back as a freshly shown map does.
//
// The worker's result is taken as soon as it is ready, and at the latest geometryWaitFrames after
// the start, waiting for the worker there; in a run that must replay (engine::WorkDelivery fixed)
// exactly then, so that every run of a script builds in the same frames.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "world/CityWorldBuilder.h"

namespace engine {
class Widget;
}

class MapLoadingManager : public engine::Component {
public:
    static inline MapLoadingManager* instance = nullptr;

    // A city the scene hands over, to be built under `root` when needed.
    struct CityRecord {
        int mapId = -1;
        std::shared_ptr<const CityMap> city;
        engine::Handle<engine::Transform> root;
        engine::Handle<engine::Transform> frozenPropParent;
        WorldLayers layers;
        CityWorldBuilder::Settings settings;
        // What the scene adds to the built city (its props' behaviour, say).
        std::function<void(const CityWorldBuilder::Result&)> onBuilt;
    };

    // ---- tuning
    // Pieces (a chunk, or a few props: CityWorldBuilder::Place) put in the scene per frame once the
    // geometry is made, and chunks and props shown per frame after that; each frame's share costs
    // a few milliseconds.
    int placeStepsPerFrame = 16;
    int chunksShownPerFrame = 24;
    int propsShownPerFrame = 400;
    // Frames after the start at which the main thread waits for the worker if it is not done (half a
    // second at 60 frames a second, of a loading screen that stands for a second; the worker needs a
    // fraction of that): a game that runs faster than real time (headless, fixed frame times) would
    // otherwise wait any number of frames.
    int geometryWaitFrames = 30;

    // ---- scene data
    // The loading screen's progress bar (its right anchor is the fraction done); may be empty.
    engine::Handle<engine::Widget> progressBar;
    // Small pieces of work the first level enter would otherwise do all in one frame (the playable
    // bike's sounds, made on first use, say): done one a frame behind the first loading screen.
    std::vector<std::function<void()>> warmUps;

    void AddCity(CityRecord record);

    // Starts building the city of `mapId` in the background unless it is built or being built; a map
    // without a city has nothing to build.
    void BeginLoading(int mapId);
    // Asked every frame by the level enter once it needs the map (starting the build if nothing has).
    // True once the city is built and shown (at once for a map without a city).
    bool FinishLoading(int mapId);
    // Whether the level enter has shown the city of `mapId` (so SetMap leaves it shown); asking
    // clears it.
    bool TakeShownForEntry(int mapId);
    // Builds whatever is left of the city of `mapId` now, in this frame: for a map shown without a
    // level enter.
    void BuildNow(int mapId);
    bool IsBuilt(int mapId) const;
    // How far the city of `mapId` has come, 0 to 1 (1 for a built city or a map without one).
    float Progress(int mapId) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    enum class State { Waiting, Making, Placing, Built };
    // Showing a built city a part at a time.
    struct Showing {
        std::vector<engine::Handle<engine::GameObject>> chunks, props;
        size_t nextChunk = 0, nextProp = 0;
        bool running = false;
        bool done = false;  // shown for the level enter, until SetMap takes it
    };
    struct CityBuild {
        CityRecord record;
        State state = State::Waiting;
        std::unique_ptr<CityWorldBuilder> builder;
        std::future<void> geometry;
        int64_t startFrame = 0;
        CityWorldBuilder::Result built;
        Showing showing;
        // Built for the level enter under way: shown from the next frame (hiding its parts costs a
        // few milliseconds, too many for the frame that finished placing it).
        bool showNext = false;
    };

    CityBuild* Find(int mapId);
    const CityBuild* Find(int mapId) const;
    // Whether the worker's result is to be taken in this frame.
    bool GeometryDue(const CityBuild& build) const;
    // Takes it (waiting for the worker if it is not done) and starts placing.
    void TakeGeometry(CityBuild& build);
    void PlaceSome(CityBuild& build, int steps);
    void ShowProgress(const CityBuild& build);
    void BeginShowing(CityBuild& build);
    // Shows what `frames` frames would.
    void ShowSome(CityBuild& build, int frames);

    std::vector<std::unique_ptr<CityBuild>> cities_;
    size_t nextWarmUp_ = 0;
    int loadingMapId_ = -1;  // the map whose progress the bar shows
};
