// The rating prompt and the store links (the game's store page, the maker's page of further games).
// A placeholder until the rating prompt lands: the operations the game and the rating screen already
// call do nothing yet.
#pragma once

#include "platform/engine/Component.h"

class RatingPopupManager : public engine::Component {
public:
    static inline RatingPopupManager* instance = nullptr;

    // Opens the maker's page of further games in the store.
    void OpenMoreGamesLink();
    // The rating screen's stars (1 to 5) and its submit button.
    void SetStarLevel(int starLevel);
    void SubmitRating();

    // Set once a prompt was asked for in this run of the app.
    bool hasRatePromptTriggeredThisSession = false;
    // Asks for the first or the repeated prompt (placeholder: only remembers that it was asked for).
    void ShowRatePrompt(bool isRepeatedPrompt);
    // The developer previews of the two prompts.
    void ShowRatePromptFirst();
    void ShowRatePromptRepeated();

protected:
    void Awake() override;
    void OnDestroy() override;
};
