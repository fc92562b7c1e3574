/*
 * Builds two city descriptions, each from a default-constructed spec with selected fields
 * overwritten, and returns them together as a list.
 */
#include "CitySpec.h"

namespace citygen {

// Sets only identity and seed, so a change to any other default changes this city.
CitySpec CitySpec::Townscape() {
    CitySpec spec;
    spec.mapId = 0;
    spec.name = "TOWNSCAPE";
    spec.seed = 0x70775CA9u;
    return spec;  // the defaults are Townscape's
}

CitySpec CitySpec::Ruvirur() {
    CitySpec spec;
    spec.mapId = 1;
    spec.name = "RUVIRUR CITY";
    spec.seed = 0x2B71C0DEu;
    spec.xLineCount = 20;
    spec.avenueEveryX = 5;
    spec.avenueOffsetX = 2;
    spec.avenueOffsetZ = 2;
    spec.avenueLanes = {3, 2};
    spec.oneWayShare = 0.6f;
    spec.removedSegmentShare = 0.06f;
    spec.parkShare = 0.06f;
    spec.highwayCell = 7;
    spec.highwayLanes = 2;
    spec.interchangeLines = {7, 17};
    spec.water = WaterStyle::River;
    spec.riverCell = 13;
    spec.downtownX = -450;
    spec.downtownZ = 300;
    spec.downtownHeight = 150;
    spec.suburbHeight = 18;
    spec.stuntJumps = 26;
    spec.stars = 24;
    spec.trophies = 20;
    return spec;
}

std::vector<CitySpec> CitySpec::All() {
    // Position in the list equals mapId, 0 then 1; each call builds new copies.
    return {Townscape(), Ruvirur()};
}

}  // namespace citygen
