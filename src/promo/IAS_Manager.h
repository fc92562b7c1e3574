// The cross-promotion manager: the catalogue of the maker's other games and the advert slots.
// A placeholder until cross-promotion lands: the operations the game already calls do nothing yet.
#pragma once

#include "platform/engine/Component.h"

class IAS_Manager : public engine::Component {
public:
    // Advert slot sizes; a slot's number equals its size value.
    enum class IASAdSize { Square = 1, Tall = 2 };

    static inline IAS_Manager* instance = nullptr;

    // Advances the adverts of one slot size (screens that show adverts call it when they come back).
    static void RefreshBanners(IASAdSize adSize, bool forceChangeActive);

protected:
    void Awake() override;
    void OnDestroy() override;
};
