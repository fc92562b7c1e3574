// drivora-save, the players' and maintainers' tool for stored records.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SaveTool.h"
#include "codec/SaveRecordFixtures.h"
#include "core/SaveDataFixture.h"
#include "core/StoredRecordCodec.h"
#include "platform/engine/Settings.h"

namespace {

using save_test::SaveDataTest;

// The result of one run of the tool, with both streams kept apart. The tests expect code 0 for
// success, 1 for input or a store that cannot be handled, and 2 for a wrong command line.
struct Outcome {
    int code = 0;
    std::string out, err;
};

// The tool runs inside the test process on string streams. The arguments come without a program
// name, and `input` stands for standard input, which the tool reads where an argument is "-".
Outcome RunTool(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome outcome;
    outcome.code = savetool::Run(args, in, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// The ordered type keeps the fields in the order of the text, and comparing two such objects takes
// that order into account. Text that is not JSON throws, which fails the test.
nlohmann::ordered_json Json(const std::string& text) {
    return nlohmann::ordered_json::parse(text);
}

class SaveToolTest : public SaveDataTest {
protected:
    // The base class has to go first, since it provides the store and the directory the tests use.
    // A failed assertion here keeps the test body from running, so indexing cases_[1] is never
    // reached without two cases.
    void SetUp() override {
        SaveDataTest::SetUp();
        cases_ = testing_fixtures::LoadSaveRecordCases();
        ASSERT_EQ(cases_.size(), 2u);
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the tool opens it.
        std::ofstream(path) << text;
        return path;
    }
    // The tests rely on the order: the settings record is at index 0 and the progress record at
    // index 1.
    std::vector<testing_fixtures::SaveRecordCase> cases_;
};

TEST_F(SaveToolTest, DecodesStoredTextsAndGraphsToEveryField) {
    for (const auto& item : cases_) {
        // No --type is given, so the tool has to find out from the record itself which of the two
        // it is.
        const Outcome text = RunTool({"decode", "--key", item.key, item.storedText});
        ASSERT_EQ(text.code, 0) << text.err;
        EXPECT_EQ(Json(text.out), item.fields);

        // With --raw the input is the object graph in plain Base64. The line break at its end, as
        // a shell pipe would add, must not disturb the decoding.
        const Outcome raw =
            RunTool({"decode", "--raw", "--key", item.key, "-"}, engine::Base64::Encode(item.graph) + "\n");
        ASSERT_EQ(raw.code, 0) << raw.err;
        EXPECT_EQ(Json(raw.out), item.fields);
    }
}

TEST_F(SaveToolTest, EncodesJsonToTheExactStoredTextAndGraph) {
    for (const auto& item : cases_) {
        const std::string file = WriteFile(item.name + ".json", item.fields.dump());
        // The type is again left out and follows from the field names. This run reads a file and
        // the raw one below reads standard input, so both sources are covered.
        const Outcome text = RunTool({"encode", "--key", item.key, file});
        ASSERT_EQ(text.code, 0) << text.err;
        // The comparison is exact: a text that merely decodes to the same fields would not pass.
        EXPECT_EQ(text.out, item.storedText + "\n");

        const Outcome raw = RunTool({"encode", "--raw", "--key", item.key, "-"}, item.fields.dump());
        ASSERT_EQ(raw.code, 0) << raw.err;
        EXPECT_EQ(raw.out, engine::Base64::Encode(item.graph) + "\n");
    }
}

TEST_F(SaveToolTest, ShowsBothRecordsOfAStoreAndItsSpareKeys) {
    store().SetString("SavedData_Settings", cases_[0].storedText);
    store().SetString("SavedData_Analytics", cases_[1].storedText);
    store().SetString("SavedData_Analytics.unreadable", "lost%20progress");
    const Outcome shown = RunTool({"show", "--key", cases_[0].key, storePath_});
    ASSERT_EQ(shown.code, 0) << shown.err;
    const auto json = Json(shown.out);
    EXPECT_EQ(json["SavedData_Settings"], cases_[0].fields);
    EXPECT_EQ(json["SavedData_Analytics"], cases_[1].fields);
    // Spare keys are reported on the error stream, which keeps the standard output a single JSON
    // document that can be parsed.
    EXPECT_NE(shown.err.find("\"SavedData_Analytics.unreadable\""), std::string::npos);

    // The spare text is a stored text like any other.
    const Outcome analyticsOnly =
        RunTool({"show", "--type", "analytics", "--key", cases_[0].key, storePath_});
    // With --type the other record is left out altogether, not shown as null.
    EXPECT_FALSE(Json(analyticsOnly.out).contains("SavedData_Settings"));
}

TEST_F(SaveToolTest, TheKeyComesFromTheSettingWhenNotGiven) {
    engine::Settings::Override("save.encryption_key", cases_[0].key);
    const Outcome decoded = RunTool({"decode", "--type", "settings", cases_[0].storedText});
    // The override is undone before the first assertion, because a failing ASSERT leaves the test
    // at once and the setting would stay for later tests.
    engine::Settings::ResetForTests();
    ASSERT_EQ(decoded.code, 0) << decoded.err;
    EXPECT_EQ(Json(decoded.out), cases_[0].fields);
}

TEST_F(SaveToolTest, BadInputGivesAMessageAndAFailingExitCode) {
    const std::string key = cases_[0].key;
    const std::string unknownField = WriteFile("bad.json", R"({"PlayerCash": 5, "Colour": "red"})");
    const std::string wrongType = WriteFile("typed.json", R"({"PlayerCash": "lots"})");
    const std::string notJson = WriteFile("not.json", "{");
    // An empty object has no field that would tell the two record types apart, so the tool has to
    // ask for --type.
    const std::string ambiguous = WriteFile("empty.json", "{}");
    // Each entry pairs a command line with a piece of the expected message. Each has the form of a
    // proper command, so the failure comes from the key, the input or the store and the code is 1,
    // not 2.
    const std::pair<std::vector<std::string>, std::string> failures[] = {
        {{"decode", "--key", key, "garbage%zz"}, "does not decode"},
        {{"decode", "--key", key, "--type", "analytics", cases_[0].storedText},
         "of type SettingsStore, not AnalyticsStore"},
        {{"decode", "--raw", "--key", key, "not base64!"}, "Base64"},
        {{"decode", "--key", key, ""}, "empty"},
        {{"decode", "--key", "short", cases_[0].storedText}, "EncryptionKey"},
        {{"encode", "--key", key, unknownField}, "no field Colour"},
        {{"encode", "--key", key, wrongType}, "PlayerCash must be a whole number"},
        {{"encode", "--key", key, notJson}, "not JSON"},
        {{"encode", "--key", key, ambiguous}, "give --type"},
        {{"encode", "--key", key, (dir_ / "missing.json").string()}, "cannot open"},
        {{"show", "--key", key, (dir_ / "missing.sqlite").string()}, "cannot read the store"},
        {{"encode", "--key", key, dir_.string()}, "is a directory"},
        {{"show", "--key", key, dir_.string()}, "cannot read the store"},
        {{"decode", "--key", key, std::string(StoredRecordCodec::MaxTextBytes + 1, 'A')}, "longer than"},
    };
    for (const auto& [args, message] : failures) {
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, 1) << args[0] << " " << args.back();
        EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find(key), std::string::npos) << "the key is never printed";
    }

    // A setting that is present but empty counts as no key and gives an error naming the variable
    // to set. This differs from a setting that was never made, where the default key applies.
    engine::Settings::Override("save.encryption_key", "");
    const Outcome noKey = RunTool({"decode", cases_[0].storedText});
    engine::Settings::ResetForTests();
    EXPECT_EQ(noKey.code, 1);
    EXPECT_NE(noKey.err.find("DRIVORA_SAVE_ENCRYPTION_KEY"), std::string::npos);

    // In order: no command, an unknown command, a missing input, an unknown record type, and show
    // with --raw and no store. All are mistakes in the command line, so the usage text appears and
    // the code is 2.
    for (const std::vector<std::string>& usage : std::vector<std::vector<std::string>>{
             {}, {"explode"}, {"decode"}, {"decode", "--type", "both", "x"}, {"show", "--raw"}}) {
        const Outcome outcome = RunTool(usage);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find("usage: drivora-save"), std::string::npos);
    }
}

