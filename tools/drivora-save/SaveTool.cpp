/*
 * Turns stored save records into JSON and back. Run parses the arguments into Options and hands
 * them to Decode, Encode or Show, each of which builds its codec first, so a missing key ends the
 * command before any input is read. The helpers report trouble by throwing Failure, which Run
 * turns into one message and an exit code. Show also catches it for each record, so that one bad
 * record does not hide the other. Results go to out and messages to err, which keeps the output
 * usable in a pipe.
 */
#include "SaveTool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "core/AnalyticsStore.h"
#include "core/SaveDataManager.h"
#include "core/SettingsStore.h"
#include "core/StoredRecordCodec.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Json.h"
#include "platform/codec/RecordJson.h"
#include "platform/engine/Format.h"
#include "platform/engine/Settings.h"
#include "platform/storage/PreferenceStore.h"

namespace savetool {
namespace {

// Status for a command that was understood but could not be carried out; kUsage is for a command
// line that could not be parsed.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Inputs longer than the longest stored text the game reads are refused unread.
constexpr size_t kMaxInputBytes = StoredRecordCodec::MaxTextBytes;

void PrintUsage(std::ostream& to) {
    to << "usage: drivora-save decode [--raw] [--key KEY] [--type settings|analytics] TEXT|-\n"
          "       drivora-save encode [--raw] [--key KEY] [--type settings|analytics] FILE|-\n"
          "       drivora-save show [--key KEY] [--type settings|analytics] [STORE]\n"
          "       drivora-save --help\n"
          "  decode  TEXT is a stored record's text itself (with --raw the Base64 of its object graph)\n"
          "  encode  FILE is a JSON file holding a record, as decode prints it\n"
          "  show    STORE is a preference store file (default: the game's own prefs.sqlite)\n"
          "  -       reads standard input instead\n"
          "  --key   the records' key; default the save.encryption_key setting (--raw needs none)\n"
       << "Inputs (TEXT, FILE or standard input) are at most " << kMaxInputBytes
       << " bytes, the longest record the game reads.\n";
}

enum class RecordType { Settings, Analytics };

// What ParseArguments accepted. Only show can come out of it without an operand, and raw is never
// set for show. An unset type means that the record type is to be recognised from the input.
struct Options {
    std::string command;
    bool raw = false;
    std::optional<std::string> key;
    std::optional<RecordType> type;
    std::optional<std::string> operand;
};

// A failure with the message for the user.
struct Failure {
    std::string message;
};

// Returns nullopt for a bad command line, and Run then prints the usage. Options may stand before
// or after the operand, and a repeated --key or --type keeps its last value.
std::optional<Options> ParseArguments(std::span<const std::string> args, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    Options options;
    options.command = args[0];
    if (options.command != "decode" && options.command != "encode" && options.command != "show") {
        err << "drivora-save: unknown command '" << options.command << "'\n";
        return std::nullopt;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // For show, --raw matches no branch and ends as an unexpected argument. So does --key or
        // --type as the last word, since its value is missing.
        if (arg == "--raw" && options.command != "show") {
            options.raw = true;
        } else if (arg == "--key" && i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, so a key may itself begin with
            // dashes.
            options.key = args[++i];
        } else if (arg == "--type" && i + 1 < args.size()) {
            const std::string& type = args[++i];
            if (type == "settings") {
                options.type = RecordType::Settings;
            } else if (type == "analytics") {
                options.type = RecordType::Analytics;
            } else {
                err << "drivora-save: --type is settings or analytics, not '" << type << "'\n";
                return std::nullopt;
            }
        } else if ((arg == "-" || !arg.starts_with("--")) && !options.operand) {
            // Only the first operand gets here; a second one is refused below. A single dash in
            // front does not make an option, so "-x" counts as an operand.
            options.operand = arg;
        } else {
            err << "drivora-save: unexpected argument '" << arg << "'\n";
            return std::nullopt;
        }
    }
    if (!options.operand && options.command != "show") {
        err << "drivora-save: " << options.command << " needs its input (text, file or -)\n";
        return std::nullopt;
    }
    return options;
}

// Builds the codec that all three commands work through, or throws Failure when there is no key or
// the codec refuses it. With --raw a given --key is ignored in favour of the setting.
StoredRecordCodec MakeCodec(const Options& options) {
    // Comes before the lookup, so that a default registered for the key setting can be found by
    // it.
    SaveDataManager::RegisterSettingDefaults();
    const std::string setting = engine::Settings::GetString(SaveDataManager::EncryptionKeySetting);
    // A raw object graph is not masked, so any valid key serves it.
    const std::string key = options.key && !options.raw ? *options.key : setting;
    // An explicit but empty --key also ends here without --raw; it does not fall back to the
    // setting.
    if (key.empty()) {
        throw Failure{
            fmt::format("no encryption key: pass --key, or set the save.encryption_key setting ({})",
                        engine::Settings::EnvironmentName(SaveDataManager::EncryptionKeySetting))};
    }
    auto codec = StoredRecordCodec::Create(key);
    if (!codec) throw Failure{"the key is refused: " + codec.error()};
    return std::move(*codec);
}

// Only builds the failure, with one wording for streams and for text operands; the callers throw
// it.
Failure TooLong(std::string_view what) {
    return Failure{
        fmt::format("{} is longer than {} bytes, the longest record the game reads", what, kMaxInputBytes)};
}

// At most kMaxInputBytes of `stream`; longer input is refused, whatever feeds it (/dev/zero included).
std::string ReadAll(std::istream& stream, std::string_view what) {
    std::string text;
    char chunk[1 << 16];
    // The last read usually fills only part of the chunk and so fails, but gcount still tells how
    // many bytes came. If the limit allows 70000 bytes, such an input arrives as 65536 and then
    // 4464, and the next read brings 0 and ends the loop.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        // Tested before the append, so `text` never grows past the limit even on endless input.
        // Exactly kMaxInputBytes is still accepted.
        if (text.size() + static_cast<size_t>(stream.gcount()) > kMaxInputBytes) throw TooLong(what);
        text.append(chunk, static_cast<size_t>(stream.gcount()));
    }
    // Reaching the end sets the eof and fail bits but not bad, so only a real read error throws
    // here.
    if (stream.bad()) throw Failure{fmt::format("cannot read {}", what)};
    return text;
}

// The operand as text: "-" is standard input; for encode any other operand names a file.
std::string Input(const Options& options, std::istream& in, bool operandIsFile) {
    // Decode and encode are the callers, and ParseArguments does not let either through without an
    // operand.
    const std::string& operand = *options.operand;
    if (operand == "-") return ReadAll(in, "standard input");
    if (!operandIsFile) {
        if (operand.size() > kMaxInputBytes) throw TooLong("the text");
        return operand;
    }
    std::error_code error;
    // A directory can open as a stream on some systems and fail only when read, so it is caught
    // first with a clear message. If the path cannot be examined, the error code makes this false
    // and the open below reports the problem.
    if (std::filesystem::is_directory(operand, error))
        throw Failure{fmt::format("{} is a directory", operand)};
    std::ifstream file(operand, std::ios::binary);
    if (!file) throw Failure{fmt::format("cannot open {}: {}", operand, std::strerror(errno))};
    return ReadAll(file, operand);
}

// Raw input is Base64 around the object graph and goes past the key; other input goes through the
// codec's text form. Errors are returned, not thrown, because DecodeRecord may still want to try
// the other record type.
template <typename Record>
engine::CodecResult<Record> DecodeAs(StoredRecordCodec& codec, std::string_view text, bool raw) {
    if (raw) {
        const auto bytes = engine::Base64::Decode(text);
        if (!bytes) return engine::CodecError{bytes.error()};
        return codec.DecodeGraph<Record>(*bytes);
    }
    auto decoded = codec.DecodeText<Record>(text);
    if (!decoded) return engine::CodecError{decoded.error()};
    // An empty text decodes without error but yields no record. There would be nothing to print,
    // so it becomes an error here.
    if (!decoded->has_value()) return engine::CodecError{"the text is empty: no record is stored in it"};
    // The first `*` opens the result and the second the optional inside it.
    return std::move(**decoded);
}

// A stored text read with another key than it was written with decodes to garbage.
std::string WrongKeyHint(bool raw) {
    // Raw input was read without a key, so the hint would mislead there.
    return raw ? "" : "; the key is probably wrong (see --key)";
}

// The record in `text` as JSON, of the given type or of whichever type it holds.
nlohmann::ordered_json DecodeRecord(StoredRecordCodec& codec, std::string_view text, bool raw,
                                    std::optional<RecordType> type) {
    // A given type is the only one tried, and its own error is reported.
    if (type == RecordType::Analytics) {
        auto progress = DecodeAs<AnalyticsStore>(codec, text, raw);
        if (!progress) throw Failure{"the input does not decode: " + progress.error() + WrongKeyHint(raw)};
        return engine::RecordJson::ToJson(*progress);
    }
    if (type == RecordType::Settings) {
        auto settings = DecodeAs<SettingsStore>(codec, text, raw);
        if (!settings) throw Failure{"the input does not decode: " + settings.error() + WrongKeyHint(raw)};
        return engine::RecordJson::ToJson(*settings);
    }
    // Without a type the analytics record is tried first and wins if it decodes. The settings
    // record is tried only after that fails, and when both fail the message gives both reasons.
    auto progress = DecodeAs<AnalyticsStore>(codec, text, raw);
    if (progress) return engine::RecordJson::ToJson(*progress);
    auto settings = DecodeAs<SettingsStore>(codec, text, raw);
    if (settings) return engine::RecordJson::ToJson(*settings);
    throw Failure{
        fmt::format("the input does not decode as a progress record ({}) nor as a settings record ({}){}",
                    progress.error(), settings.error(), WrongKeyHint(raw))};
}

// The reverse of DecodeAs. It throws directly, because the record type is settled by now and there
// is no second attempt to make.
template <typename Record>
std::string EncodeAs(StoredRecordCodec& codec, const Record& record, bool raw) {
    if (raw) {
        auto graph = codec.EncodeGraph(record);
        if (!graph) throw Failure{graph.error()};
        return engine::Base64::Encode(*graph);
    }
    auto text = codec.EncodeText(record);
    if (!text) throw Failure{text.error()};
    return std::move(*text);
}

int Decode(const Options& options, std::istream& in, std::ostream& out) {
    StoredRecordCodec codec = MakeCodec(options);
    // The operand is the text itself here, not a file name. Trimming drops the line end that a
    // pipe or a pasted text often carries.
    const std::string text = engine::Format::Trim(Input(options, in, false));
    out << DecodeRecord(codec, text, options.raw, options.type).dump(2) << "\n";
    return 0;
}

int Encode(const Options& options, std::istream& in, std::ostream& out) {
    StoredRecordCodec codec = MakeCodec(options);
    const auto json = engine::Json::ParseOrdered(Input(options, in, true));
    if (!json) throw Failure{"the input is not JSON: " + json.error()};
    // Without --type, the record's field names say which record it is.
    auto progress = engine::RecordJson::FromJson<AnalyticsStore>(*json);
    // Both readings are made even when --type is given; the error of the one not chosen is then
    // ignored.
    auto settings = engine::RecordJson::FromJson<SettingsStore>(*json);
    RecordType type;
    if (options.type) {
        // The option decides over the field names, but the chosen reading must still have
        // succeeded, which is checked before encoding.
        type = *options.type;
    } else if (progress.ok() != settings.ok()) {
        // Exactly one reading succeeded, so it names the type.
        type = progress.ok() ? RecordType::Analytics : RecordType::Settings;
    } else if (progress.ok()) {
        throw Failure{"the record's fields fit both records: give --type settings or --type analytics"};
    } else {
        throw Failure{fmt::format("the JSON is neither record: {}; as a settings record: {}",
                                  progress.error(), settings.error())};
    }
    if (type == RecordType::Analytics) {
        if (!progress) throw Failure{"not a progress record: " + progress.error()};
        out << EncodeAs(codec, *progress, options.raw) << "\n";
    } else {
        if (!settings) throw Failure{"not a settings record: " + settings.error()};
        out << EncodeAs(codec, *settings, options.raw) << "\n";
    }
    return 0;
}

// Prints one JSON object with an entry for each record asked for. A record that is not stored
// gives null and is no failure; one that is not text or does not decode gives null, a message and
// status 1.
int Show(const Options& options, std::ostream& out, std::ostream& err) {
    StoredRecordCodec codec = MakeCodec(options);
    const std::string path = options.operand ? *options.operand : engine::PreferenceStore::DefaultPath();
    std::string error;
    const auto store = engine::PreferenceStore::OpenReadOnly(path, error);
    if (!store) throw Failure{fmt::format("cannot read the store {}: {}", path, error)};

    int status = 0;
    nlohmann::ordered_json shown = nlohmann::ordered_json::object();
    // The order here is the order in the printed object, since ordered_json keeps its insertion
    // order.
    const std::pair<SaveDataManager::SaveDataTypes, RecordType> records[] = {
        {SaveDataManager::SaveDataTypes::SavedData_Settings, RecordType::Settings},
        {SaveDataManager::SaveDataTypes::SavedData_Analytics, RecordType::Analytics},
    };
    for (const auto& [saveType, recordType] : records) {
        // A record left out by --type has no entry at all, unlike a missing one, which is shown as
        // null.
        if (options.type && *options.type != recordType) continue;
        const std::string key(SaveDataManager::KeyName(saveType));
        const auto stored = store->TypeOf(key);
        if (!stored) {
            shown[key] = nullptr;
            continue;
        }
        if (*stored != engine::PreferenceStore::ValueType::Text) {
            err << "drivora-save: " << key << ": the stored value is not text, so it is no record\n";
            shown[key] = nullptr;
            status = kFailed;
            continue;
        }
        try {
            // The key already tells the type, so DecodeRecord does not try the other one. The
            // false is right because the parser refuses --raw for show.
            shown[key] = DecodeRecord(codec, store->GetString(key), false, recordType);
        } catch (const Failure& failure) {
            err << "drivora-save: " << key << ": " << failure.message << "\n";
            shown[key] = nullptr;
            status = kFailed;
        }
    }
    // Printed even after a failure, so that the record that did decode still reaches the user.
    out << shown.dump(2) << "\n";
    // Values the game could not read were kept under spare keys, whatever their type; say where.
    for (const std::string& key : store->Keys()) {
        // Matches the marker anywhere in the key, whatever follows it. These notes do not change
        // the exit status.
        if (key.find(".unreadable") == std::string::npos) continue;
        const bool text = store->TypeOf(key) == engine::PreferenceStore::ValueType::Text;
        err << "drivora-save: the store also keeps an unreadable record under \"" << key << "\""
            << (text ? "" : " (not text: copy it out with sqlite3)") << "\n";
    }
    return status;
}

}  // namespace

int Run(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Help counts only as the sole argument; "decode --help" goes to the parser and ends as a
    // usage error.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(out);
        return 0;
    }
    const auto options = ParseArguments(args, err);
    if (!options) {
        PrintUsage(err);
        return kUsage;
    }
    try {
        if (options->command == "decode") return Decode(*options, in, out);
        if (options->command == "encode") return Encode(*options, in, out);
        // Only show is left, because ParseArguments lets no other command name through.
        return Show(*options, out, err);
    } catch (const Failure& failure) {
        err << "drivora-save: " << failure.message << "\n";
        return kFailed;
    }
}

}  // namespace savetool
