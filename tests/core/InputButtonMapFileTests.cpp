// The mapping table in content and the reader's answers to broken tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/InputButtonMapFile.h"
#include "core/InputTestRig.h"
#include "platform/input/KeyCode.h"

using Mapping = InputManager::ButtonMapping;

namespace {

// Finds the first row with the given name, or nullptr if there is none. The result points into the
// rows passed in, so it must not be used after they are gone.
const Mapping* Row(const InputButtonMapFile::Rows& rows, const std::string& name) {
    auto found =
        std::find_if(rows.begin(), rows.end(), [&](const Mapping& row) { return row.RefName == name; });
    return found == rows.end() ? nullptr : &*found;
}

// Columns hold key codes, not the key names written in the table, so callers pass a KeyCode
// constant or translate a name with FromName first.
bool Has(const std::vector<int>& keys, int key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST(InputButtonMap, ShippedTableHasEveryButtonTheGameReads) {
    auto rows = InputButtonMapFile::Load(input_test::ButtonMapPath());
    // The rows may be read only after a successful load, so a failure stops the test here and
    // prints the reader's message.
    ASSERT_TRUE(rows.ok()) << rows.error();
    for (const char* name : {"left_analog_horizontal", "left_analog_vertical", "right_analog_horizontal",
                             "right_analog_vertical", "dpad_left", "dpad_right", "dpad_up", "dpad_down",
                             "btn_top", "btn_right", "btn_bottom", "btn_left", "btn_start", "btn_select",
                             "left_bumper", "right_bumper", "left_trigger", "right_trigger"}) {
        EXPECT_NE(Row(*rows, name), nullptr) << name;
    }

    using engine::KeyCode::FromName;
    const Mapping& back = *Row(*rows, "btn_select");
    // One missing family would leave that kind of device without a way back, so all six columns
    // are checked, not just the keyboard.
    for (const auto* column : {&back.KeyboardKeyName, &back.XboxKeyName, &back.SonyKeyName,
                               &back.Sony_DS3KeyName, &back.AmazonKeyName, &back.DefaultKeyName}) {
        EXPECT_TRUE(Has(*column, engine::KeyCode::Escape)) << "Escape goes back in every family's column";
    }
    EXPECT_TRUE(Has(Row(*rows, "btn_start")->KeyboardKeyName, engine::KeyCode::Return));
    EXPECT_TRUE(Has(Row(*rows, "left_bumper")->KeyboardKeyName, engine::KeyCode::Space));
    EXPECT_TRUE(Has(Row(*rows, "right_bumper")->KeyboardKeyName, engine::KeyCode::LeftShift));
    EXPECT_TRUE(Has(Row(*rows, "btn_top")->KeyboardKeyName, FromName("v")));
}

TEST(InputButtonMap, EveryAxisTheTableNamesIsDefinedInContent) {
    auto rows = InputButtonMapFile::Load(input_test::ButtonMapPath());
    ASSERT_TRUE(rows.ok()) << rows.error();
    // The mapping table and the axis definitions are separate content files linked by axis name
    // alone, so renaming an axis in one of them breaks the other without a compile error.
    const engine::InputAxes axes =
        engine::InputAxes::LoadFile(std::string(DRIVORA_CONTENT_DIR) + "/axes.json");
    for (const Mapping& row : *rows) {
        for (const auto* column : {&row.KeyboardAxisName, &row.XboxAxisName, &row.SonyAxisName,
                                   &row.Sony_DS3AxisName, &row.AmazonAxisName, &row.DefaultAxisName}) {
            // A column that names no axes passes without a check.
            for (const std::string& axis : *column) {
                EXPECT_TRUE(axes.Has(axis))
                    << row.RefName << " reads \"" << axis << "\", which axes.json lacks";
            }
        }
    }
}

TEST(InputButtonMap, BrokenTablesAreRefusedWithWhatIsWrong) {
    // A valid filler for the columns not under test; an empty key list is accepted. The table
    // helper puts its argument into the Keyboard column, so an error can come only from there.
    const std::string column = R"({"type": "Key", "keys": []})";
    auto table = [&](const std::string& keyboard) {
        return R"({"buttons": [{"name": "btn_top", "Keyboard": )" + keyboard + ", \"Xbox\": " + column +
               ", \"Sony\": " + column + ", \"Sony_DS3\": " + column + ", \"Amazon\": " + column +
               ", \"Default\": " + column + "}]}";
    };
    // Shows that the helper's frame parses when the Keyboard column is good. Without this, the
    // later refusals could be caused by the frame itself.
    ASSERT_TRUE(
        InputButtonMapFile::Parse(table(R"({"type": "Key", "keys": ["v", "joystick button 3"]})")).ok());

    struct Case {
        std::string text;
        std::string says;
    };
    for (const Case& c : {
             // The cases go from the outside in: the text, the button list, the row's name, its
             // columns, then the contents of one column. The third row also has an empty Keyboard
             // column, yet the missing name is what gets reported.
             Case{"not json", "ButtonMap:"},
             Case{R"({"rows": []})", "no \"buttons\" list"},
             Case{R"({"buttons": [{"Keyboard": {}}]})", "row 0 has no \"name\""},
             Case{R"({"buttons": [{"name": "btn_top"}]})", "row \"btn_top\" has no Keyboard column"},
             Case{table(R"({"type": "Key", "keys": ["no such key"]})"), "unknown key \"no such key\""},
             Case{table(R"({"type": "Button"})"), "unknown type \"Button\""},
             Case{table(R"({"type": "Axis", "axes": "Controller_LeftStickX"})"), "\"axes\" is not a list"},
         }) {
        auto rows = InputButtonMapFile::Parse(c.text);
        ASSERT_FALSE(rows.ok()) << c.text;
        // Looks for a part of the message, so the reader may add context such as the row around
        // it.
        EXPECT_NE(rows.error().find(c.says), std::string::npos) << rows.error();
    }
    // A file that cannot be opened comes back as a failed result, like a broken table, so callers
    // have one way to check for both.
    EXPECT_FALSE(InputButtonMapFile::Load("/nonexistent/ButtonMap.json").ok());
}

}  // namespace
