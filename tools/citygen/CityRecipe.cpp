/*
 * Defines the two cities as differences from the struct's defaults, so changing a default alters
 * each city that does not override it.
 */
#include "CityRecipe.h"

namespace citygen {

CityRecipe CityRecipe::Townscape() {
    CityRecipe recipe;
    recipe.mapId = 0;
    recipe.name = "TOWNSCAPE";
    recipe.seed = 0x70775CA9u;
    return recipe;  // the defaults are Townscape's
}

CityRecipe CityRecipe::Ruvirur() {
    CityRecipe recipe;
    recipe.mapId = 1;
    recipe.name = "RUVIRUR CITY";
    recipe.seed = 0x2B71C0DEu;
    // Twenty lines over the default size of 2000 give a pitch of 100 instead of 125.
    recipe.xLineCount = 20;
    recipe.avenueEveryX = 5;
    recipe.avenueOffsetX = 2;
    recipe.avenueOffsetZ = 2;
    recipe.avenueLanes = {3, 2};
    recipe.oneWayShare = 0.6f;
    recipe.removedSegmentShare = 0.06f;
    recipe.parkShare = 0.06f;
    recipe.highwayCell = 7;
    recipe.highwayLanes = 2;
    recipe.interchangeLines = {7, 17};
    recipe.water = WaterStyle::River;
    recipe.riverCell = 13;
    recipe.downtownX = -450;
    recipe.downtownZ = 300;
    recipe.downtownHeight = 150;
    recipe.suburbHeight = 18;
    recipe.stuntJumps = 26;
    recipe.stars = 24;
    recipe.trophies = 20;
    return recipe;
}

std::vector<CityRecipe> CityRecipe::All() {
    // GenerateAll numbers collectables in this order.
    return {Townscape(), Ruvirur()};
}

}  // namespace citygen
