// What the main scene is built from, read from content/: the tuning values of the game flow, credits
// and fuel, the maps (the cities' own files are read when they are built), and the named sounds. A file or
// value that is missing or malformed is logged and its default kept, so a typo in content never stops the
// game.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Vector.h"

struct SceneContent {
    struct MapInfo {
        int id = 0;
        std::string name;
        std::string root;  // the map's root object
        // A generated city (its spawn point comes with it) or a map with its own spawn point.
        bool hasCity = false;
        engine::Vector3 spawnPosition;
        engine::Vector3 spawnEuler;
    };
    struct SoundSource {
        std::string name;  // a SoundManager::SoundList name
        std::string clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        std::string mixerGroup = "Main";
    };

    std::string contentDirectory;

    // ---- game flow
    float mapSize = 2000;
    float maxInterstitialWaitTime = 3;
    bool alwaysAskControlSelection = false;
    bool askControlSelectionFirstLaunch = true;
    bool isAndroidTVBuild = false;

    // ---- credits and fuel
    float rewardTimeInSeconds = 600;
    float maxFuel = 5;

    // ---- map selection: what unlocks the second city
    int map1RequiredStuntJumps = 20;
    int map1RequiredStarsAndTrophies = 35;
    int map1RequiredBikes = 3;

    // ---- the main camera
    float cameraFarClipPlane = 900;
    // Draw distances of single layers (the rest end at the far plane).
    struct RenderLimit {
        std::string layerName;
        float renderDistance = 200;
    };
    std::vector<RenderLimit> renderLimits;

    // Map ids 0 to 3, in id order.
    std::vector<MapInfo> maps;
    // In SoundList order.
    std::vector<SoundSource> sounds;

    // The content folder: the "content_dir" setting, else the source tree's content/.
    static std::string Directory();
    // Who the game is (content/application.json: product, company, package id, version), handed to
    // the engine before anything names it: the window title, the HTTP user agent.
    static void ApplyApplicationIdentity(const std::string& contentDirectory);
    static SceneContent Load(const std::string& contentDirectory);
};
