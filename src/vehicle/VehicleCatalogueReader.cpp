/*
 * Turns JSON catalogue entries into the definitions and upgrade records the vehicle code works
 * with. The public readers take one entry each and pass nested parts to the small helpers above
 * them, which read vectors, colours, poses, models and costs. Required fields are fetched with
 * at(), which throws when the key is missing, so a caller gets either a complete record or a json
 * exception. Optional fields fall back to a default, but a present value of the wrong type still
 * throws.
 */
#include "vehicle/VehicleCatalogueReader.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using nlohmann::json;

namespace {

// Components are taken by position, x first; a shorter array throws, and elements past the third
// are ignored.
Vector3 ReadVector3(const json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>()};
}
Vector2 ReadVector2(const json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>()};
}
// Alpha may be left out: [1, 0, 0] reads as opaque red with alpha 1.
Color ReadColor(const json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>(),
            value.size() > 3 ? value.at(3).get<float>() : 1.0f};
}
BikeModelFactory::Pose ReadPose(const json& value) {
    // The contains() check has to come first, since operator[] on a const json must not be given a
    // missing key.
    return {ReadVector3(value.at("position")),
            value.contains("euler") ? ReadVector3(value["euler"]) : Vector3::zero};
}

// The lock and price fields every workshop item has.
template <typename Item>
void ReadCost(const json& entry, Item& item) {
    // Works for any record with these four int members. A fractional number is cut to an int, so
    // 10.9 becomes 10.
    item.price = entry.at("price").get<int>();
    item.requiredTrophies = entry.at("requiredTrophies").get<int>();
    item.requiredStars = entry.at("requiredStars").get<int>();
    item.requiredJumps = entry.at("requiredJumps").get<int>();
}

BikeModelFactory::Model ReadBikeModel(const json& value) {
    BikeModelFactory::Model model;
    const std::string style = value.at("style").get<std::string>();
    // ParseStyle writes the style into the model and answers whether it knew the name. An unknown
    // name throws a json exception too, so callers can handle it together with missing fields.
    if (!BikeModelFactory::ParseStyle(style, model.style))
        throw json::other_error::create(501, "unknown bike style \"" + style + "\"", &value);
    for (const json& material : value.at("materials")) {
        // The braces fill the material by position, so this order must match its declaration;
        // array order is kept, and an empty array leaves the list empty.
        model.materials.push_back({material.at("name").get<std::string>(), ReadColor(material.at("color")),
                                   material.value("metallic", 0.0f), material.value("smoothness", 0.5f)});
    }
    model.paintSlots = value.at("paintSlots").get<std::vector<int>>();
    for (const json& exhaust : value.at("exhausts")) {
        model.exhausts.push_back({ReadVector3(exhaust.at("position")), exhaust.value("length", 0.5f),
                                  exhaust.value("radius", 0.05f)});
    }
    // Only an object switches the fairing on: {} does, while null, false and even true leave it
    // off. Nothing inside the object is read.
    model.fairing = value.contains("fairing") && value["fairing"].is_object();
    model.mainBody = ReadPose(value.at("mainBody"));
    model.steerPivot = ReadPose(value.at("steerPivot"));
    model.frontWheelSpawn = ReadPose(value.at("frontWheelSpawn"));
    model.rearWheelSpawn = ReadPose(value.at("rearWheelSpawn"));
    model.wheelAxleFront = ReadPose(value.at("wheelAxleFront"));
    model.wheelAxleBack = ReadPose(value.at("wheelAxleBack"));
    model.nitroParticleL = ReadPose(value.at("nitroParticleL"));
    model.nitroParticleR = ReadPose(value.at("nitroParticleR"));
    model.camera3rdPerson = ReadPose(value.at("camera3rdPerson"));
    model.camera1stPerson = ReadPose(value.at("camera1stPerson"));
    model.riderSpawn = ReadPose(value.at("riderSpawn"));
    // The four grip and peg poses sit in a nested object of their own, and all of them are
    // required.
    const json& ik = value.at("ikPoints");
    model.rightHand = ReadPose(ik.at("rightHand"));
    model.leftHand = ReadPose(ik.at("leftHand"));
    model.rightFoot = ReadPose(ik.at("rightFoot"));
    model.leftFoot = ReadPose(ik.at("leftFoot"));
    model.eventPoint = ReadPose(value.at("eventPoint"));
    return model;
}

RiderModelFactory::Model ReadRiderModel(const json& value) {
    RiderModelFactory::Model model;
    // Every segment must be given, although the struct has default sizes; a partly described body
    // throws instead of mixing in defaults.
    const json& s = value.at("segments");
    RiderModelFactory::Segments& segments = model.segments;
    segments.pelvis = ReadVector3(s.at("pelvis"));
    segments.spine = ReadVector3(s.at("spine"));
    segments.chest = ReadVector3(s.at("chest"));
    segments.headRadius = s.at("headRadius").get<float>();
    segments.upperArm = ReadVector2(s.at("upperArm"));
    segments.forearm = ReadVector2(s.at("forearm"));
    segments.hand = ReadVector2(s.at("hand"));
    segments.thigh = ReadVector2(s.at("thigh"));
    segments.shin = ReadVector2(s.at("shin"));
    segments.foot = ReadVector3(s.at("foot"));
    const json& c = value.at("colors");
    // Filled by position, so the order must stay that of the Colors declaration: skin, jacket,
    // trousers, helmet, boots. Swapping two would compile and silently swap their colours.
    model.colors = {ReadColor(c.at("skin")), ReadColor(c.at("jacket")), ReadColor(c.at("trousers")),
                    ReadColor(c.at("helmet")), ReadColor(c.at("boots"))};
    return model;
}

