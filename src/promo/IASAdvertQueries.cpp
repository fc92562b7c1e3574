/*
 * Answers advert views from the manager's current state. Each query looks the advert up again
 * through Advert, which holds the checks for the manager and the store, and falls back to an empty
 * answer when that returns null.
 */
#include "promo/IASAdvertQueries.h"

// The pointer is the manager's own result, not a copy made here, so callers read it at once
// instead of keeping it.
const AdData* IASAdvertQueries::Advert(IASAdSize adSize, int offset) {
    const IAS_Manager* manager = IAS_Manager::instance;
    if (!manager || !manager->storeSupportsIAS) return nullptr;
    return manager->GetAdData(adSize, offset);
}

bool IASAdvertQueries::IsAdReady(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    return ad && ad->isTextureReady;
}

int IASAdvertQueries::GetAdId(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    return ad ? ad->adUniqueId : -1;
}

int IASAdvertQueries::GetAdTextureId(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    return ad ? ad->adTextureId : -1;
}

std::string IASAdvertQueries::GetAdFilename(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    // The stored catalogue may have been edited: only a name of the shape the merge builds reaches a path.
    return ad ? IAS_Manager::CacheFileName(*ad) : std::string();
}

std::string IASAdvertQueries::GetAdURL(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    return ad ? ad->adUrl : std::string();
}

std::shared_ptr<const engine::Texture2D> IASAdvertQueries::GetAdTexture(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    // A negative id must go before the cast, which would turn -1 into a huge index.
    if (!ad || ad->adTextureId < 0) return nullptr;
    // A non-null advert proves that the manager exists, so instance needs no second check.
    const auto& textures = IAS_Manager::instance->advertTextures;
    const auto index = static_cast<size_t>(ad->adTextureId);
    // An id beyond the loaded images gives no texture.
    return index < textures.size() ? textures[index].staticTexture : nullptr;
}

bool IASAdvertQueries::IsAnimatedAdTexture(IASAdSize adSize, int offset) {
    const AdData* ad = Advert(adSize, offset);
    return ad && ad->hasAnimatedImage && IAS_Manager::instance->enableAnimatedAdSupport;
}
