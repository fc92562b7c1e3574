// The cross-promotion catalogue as the game keeps it between sessions: one slot per advert size, each
// slot's adverts by letter ("a" first) and where the slot's rotation stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One advert of one slot.
struct AdData {
    int32_t adUniqueId = 0;
    char16_t slotChar = 0;
    std::string fileName;  // the cache file name without the "IAS_" prefix
    bool hasAnimatedImage = false;
    bool isTextureFileCached = false;
    bool isTextureReady = false;
    bool isInstalled = false;
    bool isSelf = false;
    bool isActive = false;
    bool isDownloading = false;
    int64_t lastUpdated = 0;    // version stamp of the cached image
    int64_t newUpdateTime = 0;  // the stamp the catalogue now announces
    std::string imgUrl, adUrl, packageName;
    int32_t adTextureId = -1;  // index into the loaded images; -1 when none
};

struct AdSlotData {
    int32_t slotInt = 0;  // the slot number, the advert size's value
    std::vector<AdData> advert;
    int32_t lastSlotId = 0;        // letter index of the advert last chosen for the main position
    int32_t lastBackscreenId = 0;  // letter index where the search for the extra positions starts
};

struct AdJsonFileData {
    std::vector<AdSlotData> slotInts;
};