TEST_F(SaveToolTest, AFreshInstallNeedsNoKeyAndAWrongKeyIsNamed) {
    engine::Settings::ResetForTests();  // nothing configured: the game's own default key applies
    const Outcome fresh = RunTool({"decode", cases_[0].storedText});
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(Json(fresh.out), cases_[0].fields);

    // The key "short" is refused when a stored text is decoded, but here it plays no part and the
    // run succeeds.
    const Outcome raw =
        RunTool({"decode", "--raw", "--key", "short", engine::Base64::Encode(cases_[0].graph)});
    EXPECT_EQ(raw.code, 0) << "an object graph is not masked: " << raw.err;

    // This key has the valid length of 14 characters, so it is accepted and the failure shows only
    // in the decoding, where the tool can name the likely cause.
    const Outcome wrong = RunTool({"decode", "--key", "Zz9#mZ2!pX9&vR", cases_[0].storedText});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find("the key is probably wrong"), std::string::npos) << wrong.err;

    // Help that was asked for goes to standard output with code 0, while the usage text after a
    // mistake goes to the error stream.
    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("FILE is a JSON file"), std::string::npos) << help.out;
    EXPECT_TRUE(help.err.empty());
}

TEST_F(SaveToolTest, InputIsCappedAtTheLongestRecordTheGameReads) {
    // Standard input that never ends (as /dev/zero) is cut off at the cap, not read into memory whole.
    struct Endless : std::streambuf {
        char zeros[4096] = {};
        size_t served = 0;
        // Each call offers the same 4096 zero bytes again and counts them. It returns 0, the value
        // of the first byte and not the end-of-file mark, so the stream never ends.
        int_type underflow() override {
            served += sizeof zeros;
            setg(zeros, zeros, zeros + sizeof zeros);
            return 0;
        }
    } endless;
    std::istream in(&endless);
    std::ostringstream out, err;
    const std::vector<std::string> args = {"decode", "--key", cases_[0].key, "-"};
    EXPECT_EQ(savetool::Run(args, in, out, err), 1);
    EXPECT_NE(err.str().find("longer than"), std::string::npos) << err.str();
    // The reader may take whole blocks and so go somewhat past the cap. The allowance is 131072
    // bytes, or 32 refills of this buffer.
    EXPECT_LE(endless.served, StoredRecordCodec::MaxTextBytes + (size_t{1} << 17));

    // The usage text states the same limit, taken from the constant, so the two cannot drift apart
    // unnoticed.
    const Outcome usage = RunTool({});
    EXPECT_NE(usage.err.find(std::to_string(StoredRecordCodec::MaxTextBytes)), std::string::npos);
}

