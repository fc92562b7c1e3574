/*
 * Takes each city from Waiting through Making and Placing to Built, and then through a separate
 * showing pass that switches its parts on. BeginLoading starts the worker, Update moves every city
 * on by a frame's share, and FinishLoading is polled until the showing is done, a mark
 * TakeShownForEntry then clears. BuildNow runs the same steps in one call without the per-frame
 * limits. Only MakeGeometry runs off the main thread, and the future is what hands its result
 * back.
 */
#include "world/MapLoadingManager.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorkDelivery.h"
#include "platform/widgets/Widget.h"

void MapLoadingManager::Awake() {
    core::ClaimInstance(instance, this);
}

void MapLoadingManager::OnDestroy() {
    // A worker still making geometry reads its city: let it finish before the records go.
    for (auto& build : cities_) {
        // The future is valid only between the start of the worker and the get() in TakeGeometry,
        // so cities never started or already taken are passed over; waiting on an invalid future
        // is undefined.
        if (build->geometry.valid()) build->geometry.wait();
    }
    core::ReleaseInstance(instance, this);
}

// Each record gets its own allocation, so pointers from Find stay good when the vector grows.
void MapLoadingManager::AddCity(CityRecord record) {
    auto build = std::make_unique<CityBuild>();
    build->record = std::move(record);
    cities_.push_back(std::move(build));
}

// Null for a map without a city, which callers treat as nothing to do; with equal ids the city
// added first is found.
MapLoadingManager::CityBuild* MapLoadingManager::Find(int mapId) {
    for (auto& build : cities_) {
        if (build->record.mapId == mapId) return build.get();
    }
    return nullptr;
}

const MapLoadingManager::CityBuild* MapLoadingManager::Find(int mapId) const {
    return const_cast<MapLoadingManager*>(this)->Find(mapId);
}

void MapLoadingManager::BeginLoading(int mapId) {
    // Set before the lookup, so that entering a map without a city also sets off the warm-ups in
    // Update.
    loadingMapId_ = mapId;
    CityBuild* build = Find(mapId);
    if (!build) return;
    engine::Transform* root = build->record.root.get();
    if (!build->record.city || !root || !build->record.frozenPropParent) {
        if (build->state == State::Waiting)
            engine::Log::Error("MapLoadingManager: map {} has no city or no root to build it under.", mapId);
        // A city that cannot be built counts as Built, so the level enter does not wait for it for
        // ever. Leaving Waiting also means the error is logged once.
        build->state = State::Built;
        return;
    }
    // Shown already (a respawn): hidden behind the loading screen, to come back as a fresh map.
    if (root->gameObject().activeSelf()) {
        root->gameObject().SetActive(false);
        build->showing = {};
    }
    if (build->state == State::Built) {
        BeginShowing(*build);
    } else if (build->state == State::Waiting) {
        build->builder = std::make_unique<CityWorldBuilder>(*build->record.city, build->record.layers,
                                                            build->record.settings);
        build->startFrame = engine::Time::frameCount();
        build->state = State::Making;
        // The task holds a bare pointer to the builder, so the builder must stay until get() has
        // returned; PlaceSome, which resets it, runs only in Placing, after that. The async policy
        // matters too: a deferred task would run on the main thread inside get(), and wait_for
        // would never report it ready.
        build->geometry =
            std::async(std::launch::async, [builder = build->builder.get()] { builder->MakeGeometry(); });
    }
    ShowProgress(*build);
}

// Stop asking after the first true: once TakeShownForEntry has cleared the showing, another call
// hides the parts and starts a new pass.
bool MapLoadingManager::FinishLoading(int mapId) {
    CityBuild* build = Find(mapId);
    if (!build) return true;
    if (build->state == State::Waiting) BeginLoading(mapId);
    // An unfinished city answers false; a built one whose root is gone answers true, as nothing is
    // left to show.
    if (build->state != State::Built || !build->record.root) return build->state == State::Built;
    if (!build->showing.running && !build->showing.done) BeginShowing(*build);
    return build->showing.done;
}

bool MapLoadingManager::TakeShownForEntry(int mapId) {
    CityBuild* build = Find(mapId);
    if (!build || !build->showing.done) return false;
    build->showing = {};
    return build->record.root && build->record.root->gameObject().activeSelf();
}

void MapLoadingManager::BeginShowing(CityBuild& build) {
    // Cleared whoever starts the pass, or Update would start it over from the first chunk.
    build.showNext = false;
    Showing& showing = build.showing;
    showing = {};
    if (engine::Transform* city = build.built.city.get()) {
        for (engine::Transform* chunk : city->children()) showing.chunks.emplace_back(&chunk->gameObject());
    }
    showing.props = build.built.props;
    // Held back while the root is hidden (which costs nothing), then shown a few a frame.
    for (const auto& part : showing.chunks) {
        if (part) part->SetActive(false);
    }
    for (const auto& part : showing.props) {
        if (part) part->SetActive(false);
    }
    build.record.root->gameObject().SetActive(true);
    showing.running = true;
}