WheelModelFactory::Wheel ReadWheelModel(const json& value) {
    WheelModelFactory::Wheel wheel;
    wheel.radius = value.at("radius").get<float>();
    wheel.width = value.at("width").get<float>();
    wheel.rimColor = ReadColor(value.at("rim"));
    wheel.spokes = value.at("spokes").get<int>();
    const std::string style = value.at("style").get<std::string>();
    // Same rule as for bike styles: a name the factory does not know stops the read.
    if (!WheelModelFactory::ParseStyle(style, wheel.style))
        throw json::other_error::create(501, "unknown wheel style \"" + style + "\"", &value);
    return wheel;
}

}  // namespace

BikeDefinition VehicleCatalogueReader::ReadBike(const json& entry, int bikeId) {
    BikeDefinition bike;
    // The id comes from the caller; the entry itself is not asked for one.
    bike.bikeId = bikeId;
    bike.bikeName = entry.at("name").get<std::string>();
    bike.bikePrice = entry.at("price").get<float>();
    bike.bikeSpeed = entry.at("speed").get<float>();
    bike.bikeAcceleration = entry.at("acceleration").get<float>();
    bike.bikeHandling = entry.at("handling").get<float>();
    bike.bikeStrength = entry.at("strength").get<float>();
    bike.defaultPaintId = entry.value("defaultPaintId", 0);
    bike.defaultWheelId = entry.value("defaultWheelId", 0);
    // Each fallback is the value the new definition already holds, so these defaults are kept in
    // BikeDefinition alone.
    bike.mass = entry.value("mass", bike.mass);
    bike.wheelRadius = entry.value("wheelRadius", bike.wheelRadius);
    bike.wheelMass = entry.value("wheelMass", bike.wheelMass);
    bike.wheelDistance = entry.value("wheelDistance", bike.wheelDistance);
    bike.maxSteerAngle = entry.value("maxSteerAngle", bike.maxSteerAngle);
    bike.model = ReadBikeModel(entry.at("model"));
    return bike;
}

RiderDefinition VehicleCatalogueReader::ReadRider(const json& entry, int riderId) {
    RiderDefinition rider;
    rider.riderId = riderId;
    rider.riderName = entry.at("name").get<std::string>();
    rider.riderPrice = entry.at("price").get<float>();
    rider.model = ReadRiderModel(entry.at("model"));
    return rider;
}

VehicleManager::PaintUpgradeData VehicleCatalogueReader::ReadPaint(const json& entry) {
    VehicleManager::PaintUpgradeData paint;
    paint.paintColor = ReadColor(entry.at("paintColor"));
    // Without a chromeAmount the paint gets 0; its colour and cost fields are required.
    paint.chromeAmount = entry.value("chromeAmount", 0.0f);
    ReadCost(entry, paint);
    return paint;
}

VehicleManager::WheelUpgradeData VehicleCatalogueReader::ReadWheels(const json& entry) {
    VehicleManager::WheelUpgradeData wheels;
    // Front and rear are read separately, so a set can pair wheels of different size or style.
    wheels.frontWheelTemplateObj = ReadWheelModel(entry.at("front"));
    wheels.rearWheelTemplateObj = ReadWheelModel(entry.at("rear"));
    wheels.previewSpriteName = entry.at("previewSpriteName").get<std::string>();
    ReadCost(entry, wheels);
    return wheels;
}

VehicleManager::UnderglowUpgradeData VehicleCatalogueReader::ReadUnderglow(const json& entry) {
    VehicleManager::UnderglowUpgradeData underglow;
    // The light key must be present, but null is a valid value meaning no glow:
    // underglowTemplateObj is then left as constructed, while the sprite name and cost are still
    // read.
    if (const json& light = entry.at("light"); !light.is_null()) {
        UnderglowModelFactory::Glow glow;
        glow.color = ReadColor(light.at("color"));
        // Fields left out keep the Glow defaults, so a light with only a colour gets intensity
        // 2.5, range 3 and a position 0.15 above the bike's origin.
        glow.intensity = light.value("intensity", glow.intensity);
        glow.range = light.value("range", glow.range);
        if (light.contains("position")) glow.position = ReadVector3(light["position"]);
        underglow.underglowTemplateObj = glow;
    }
    underglow.previewSpriteName = entry.at("previewSpriteName").get<std::string>();
    ReadCost(entry, underglow);
    return underglow;
}

VehicleManager::DecalUpgradeData VehicleCatalogueReader::ReadDecal(const json& entry) {
    VehicleManager::DecalUpgradeData decal;
    // A decal entry supplies its cost fields only; other keys in it are ignored.
    ReadCost(entry, decal);
    return decal;
}

VehicleManager::StatUpgradeData VehicleCatalogueReader::ReadStatUpgrade(const json& entry) {
    VehicleManager::StatUpgradeData upgrade;
    upgrade.groupId = entry.at("groupId").get<int>();
    upgrade.tier = entry.at("tier").get<int>();
    // All four changes are required, so an upgrade that leaves a stat alone has to say 0 for it.
    upgrade.speedChange = entry.at("speedChange").get<float>();
    upgrade.accelerationChange = entry.at("accelerationChange").get<float>();
    upgrade.handlingChange = entry.at("handlingChange").get<float>();
    upgrade.strengthChange = entry.at("strengthChange").get<float>();
    ReadCost(entry, upgrade);
    return upgrade;
}
