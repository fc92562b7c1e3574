// Controller and TV-remote navigation over the buttons of one screen or of the message popup: the
// navigation input moves a highlight over the entries (wrapping at both ends) and the confirm press
// fires the highlighted one. The list works only while it is in front: a popup list while the popup
// is open, a screen list while its screen is active and no popup is open. Without a controller the
// highlight is cleared.
#pragma once

#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "ui/ScreenButtons.h"
#include "ui/ScreenManager.h"

class ScreenOptionHighlightHandler : public engine::Component {
public:
    // The highlight of a button sprite and of an advert texture.
    static constexpr engine::Color SpriteHighlightColor{0.53f, 0.25f, 0.0f, 0.59f};
    static constexpr engine::Color TextureHighlightColor{0.89f, 0.6f, 0.24f, 1.0f};

    // ---- scene data
    std::vector<ScreenButtons> Buttons;
    int StartingSelection = 0;
    // The list belongs to the message popup rather than to a screen.
    bool IsPopupMessage = false;
    // The screen the list belongs to.
    ScreenManager::ScreenType ScreenType = ScreenManager::ScreenType::Unknown;

    // ---- state
    // The highlighted entry; -1 for none.
    int SelectedID = -1;
    bool IsSetup = false;

    // Applies SelectedID: the highlight on the selected entry, default colours on the others; an advert
    // entry without its image passes the highlight on to the next entry.
    void ChangeSelection();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool IsInFront() const;
    void Step(int direction);
    void PressSelected();
    void ClearSelection();
    // ChangeSelection after a move in `direction` (+1 next, -1 previous).
    void ApplySelection(int direction);
    // Moves SelectedID on in `direction` past adverts whose image is not loaded; false (and the
    // highlight cleared) when no entry can take it.
    bool SkipUnloadedAdverts(int direction);
    bool IsUnloadedAdvert(int index) const;
};
