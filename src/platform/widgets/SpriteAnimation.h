// Sprite animation lists: steps the sprite on the same object through a list of sprite names at a
// frame rate, once or looping, on real time (it keeps going while the game is paused).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class SpriteAnimation : public Component {
public:
    std::vector<std::string> frames;
    float framesPerSecond = 30;
    bool loop = true;

    void Play() { playing_ = true; }
    // Shows the first frame and starts counting from it; playing or paused stays as it was.
    void ResetToBeginning();
    bool isPlaying() const { return playing_; }

protected:
    void Update() override;

private:
    void ShowFrame();

    int index_ = 0;
    float elapsed_ = 0;
    bool playing_ = true;
};

}  // namespace engine