TEST_F(SaveToolTest, EncodeRefusesARecordTheGameWouldRefuseToRead) {
    // More inner lists than the reader takes objects (each list is two), in a small JSON.
    std::string json = R"({"PlayerCash": 1, "ownedStatUpgradeTier": [[1])";
    // One list is already in the opening text, so the loop adds 39,999 to make 40,000. At two
    // objects each that is 80,000 objects.
    for (int i = 1; i < 40'000; ++i) json += ",[1]";
    json += "]}";
    const Outcome outcome = RunTool({"encode", "--key", cases_[0].key, "--type", "analytics", "-"}, json);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("objects; at most"), std::string::npos) << outcome.err;
    // A refused record leaves nothing on standard output, so no partial text can be taken for a
    // result.
    EXPECT_TRUE(outcome.out.empty());
}

TEST_F(SaveToolTest, ShowListsSpareKeysOfEveryTypeAndARecordThatIsNotText) {
    store().SetString("SavedData_Settings", cases_[0].storedText);
    store().SetInt("SavedData_Analytics", 5);
    // The copy keeps the integer type, so the spare key is not text either and the listing has to
    // cope with that.
    ASSERT_TRUE(store().CopyKey("SavedData_Analytics", "SavedData_Analytics.unreadable"));
    const Outcome shown = RunTool({"show", "--key", cases_[0].key, storePath_});
    // The code reports the record that could not be shown, even though the settings were printed
    // as usual.
    EXPECT_EQ(shown.code, 1);
    EXPECT_EQ(Json(shown.out)["SavedData_Settings"], cases_[0].fields);
    EXPECT_NE(shown.err.find("SavedData_Analytics: the stored value is not text"), std::string::npos);
    EXPECT_NE(shown.err.find("\"SavedData_Analytics.unreadable\" (not text"), std::string::npos) << shown.err;
}

TEST_F(SaveToolTest, AStoreWithAnUnreadableRecordShowsTheOtherAndFails) {
    store().SetString("SavedData_Settings", cases_[0].storedText);
    store().SetString("SavedData_Analytics", "damaged");
    const Outcome shown = RunTool({"show", "--key", cases_[0].key, storePath_});
    EXPECT_EQ(shown.code, 1);
    const auto json = Json(shown.out);
    EXPECT_EQ(json["SavedData_Settings"], cases_[0].fields);
    // The unreadable record is still listed, with null as its value. The key has to be there,
    // since a constant JSON object must not be indexed with a missing key.
    EXPECT_TRUE(json["SavedData_Analytics"].is_null());
    EXPECT_NE(shown.err.find("SavedData_Analytics: the input does not decode"), std::string::npos);
}

}  // namespace
