// A cross-promotion advert tile of the menus: the advert's square image on a framed card with a
// "MORE GAMES" caption and a "PLAY" pill. Frame, caption and pill show only while an advert is on the
// image, so a tile without one (offline, no catalogue for the store) leaves nothing on the screen.
#pragma once

#include "platform/engine/Transform.h"

class IAS_Handler;

namespace scene {

struct SceneBuild;

// The image is `side` units square, centred at (x, y) of `parent`'s centre; the caption, when
// `captioned` (a tile on its own, not one of a row under a heading), sits above it.
IAS_Handler& MakeAdvertTile(SceneBuild& build, engine::Transform& parent, const char* name, int adOffset,
                            int side, float x, float y, bool captioned = true);

}  // namespace scene
