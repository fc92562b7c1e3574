// The persisted settings record: sound and music switches, the control method and the handed layout.
// Stored as one class record by SaveDataManager; the members below are its fields, in this order.
#pragma once

#include "core/GameManager.h"

class SettingsStore {
public:
    static constexpr std::string_view ClassName = "SettingsStore";

    bool SoundEnabled = true;
    bool MusicEnabled = true;
    GameManager::ControlMethods ControlMethod = GameManager::ControlMethods::Joystick;
    bool IsRightHanded = true;

    // The handed layout always starts right-handed.
    explicit SettingsStore(bool soundEnabled = true, bool musicEnabled = true,
                           GameManager::ControlMethods controlMethod = GameManager::ControlMethods::Joystick);

    // A control method this game does not have (from a damaged or foreign record) becomes Joystick.
    void RepairControlMethod();

    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("SoundEnabled", self.SoundEnabled);
        visit("MusicEnabled", self.MusicEnabled);
        visit("ControlMethod", self.ControlMethod, "GameManager+ControlMethods");
        visit("IsRightHanded", self.IsRightHanded);
    }

    bool operator==(const SettingsStore&) const = default;
};
