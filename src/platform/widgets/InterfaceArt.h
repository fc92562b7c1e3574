// The game's interface art, drawn with VectorCanvas: nine-slice buttons, icons and symbols. Icons are
// painted white with grey shading so widgets can tint them; the credit coin, stars and trophy carry
// their own gold.
#pragma once

namespace engine {

class SpriteAtlas;
class VectorCanvas;

// Adds every interface sprite ("Btn_Good_s", "Btn_Good_n", "WhiteSquare", "Checkbox_on", "Credit",
// "Motorbike", ...) to `atlas`.
void PaintInterfaceAtlas(SpriteAtlas& atlas);

// The credit symbol, also drawn into the glyph atlas for the ":credit:" token of labels.
void PaintCreditSymbol(VectorCanvas& canvas);

}  // namespace engine
