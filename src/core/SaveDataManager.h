// The two persisted records, the settings record and the progress record, each kept as one encoded
// text in the preference store (see StoredRecordCodec for the layers of that text).
//
// Both records are loaded when the manager wakes, the progress record's per-item lists are extended
// to the game's content (so the vehicle and collectable managers must exist first), and values left
// by the older layout of the store are taken over once. Other code changes the records' fields
// through Instance->PlayerSettings / PlayerAnalytics and then calls SaveSingle; nothing is saved on
// a timer.
//
// Progress is never thrown away: a stored value that does not decode (or is not text at all) is left
// in place, and kept under a spare key, "<key>.unreadable" (recoverable with drivora-save), before the
// first save overwrites it; one copy per distinct value. Ids the content does not have are repaired on
// load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/AnalyticsStore.h"
#include "core/SettingsStore.h"
#include "core/StoredRecordCodec.h"
#include "platform/engine/Component.h"

namespace engine {
class PreferenceStore;
}

class SaveDataManager : public engine::Component {
public:
    // The value's name is the record's preference-store key.
    enum class SaveDataTypes : int32_t { SavedData_Settings = 0, SavedData_Analytics = 1 };

    // The first manager created keeps the accessor.
    static inline SaveDataManager* Instance = nullptr;

    AnalyticsStore PlayerAnalytics;
    SettingsStore PlayerSettings;

    // ---- configuration, set before the manager wakes
    // XOR key of the stored texts: the EncryptionKey setting, 14 characters with codes below 256.
    // Refused at wake-up when it is anything else; it never appears in the log.
    std::string EncryptionKey;
    // The setting that holds it, and its default registered for the game and its tools alike (the
    // stores on players' devices were written with it).
    static constexpr std::string_view EncryptionKeySetting = "save.encryption_key";
    static void RegisterSettingDefaults();
    // Length from which the XOR pass masks only every n-th unit.
    int IterationLimit = 500;
    // Library name written in the records' class records.
    std::string LibraryName = std::string(StoredRecordCodec::DefaultLibraryName);
    bool debugLogging = false;

    // The text last stored under each key in this run.
    std::unordered_map<std::string, std::string> EncryptedTokenData;

    // ---- loading and saving
    // Loads both records (at wake-up, and after a delete).
    void LoadData();
    // Encodes one record and stores it.
    void SaveSingle(SaveDataTypes SelectedSave);
    // Both records, settings first.
    void SaveData();
    // Deletes every key of the preference store, then loads (the defaults) and saves both records.
    void DeleteSaveData();

    // ---- the stored text
    // The stored text of a record; the empty text (and a logged reason) when it cannot be encoded.
    std::string EncryptData(const SettingsStore& record);
    std::string EncryptData(const AnalyticsStore& record);
    // The record in a stored text; DefaultReturnVal when nothing is stored or the text does not
    // decode (the reason is logged).
    SettingsStore DecryptString(const std::string& LoadedRawData, const SettingsStore& DefaultReturnVal);
    AnalyticsStore DecryptString(const std::string& LoadedRawData, const AnalyticsStore& DefaultReturnVal);
    // Stores the text under the type's key (committed at once, not flushed) and remembers it.
    void SaveEncryptedString(SaveDataTypes KeyName, const std::string& Data);

    // ---- text utilities of the server-time service
    // `Length` characters of a-z and 0-9, from the shared generator seeded with the local time's ticks.
    std::string GenerateRandomToken(int Length);
    // Replaces each masked character of `Input` by the first decimal digit of its first UTF-8 byte
    // XOR that of the key character at the same position; an empty Key means EncryptionKey.
    std::string XORString(const std::string& Input, const std::string& Key);
    // The UTF-8 bytes of UTF-16 text, one char per byte.
    static std::string Utf16ToUtf8(char16_t character);
    static std::string Utf16ToUtf8(std::u16string_view text);

    // "SavedData_Settings" or "SavedData_Analytics".
    static std::string_view KeyName(SaveDataTypes type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    template <typename Record>
    engine::CodecResult<std::optional<Record>> Decode(const std::string& text);
    template <typename Record>
    std::string Encode(const Record& record);
    template <typename Record>
    Record LoadRecord(SaveDataTypes type, engine::PreferenceStore& store);
    void NoteUnreadable(SaveDataTypes type);
    // Copies a record's unreadable stored value under a spare key unless one holds it already; false
    // (logged) when it could not be kept, and then the record must not be overwritten.
    bool KeepUnreadable(SaveDataTypes type, engine::PreferenceStore& store);
    void ExtendToContent();
    void MigrateOlderLayout(engine::PreferenceStore& store);

    std::optional<StoredRecordCodec> codec_;
    // False while a record's stored value could not be read and has not been kept under a spare key.
    bool unreadableKept_[2] = {true, true};
};