// Props wait for the last chunk but may start in the same call. With the default 24 chunks and 400
// props a frame, 50 chunks and 1000 props take five frames: 24 chunks, 24 chunks, 2 chunks with
// 400 props, 400 props, 200 props. Parts destroyed meanwhile still use up their place in the
// count, and a city without parts is done at the first call.
void MapLoadingManager::ShowSome(CityBuild& build, int frames) {
    Showing& showing = build.showing;
    const auto show = [](std::vector<engine::Handle<engine::GameObject>>& parts, size_t& next, int count) {
        for (int shown = 0; shown < count && next < parts.size(); ++shown, ++next) {
            if (parts[next]) parts[next]->SetActive(true);
        }
    };
    // BuildNow passes the largest int as the frame count, so the product is made in 64 bits and
    // clamped; 24 times that would overflow an int.
    const auto times = [frames](int perFrame) {
        return static_cast<int>(
            std::min<int64_t>(int64_t{perFrame} * frames, std::numeric_limits<int>::max()));
    };
    show(showing.chunks, showing.nextChunk, times(chunksShownPerFrame));
    if (showing.nextChunk == showing.chunks.size())
        show(showing.props, showing.nextProp, times(propsShownPerFrame));
    if (showing.nextChunk < showing.chunks.size() || showing.nextProp < showing.props.size()) return;
    showing.running = false;
    showing.done = true;
}

// The tests stand in the order of the states, so one call can go from Waiting to fully shown,
// blocking on the worker on the way. A built city with no showing pending or running is left as it
// is.
void MapLoadingManager::BuildNow(int mapId) {
    CityBuild* build = Find(mapId);
    if (!build) return;
    if (build->state == State::Waiting) BeginLoading(mapId);
    if (build->state == State::Making) TakeGeometry(*build);
    if (build->state == State::Placing) PlaceSome(*build, std::numeric_limits<int>::max());
    if (build->showNext) BeginShowing(*build);
    if (build->showing.running) ShowSome(*build, std::numeric_limits<int>::max());
}

bool MapLoadingManager::IsBuilt(int mapId) const {
    const CityBuild* build = Find(mapId);
    return !build || build->state == State::Built;
}

// Built is tested first because the builder is gone by then. Showing is not counted, so the bar
// can be full while chunks are still being switched on.
float MapLoadingManager::Progress(int mapId) const {
    const CityBuild* build = Find(mapId);
    if (!build || build->state == State::Built) return 1;
    return build->builder ? build->builder->progress() : 0;
}

void MapLoadingManager::Update() {
    for (auto& build : cities_) {
        // Geometry taken here starts being placed in the same frame, whereas the else below keeps
        // showing out of the frame that finishes placing.
        if (build->state == State::Making && GeometryDue(*build)) TakeGeometry(*build);
        if (build->state == State::Placing)
            PlaceSome(*build, placeStepsPerFrame);
        else if (build->showNext)
            BeginShowing(*build);
        if (build->showing.running) ShowSome(*build, 1);
    }
    if (loadingMapId_ >= 0 && nextWarmUp_ < warmUps.size()) warmUps[nextWarmUp_++]();
    if (const CityBuild* build = Find(loadingMapId_)) ShowProgress(*build);
}

bool MapLoadingManager::GeometryDue(const CityBuild& build) const {
    // At the latest a fixed number of frames after the start (waiting for the worker there); in a
    // replayable run exactly then, so that every run of a script builds in the same frames.
    const bool due = engine::Time::frameCount() >= build.startFrame + geometryWaitFrames;
    // With a start in frame 100 and a wait of 30, a fixed run takes the result in frame 130 even
    // if the worker was done by 104; other runs take it in 104. The zero timeout only polls.
    if (engine::WorkDelivery::fixedFrames() > 0) return due;
    return due || build.geometry.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void MapLoadingManager::TakeGeometry(CityBuild& build) {
    // Blocks until the worker is done, makes its writes visible to this thread and rethrows
    // anything it threw.
    build.geometry.get();
    build.state = State::Placing;
}

void MapLoadingManager::PlaceSome(CityBuild& build, int steps) {
    if (!build.record.root || !build.record.frozenPropParent) {
        build.state = State::Built;  // the scene went
        build.builder.reset();
        return;
    }
    // False means pieces are left for the next call. After the last one the result is copied out
    // before the builder is reset, and onBuilt runs before the city can be shown.
    if (!build.builder->Place(*build.record.root, *build.record.frozenPropParent, steps)) return;
    build.built = build.builder->result();
    if (build.record.onBuilt) build.record.onBuilt(build.built);
    build.state = State::Built;
    build.builder.reset();
    // Built for the level enter under way: shown behind its loading screen from the next frame.
    build.showNext = build.record.mapId == loadingMapId_ && !build.record.root->gameObject().activeSelf();
}

void MapLoadingManager::ShowProgress(const CityBuild& build) {
    if (engine::Widget* bar = progressBar.get()) bar->rightAnchor.relative = Progress(build.record.mapId);
}
