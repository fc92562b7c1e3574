/*
 * Loads, repairs, migrates and saves two records, each held as one encoded text. Loading goes from
 * type check to decoding, then list extension, takeover of older keys and selection repair; saving
 * goes through KeepUnreadable, encoding and SetString. Both paths share codec_, which is empty
 * when its creation failed, and unreadableKept_, which loading sets and saving consults so that an
 * undecoded value is copied aside before it is overwritten. Awake must run before any save, since
 * it creates the codec and fills the records.
 */
#include "core/SaveDataManager.h"

#include <array>
#include <random>
#include <vector>

#include "core/ManagerInstance.h"
#include "platform/codec/Utf.h"
#include "platform/codec/XorText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Settings.h"
#include "platform/storage/PreferenceStore.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace {

constexpr std::string_view kTokenCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";

size_t Index(SaveDataManager::SaveDataTypes type) {
    // The enum values 0 and 1 index unreadableKept_ directly, so another record type needs a
    // larger array there.
    return static_cast<size_t>(type);
}

std::string_view DescribeType(engine::PreferenceStore::ValueType type) {
    switch (type) {
        case engine::PreferenceStore::ValueType::Int:
            return "an integer";
        case engine::PreferenceStore::ValueType::Float:
            return "a float";
        case engine::PreferenceStore::ValueType::Text:
            return "text";
        case engine::PreferenceStore::ValueType::Other:
            break;
    }
    // Reached by Other and by a value outside the enum.
    return "in a form the game does not write (a blob, a NULL or a mismatched type)";
}

// "<base>" itself or "<base>-<n>".
bool IsSpareKey(std::string_view key, std::string_view base) {
    if (!key.starts_with(base)) return false;
    // For a base of "K", the keys "K", "K-2" and "K-15" match, while "K-", "K-2b" and "K2" do not.
    const std::string_view rest = key.substr(base.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                            rest.find_first_not_of("0123456789", 1) == std::string_view::npos);
}

}  // namespace

void SaveDataManager::RegisterSettingDefaults() {
    // 14 characters below code 256; a build may set another, but stores already written need this one.
    engine::Settings::SetDefault(EncryptionKeySetting, "Kq7#mZ2!pX9&vR");
}

void SaveDataManager::Awake() {
    // A duplicate manager stops here without a codec, so it loads nothing and its SaveSingle
    // refuses to write.
    if (!core::ClaimInstance(Instance, this)) return;
    auto codec = StoredRecordCodec::Create(EncryptionKey, IterationLimit, LibraryName);
    if (codec) {
        codec_.emplace(std::move(*codec));
    } else {
        engine::Log::Error(
            "Save data is disabled: {}. Nothing is loaded from or saved to the preference store.",
            codec.error());
    }
    // Runs even without a codec: LoadRecord then returns default records, which still get extended
    // to the game's content.
    LoadData();
}

void SaveDataManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

std::string_view SaveDataManager::KeyName(SaveDataTypes type) {
    return type == SaveDataTypes::SavedData_Settings ? "SavedData_Settings" : "SavedData_Analytics";
}

// ---- loading --------------------------------------------------------------------------------

void SaveDataManager::LoadData() {
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    if (codec_ && !store.openError().empty()) {
        engine::Log::Error("Loading the preference store failed: {}. Both records start from their defaults.",
                           store.openError());
    }
    PlayerSettings = LoadRecord<SettingsStore>(SaveDataTypes::SavedData_Settings, store);
    PlayerSettings.RepairControlMethod();
    PlayerAnalytics = LoadRecord<AnalyticsStore>(SaveDataTypes::SavedData_Analytics, store);
    // Extension has to come before the migration, because MigrateOlderLayout marks ownership only
    // for bikes that already have a slot in vehicleOwnership.
    ExtendToContent();
    if (!PlayerAnalytics.HasMergedBackToSaveDataManager) MigrateOlderLayout(store);

    const VehicleManager* vehicles = VehicleManager::Instance;
    if (vehicles) {
        // RepairSelection may change both ids, so the old ones are copied first for the warning.
        const int bike = PlayerAnalytics.LastUsedVehicleId, rider = PlayerAnalytics.LastUsedRiderId;
        if (PlayerAnalytics.RepairSelection({vehicles->bikes.size(), vehicles->riders.size()})) {
            engine::Log::Warning(
                "The progress record selected bike {} and rider {}; the game has {} bikes and {} riders, "
                "so bike {} and rider {} are selected instead.",
                bike, rider, vehicles->bikes.size(), vehicles->riders.size(),
                PlayerAnalytics.LastUsedVehicleId, PlayerAnalytics.LastUsedRiderId);
        }
    }
    engine::Log::Debug(debugLogging, "SaveDataManager: both records loaded; {} credits, {} collected flags",
                       PlayerAnalytics.PlayerCash, PlayerAnalytics.collectables.size());
}

