// Reads the entries of the vehicle catalogues (content/bikes.json, riders.json, customisation.json)
// into their records. Each reader throws nlohmann::json::exception on a missing or mistyped field, so
// the caller can end the list there and say which entry was malformed.
#pragma once

#include <nlohmann/json.hpp>

#include "vehicle/BikeDefinition.h"
#include "vehicle/RiderDefinition.h"
#include "vehicle/VehicleManager.h"

class VehicleCatalogueReader {
public:
    static BikeDefinition ReadBike(const nlohmann::json& entry, int bikeId);
    static RiderDefinition ReadRider(const nlohmann::json& entry, int riderId);
    static VehicleManager::PaintUpgradeData ReadPaint(const nlohmann::json& entry);
    static VehicleManager::WheelUpgradeData ReadWheels(const nlohmann::json& entry);
    static VehicleManager::UnderglowUpgradeData ReadUnderglow(const nlohmann::json& entry);
    static VehicleManager::DecalUpgradeData ReadDecal(const nlohmann::json& entry);
    static VehicleManager::StatUpgradeData ReadStatUpgrade(const nlohmann::json& entry);
};
