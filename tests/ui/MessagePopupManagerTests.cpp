// The message popup: captions per form, callbacks that open popups, and which callback a press runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/widgets/Label.h"
#include "support/EventLog.h"
#include "ui/MessagePopupManager.h"

using engine::GameObject;

namespace {

// Builds a popup manager by hand: a hidden container with every label and button group the tests
// read wired to it. The tests then call ShowMessage and the click methods and judge the outcome
// from caption text, active flags and the order of lines in the log.
class PopupTest : public ::testing::Test {
protected:
    PopupTest() {
        // The batch lives until the constructor ends, so it spans both creating the component and
        // filling in its fields.
        engine::Runtime::AwakeBatch batch;
        popup = GameObject::Create("popup manager")->AddComponent<MessagePopupManager>();
        popup->Container = GameObject::Create("popup");
        popup->Container->SetActive(false);
        auto label = [&](const char* name) {
            return GameObject::Create(name, &popup->Container->transform())->AddComponent<engine::Label>();
        };
        auto group = [&](const char* name) {
            return GameObject::Create(name, &popup->Container->transform());
        };
        popup->TitleLabel = label("title");
        popup->BodyLabel = label("body");
        popup->YesContainer = group("yes");
        popup->NoContainer = group("no");
        popup->OkContainer = group("ok");
        popup->YesLabel = label("yes caption");
        popup->NoLabel = label("no caption");
        popup->OkLabel = label("ok caption");
    }

    // The line is copied into the closure, so a temporary string is fine. The fixture is captured
    // by pointer and must outlive the callback.
    MessagePopupManager::CallbackFunction Note(std::string line) {
        return [this, line] { log.Add(line); };
    }
    // Which groups show, in the order yes, no, ok.
    std::vector<bool> Groups() const {
        return {popup->YesContainer->activeSelf(), popup->NoContainer->activeSelf(),
                popup->OkContainer->activeSelf()};
    }

    engine::Runtime runtime;
    testing_support::EventLog log;
    MessagePopupManager* popup = nullptr;
};

TEST_F(PopupTest, InformationAndQuestionForms) {
    popup->ShowMessage("COMING SOON!", "MAP NOT YET AVAILABLE!");
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->TitleLabel->text(), "COMING SOON!");
    EXPECT_EQ(popup->BodyLabel->text(), "MAP NOT YET AVAILABLE!");
    EXPECT_EQ(Groups(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(popup->OkLabel->text(), "Ok");

    // A null callback with a caption still selects the one-button form; only the caption replaces
    // the default "Ok".
    popup->ShowMessage("T", "B", nullptr, "Continue");
    EXPECT_EQ(popup->OkLabel->text(), "Continue");

    popup->ShowMessage("MAP LOCKED!", "B", Note("yes"), Note("no"));
    EXPECT_EQ(Groups(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(popup->YesLabel->text(), "Yes");
    EXPECT_EQ(popup->NoLabel->text(), "No");
    popup->ShowMessage("T", "B", Note("yes"), Note("no"), "UNLOCK NOW", "BACK");
    EXPECT_EQ(popup->YesLabel->text(), "UNLOCK NOW");
    EXPECT_EQ(popup->NoLabel->text(), "BACK");

    // Besides running its own callback, a press closes the popup and empties both stored
    // functions, including the yes callback that did not run.
    popup->OnNoClick();
    EXPECT_EQ(log.lines, std::vector<std::string>{"no"});
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(popup->StoredYesFunction);
    EXPECT_FALSE(popup->StoredNoFunction);
}

TEST_F(PopupTest, CallbackThatOpensAPopupLeavesItOpenWithItsOwnCallbacks) {
    popup->ShowMessage(
        "first", "B",
        [this] {
            log.Add("first yes");
            popup->ShowMessage("second", "B", Note("second yes"), Note("second no"));
        },
        Note("first no"));
    // The second ShowMessage runs inside this call. Clearing the stored functions or hiding the
    // container after the callback returned would wipe out the popup just opened, so that work has
    // to come before the callback.
    popup->OnYesClick();
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->TitleLabel->text(), "second");

    popup->OnNoClick();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first yes", "second no"}));
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(PopupTest, ConfirmAfterAQuestionRunsOnlyTheNewYes) {
    popup->ShowMessage("question", "B", Note("old yes"), Note("old no"));
    // The information form keeps its single callback in the yes slot, which is why OnYesClick runs
    // it. The question's "old no" must not survive into this popup.
    popup->ShowMessage("information", "B", Note("new yes"));
    popup->OnYesClick();
    EXPECT_EQ(log.lines, std::vector<std::string>{"new yes"});
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(popup->StoredNoFunction) << "both callbacks forgotten";

    // A press with no popup open runs nothing.
    popup->OnNoClick();
    EXPECT_EQ(log.lines, std::vector<std::string>{"new yes"});
}

}  // namespace