template <typename Record>
Record SaveDataManager::LoadRecord(SaveDataTypes type, engine::PreferenceStore& store) {
    // True means there is nothing left to keep. NoteUnreadable turns it false on the two failure
    // paths below; a missing record leaves it true, so its first save goes straight through.
    unreadableKept_[Index(type)] = true;
    if (!codec_) return Record();
    const auto stored = store.TypeOf(KeyName(type));
    if (stored && *stored != engine::PreferenceStore::ValueType::Text) {
        engine::Log::Error("Load data serialization failed! Reason: the stored value is {}, not text",
                           DescribeType(*stored));
        NoteUnreadable(type);
        return Record();
    }
    auto decoded = Decode<Record>(store.GetString(KeyName(type), ""));
    if (!decoded) {
        NoteUnreadable(type);
        return Record();
    }
    // The result has two levels: the outer one says whether decoding failed, the inner one whether
    // there was a record at all. An absent record ends here with defaults and is not reported as
    // unreadable.
    return decoded->value_or(Record());
}

void SaveDataManager::NoteUnreadable(SaveDataTypes type) {
    unreadableKept_[Index(type)] = false;
    engine::Log::Warning(
        "The stored {} record could not be read and starts from its defaults. The stored value stays in "
        "place, and is kept under a spare key before anything overwrites it.",
        KeyName(type));
}

bool SaveDataManager::KeepUnreadable(SaveDataTypes type, engine::PreferenceStore& store) {
    // This is a reference into the array, so each "return kept = true" both allows the save and
    // spares later saves the search through the store's keys.
    bool& kept = unreadableKept_[Index(type)];
    const std::string key(KeyName(type));
    if (kept || !store.HasKey(key)) return kept = true;
    // One spare copy per distinct value: a value already kept (by an earlier run) is not copied again,
    // and an earlier copy of another value is never replaced.
    const std::string base = key + ".unreadable";
    for (const std::string& existing : store.Keys()) {
        if (IsSpareKey(existing, base) && store.SameValue(key, existing)) return kept = true;
    }
    std::string spare = base;
    // The first copy takes the bare base key; further distinct values take the first free one of
    // base-2, base-3 and so on.
    for (int n = 2; store.HasKey(spare); ++n) spare = base + "-" + std::to_string(n);
    if (!store.CopyKey(key, spare)) {
        engine::Log::Error(
            "{} is not saved: its unreadable stored value could not be kept under a spare key ({}); it is "
            "left in place.",
            key, store.lastError());
        // The flag stays false, so the next save tries the copy again, and the stored value is not
        // overwritten until a copy succeeds.
        return false;
    }
    engine::Log::Warning(
        "The unreadable stored {} value was kept under the key \"{}\" (drivora-save can recover it) before "
        "the record is saved again.",
        key, spare);
    return kept = true;
}

void SaveDataManager::ExtendToContent() {
    std::vector<int32_t> groupIds;
    AnalyticsStore::ContentCounts content;
    if (const VehicleManager* vehicles = VehicleManager::Instance) {
        content.bikes = vehicles->bikes.size();
        content.riders = vehicles->riders.size();
        for (const auto& upgrade : vehicles->statUpgradeData) groupIds.push_back(upgrade.groupId);
        content.statUpgradeGroupIds = groupIds;
    } else {
        engine::Log::Error(
            "SaveDataManager: there is no vehicle manager yet, so the bike and rider lists of the "
            "progress record are not extended.");
    }
    if (const CollectableManager* collectables = CollectableManager::instance) {
        content.collectables = collectables->collectables.size();
    } else {
        engine::Log::Error(
            "SaveDataManager: there is no collectable manager yet, so the collected flags of the "
            "progress record are not extended.");
    }
    // Called even when one manager is missing, so that the lists belonging to the other one are
    // still extended.
    PlayerAnalytics.ExtendToContent(content);
}

void SaveDataManager::MigrateOlderLayout(engine::PreferenceStore& store) {
    AnalyticsStore& progress = PlayerAnalytics;
    // The older layout held the cash as a float, so it is rounded to a whole number; an absent key
    // gives 10000.
    progress.PlayerCash = engine::Mathf::RoundToInt(store.GetFloat("PlayerCash", 10000));
    progress.TotalPlayTime = store.GetFloat("TotalPlayTime", 0);
    progress.LastUsedVehicleId = store.GetInt("SavedBike", 0);
    // The position in this array is the bike's index in vehicleOwnership. Bike 0 is owned in any
    // case, and bikes 1 and 3 count as owned when either of their two keys holds 1.
    const std::array<bool, 4> owned = {
        true,
        store.GetInt("Zizari T2000 TD") == 1 || store.GetInt("Zizari T2000 TDX") == 1,
        store.GetInt("Roze Zez AVE") == 1,
        store.GetInt("Zizuza 2004 Turbo") == 1 || store.GetInt("Zizuza 2006 Turbo X") == 1,
    };
    // Stops at the shorter of the two lists: with only two bikes in the record, the last two
    // entries are ignored. Flags are raised but not cleared, so ownership already in the record
    // stays.
    for (size_t bike = 0; bike < owned.size() && bike < progress.vehicleOwnership.size(); ++bike) {
        if (owned[bike]) progress.vehicleOwnership[bike] = true;
    }
    // LoadData replaces PlayerAnalytics as a whole, so this flag outlasts the next load only if
    // the record is saved before it.
    progress.HasMergedBackToSaveDataManager = true;
}

