// The advert views of the main scene: the slot's main position on the loading and pause screens and
// its extra positions on the quit screen, the pause and quit ones in their screens' controller lists.
#include <gtest/gtest.h>

#include <vector>

#include "promo/IAS_Handler.h"
#include "scene/MainSceneFixture.h"
#include "ui/ScreenManager.h"
#include "ui/ScreenOptionHighlightHandler.h"

namespace {

using testing_support::MainSceneFixture;

class AdvertViewScene : public MainSceneFixture {
protected:
    // The positions of the views a controller reaches on a screen, in list order.
    std::vector<int> ReachableOffsets(Screen type) {
        std::vector<int> offsets;
        auto* list = ScreenRoot(type).GetComponent<ScreenOptionHighlightHandler>();
        EXPECT_NE(list, nullptr);
        for (const ScreenButtons& entry : list->Buttons) {
            if (!entry.IASHandler) continue;
            // The highlight tints the view's own widget.
            EXPECT_EQ(entry.IASTexture.get(), entry.IASHandler->GetComponent<engine::TextureWidget>());
            EXPECT_EQ(entry.IASHandler->adSize, IAS_Handler::IASAdSize::Square);
            offsets.push_back(entry.IASHandler->adOffset);
        }
        return offsets;
    }
};

TEST_F(AdvertViewScene, SquareViewsSitOnTheLoadingPauseAndQuitScreens) {
    BootToGarage();
    engine::GameObject* loading = Find(Screen::Loading, "Advert");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetComponent<IAS_Handler>()->adOffset, 0);
    EXPECT_EQ(ReachableOffsets(Screen::Pause), std::vector<int>{0});
    EXPECT_EQ(ReachableOffsets(Screen::Backscreen), (std::vector<int>{1, 2, 3}));
}

TEST_F(AdvertViewScene, ThePauseTileHidesWhileTheQuitScreenIsOpenOverThePause) {
    BootToGarage();
    ScreenManager::instance->SetScreen(Screen::Pause, true, true);
    Frame();
    engine::GameObject* tile = Find(Screen::Pause, "Advert");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->activeInHierarchy());

    Tap(Screen::Pause, "Card/Quit");
    ASSERT_TRUE(ScreenManager::instance->IsScreenActive(Screen::Backscreen));
    EXPECT_TRUE(ScreenRoot(Screen::Pause).activeInHierarchy()) << "the pause screen stays underneath";
    EXPECT_FALSE(tile->activeInHierarchy());

    Tap(Screen::Backscreen, "Card/Resume");
    EXPECT_EQ(ScreenManager::instance->activeScreen, Screen::Pause);
    EXPECT_TRUE(tile->activeInHierarchy());
}

}  // namespace
