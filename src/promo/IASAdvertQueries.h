// What an advert view asks the cross-promotion manager about the advert at a slot position. Every
// query answers "nothing" (false, -1, an empty text, no texture) when there is no manager, the store
// has no catalogue, or the position shows no advert; none of them changes anything.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Texture2D.h"
#include "promo/IAS_Manager.h"

class IASAdvertQueries {
public:
    using IASAdSize = IAS_Manager::IASAdSize;

    // The advert shown at (adSize, offset), or nullptr.
    static const AdData* Advert(IASAdSize adSize, int offset);

    static bool IsAdReady(IASAdSize adSize, int offset);
    static int GetAdId(IASAdSize adSize, int offset);
    static int GetAdTextureId(IASAdSize adSize, int offset);
    // The advert's cache file name (IAS_Manager::CacheFileName): empty when the stored name is not
    // of the shape the merge builds.
    static std::string GetAdFilename(IASAdSize adSize, int offset);
    static std::string GetAdURL(IASAdSize adSize, int offset);
    static std::shared_ptr<const engine::Texture2D> GetAdTexture(IASAdSize adSize, int offset);
    // False whenever animated adverts are switched off.
    static bool IsAnimatedAdTexture(IASAdSize adSize, int offset);
};