// ---- saving ---------------------------------------------------------------------------------

void SaveDataManager::SaveSingle(SaveDataTypes SelectedSave) {
    if (!codec_) {
        engine::Log::Error("Save data is disabled (the EncryptionKey setting was refused); {} is not saved.",
                           KeyName(SelectedSave));
        return;
    }
    // Must come before the write: it sets the old unreadable value aside, and a failed copy
    // cancels this save.
    if (!KeepUnreadable(SelectedSave, engine::PreferenceStore::Get())) return;
    const std::string text = SelectedSave == SaveDataTypes::SavedData_Settings ? EncryptData(PlayerSettings)
                                                                               : EncryptData(PlayerAnalytics);
    // Encode returns the empty text on failure; storing that would replace the existing record
    // with nothing.
    if (text.empty()) return;
    SaveEncryptedString(SelectedSave, text);
}

void SaveDataManager::SaveData() {
    SaveSingle(SaveDataTypes::SavedData_Settings);
    SaveSingle(SaveDataTypes::SavedData_Analytics);
}

void SaveDataManager::DeleteSaveData() {
    engine::Log::Info("Clearing all saved data!");
    // Spare copies and the older layout's keys go as well, so the load that follows finds neither
    // a record nor old progress to take over.
    engine::PreferenceStore::Get().DeleteAll();
    EncryptedTokenData.clear();
    LoadData();
    SaveData();
}

void SaveDataManager::SaveEncryptedString(SaveDataTypes KeyName, const std::string& Data) {
    // The parameter KeyName hides the member function of the same name, hence the qualified call.
    const std::string key(SaveDataManager::KeyName(KeyName));
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    if (!store.SetString(key, Data)) {
        engine::Log::Error("Saving the preference store failed: {}. The records stay in memory unchanged.",
                           store.lastError());
    }
    EncryptedTokenData[key] = Data;
}

// ---- the stored text ------------------------------------------------------------------------

template <typename Record>
std::string SaveDataManager::Encode(const Record& record) {
    if (!codec_) return {};
    auto text = codec_->EncodeText(record);
    if (!text) {
        engine::Log::Error("Save data serialization failed! Reason: {}", text.error());
        return {};
    }
    return std::move(*text);
}

template <typename Record>
engine::CodecResult<std::optional<Record>> SaveDataManager::Decode(const std::string& text) {
    // Without a codec this is a success that holds no record, so DecryptString returns its default
    // and logs nothing.
    if (!codec_) return std::optional<Record>();
    auto decoded = codec_->DecodeText<Record>(text);
    if (!decoded) engine::Log::Error("Load data serialization failed! Reason: {}", decoded.error());
    return decoded;
}

std::string SaveDataManager::EncryptData(const SettingsStore& record) {
    return Encode(record);
}
std::string SaveDataManager::EncryptData(const AnalyticsStore& record) {
    return Encode(record);
}

SettingsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                             const SettingsStore& DefaultReturnVal) {
    auto decoded = Decode<SettingsStore>(LoadedRawData);
    return decoded && *decoded ? **decoded : DefaultReturnVal;
}

AnalyticsStore SaveDataManager::DecryptString(const std::string& LoadedRawData,
                                              const AnalyticsStore& DefaultReturnVal) {
    auto decoded = Decode<AnalyticsStore>(LoadedRawData);
    return decoded && *decoded ? std::move(**decoded) : DefaultReturnVal;
}

// ---- text utilities -------------------------------------------------------------------------

// Tokens come from the system's cryptographic source. Reseeding the game's shared random source from
// the clock (and drawing from it) would make tokens guessable from the time and break every replay.
std::string SaveDataManager::GenerateRandomToken(int Length) {
    std::random_device secure;
    // Both ends of this range are inclusive, so the highest index is 35 for the 36 characters.
    std::uniform_int_distribution<size_t> pick(0, kTokenCharacters.size() - 1);
    std::string token;
    // A zero or negative Length gives an empty token.
    for (int i = 0; i < Length; ++i) token.push_back(kTokenCharacters[pick(secure)]);
    return token;
}

std::string SaveDataManager::XORString(const std::string& Input, const std::string& Key) {
    return engine::XorText::Mask(Input, Key.empty() ? EncryptionKey : Key);
}

std::string SaveDataManager::Utf16ToUtf8(char16_t character) {
    // A character outside the Basic Multilingual Plane takes two UTF-16 units and has to go
    // through the text overload.
    return engine::Utf::Utf16ToUtf8(std::u16string_view(&character, 1));
}

std::string SaveDataManager::Utf16ToUtf8(std::u16string_view text) {
    return engine::Utf::Utf16ToUtf8(text);
}
