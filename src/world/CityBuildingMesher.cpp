/*
 * Turns each building of the map into geometry in the chunk its base position falls in, even where
 * the walls reach over a chunk's edge. One plain box carries the collision; the rest is only
 * drawn, split between the Buildings, Facades and Scenery layers. SidesOf gives the four walls
 * that the ground floor, facade, parapet and roof are all built from. A single Dice per building
 * is passed along and drawn from in a fixed order, so adding, removing or moving a draw changes
 * the later choices for that building but not for its neighbours.
 */
#include "world/CityBuildingMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/engine/Mathf.h"
#include "world/CityPalette.h"

using engine::Color32;
using engine::Vector2;
using engine::Vector3;
using Layer = CityChunkGrid::Layer;

namespace {

constexpr float kParapet = 0.9f;  // the parapet rises this far above the roof
constexpr float kParapetWidth = 0.35f;
constexpr float kPlinth = 0.45f, kGlassTop = 3.2f;
constexpr float kAwningDepth = 1.3f, kAwningDrop = 0.5f;
constexpr float kClutterBelow = 30;
constexpr float kPaneWidth = 2.6f;

// Repeatable variety: a building's own dice, from where it stands.
class Dice {
public:
    // The position is rounded to eighths of a unit before hashing, so 12.5 becomes 100 and tiny
    // float differences do not reroll the building.
    explicit Dice(const CityMap::Building& building)
        : state_(static_cast<uint32_t>(std::lround(building.base.x * 8)) * 0x9e3779b9u ^
                 static_cast<uint32_t>(std::lround(building.base.z * 8)) * 0x85ebca6bu) {}
    // An xorshift step. The low 24 bits divided by 2^24 fit a float exactly, so the result is at
    // least 0 and stays below 1.
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xffffffu) / static_cast<float>(0x1000000);
    }
    // A draw of 0.7 with a count of 4 gives 2.8, so index 2. The count must be at least 1, as 0
    // would give -1.
    int Index(int count) { return std::min(count - 1, static_cast<int>(Next() * static_cast<float>(count))); }

private:
    uint32_t state_;
};

// One side of the footprint, from corner `from` to corner `to`, facing out.
struct Side {
    Vector3 from, to, out;
    float length() const { return (to - from).magnitude(); }
};

// Corners go round the footprint in order, so each side ends where the next begins. At yaw 0 the
// sides face -x, +z, +x and -z; sides 0 and 2 are opposite and between them hold all four corners.
std::array<Side, 4> SidesOf(const CityMap::Building& building, Vector3 base) {
    const float yaw = building.yaw * engine::Mathf::Deg2Rad;
    const Vector3 right = Vector3{std::cos(yaw), 0, -std::sin(yaw)} * building.halfX;
    const Vector3 forward = Vector3{std::sin(yaw), 0, std::cos(yaw)} * building.halfZ;
    const Vector3 c[4] = {base - right - forward, base - right + forward, base + right + forward,
                          base + right - forward};
    std::array<Side, 4> sides;
    for (int i = 0; i < 4; ++i) {
        const Vector3 from = c[i], to = c[(i + 1) % 4];
        sides[static_cast<size_t>(i)] = {from, to, ((from + to) * 0.5f - base).normalized()};
    }
    return sides;
}

// A push above 0 stands the quad off the wall behind it, so that the two do not share a plane and
// flicker.
void Wall(CityMeshBatch& batch, const Side& side, float low, float high, Color32 color, float push = 0) {
    const Vector3 a{0, low, 0}, b{0, high, 0}, out = side.out * push;
    batch.AddQuad(side.from + a + out, side.to + a + out, side.to + b + out, side.from + b + out, side.out,
                  color, CityMeshBatch::Render);
}

Color32 Mix(Color32 a, Color32 b, float t) {
    auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

// The ground floor of one side: a shop front or a plain base; the footprint's first side faces the
// street more often than not, but every side gets the same treatment, so corners read either way.
void GroundFloor(CityMeshBatch& batch, const Side& side, float base, Color32 wall, bool shop, Dice& dice) {
    // A plain base takes no draws. A shop front takes three per side, for lighting, sign colour
    // and awning, and a fourth for the cloth if there is an awning, so the sides of one shop can
    // differ.
    const float top = base + CityBuildingMesher::GroundFloorHeight;
    if (!shop) {
        Wall(batch, side, base, top, CityPalette::Darker(wall, 85));
        // A door in the middle of the side.
        const Vector3 middle = (side.from + side.to) * 0.5f, along = (side.to - side.from).normalized();
        // The door is 1.6 wide and centred, whatever the length of the side.
        const Side door{middle - along * 0.8f, middle + along * 0.8f, side.out};
        Wall(batch, door, base, base + 2.4f, CityPalette::door, 0.02f);
        return;
    }
    Wall(batch, side, base, base + kPlinth, CityPalette::Darker(wall, 60));
    const bool lit = dice.Next() < 0.4f;
    Wall(batch, side, base + kPlinth, base + kGlassTop,
         lit ? CityPalette::shopGlassLit : CityPalette::shopGlass);
    const Color32 fascia =
        CityPalette::signs[static_cast<size_t>(dice.Index(static_cast<int>(CityPalette::signs.size())))];
    // Plinth, glass and fascia stack without gaps, at 0 to 0.45, 0.45 to 3.2 and 3.2 to 4.2. The
    // fascia stands out from the glass like a sign board.
    Wall(batch, side, base + kGlassTop, top, fascia, 0.12f);
    if (dice.Next() < 0.45f) {
        // An awning sloping out over the pavement above the glass.
        const Vector3 high{0, base + kGlassTop, 0}, low{0, base + kGlassTop - kAwningDrop, 0};
        const Vector3 out = side.out * kAwningDepth;
        const Color32 cloth = CityPalette::awnings[static_cast<size_t>(
            dice.Index(static_cast<int>(CityPalette::awnings.size())))];
        batch.AddQuad(side.from + high, side.to + high, side.to + low + out, side.from + low + out,
                      side.out + Vector3::up, cloth, CityMeshBatch::Render);
        // The same four corners with the normal reversed: the awning has no thickness, and this
        // darker face is the one seen from the pavement.
        batch.AddQuad(side.from + high, side.to + high, side.to + low + out, side.from + low + out,
                      -side.out - Vector3::up, CityPalette::Darker(cloth, 70), CityMeshBatch::Render);
    }
}

// The floors above the ground floor: whole windows, the pattern shifted per building.
void UpperFacade(CityMeshBatch& batch, const Side& side, float low, float high, Color32 wall, Vector2 shift) {
    // Rounding to whole bays stretches the windows slightly instead of cutting one at a corner: a
    // side of 20 gives 6.25, so 6 bays of 3.33. The minimum of 1 keeps a very short side from
    // losing its window.
    const float bays = std::max(1.0f, std::round(side.length() / CityBuildingMesher::WindowBay));
    const float floors = std::max(1.0f, std::round((high - low) / CityBuildingMesher::FloorHeight));
    const Vector3 a{0, low, 0}, b{0, high, 0};
    // One repeat of the texture covers four bays by four floors, so 6 bays span 1.5 repeats.
    batch.AddMappedQuad(side.from + a, side.to + a, side.to + b, side.from + b, side.out, wall, shift,
                        shift + Vector2{bays / 4, floors / 4});
}

// A parapet round the roof: outside, inside and top.
void Parapet(CityMeshBatch& batch, const std::array<Side, 4>& sides, float roof, Color32 color) {
    for (const Side& side : sides) {
        // Starts 0.3 below the roof and stands out 0.08, overlapping the top of the facade as a
        // rim.
        Wall(batch, side, roof - 0.3f, roof + kParapet, color, 0.08f);
        const Vector3 inset = side.out * -kParapetWidth;
        const Vector3 along = (side.to - side.from).normalized() * kParapetWidth;
        // Moved in by the parapet's width both across and along the side, so the inner walls of
        // neighbouring sides meet at the same corner.
        const Side inner{side.from + inset + along, side.to + inset - along, -side.out};
        Wall(batch, inner, roof, roof + kParapet, CityPalette::Darker(color, 80));
        const Vector3 up{0, roof + kParapet, 0};
        batch.AddQuad(side.from + up, side.to + up, inner.from + up, inner.to + up, Vector3::up, color,
                      CityMeshBatch::Render);
    }
}

void RoofClutter(CityMeshBatch& batch, const CityMap::Building& building, Vector3 base, float roof,
                 Dice& dice) {
    const float yaw = building.yaw * engine::Mathf::Deg2Rad;
    const Vector3 right{std::cos(yaw), 0, -std::sin(yaw)}, forward{std::sin(yaw), 0, std::cos(yaw)};
    // Picks a point in the building's own turned axes, using two draws. The margin holds the
    // centre back from the edge: halfX 8 with margin 2.5 allows -5.5 to 5.5. A roof narrower than
    // the margin falls back to its centre line.
    auto spot = [&](float margin) {
        const float x = (dice.Next() * 2 - 1) * std::max(0.0f, building.halfX - margin);
        const float z = (dice.Next() * 2 - 1) * std::max(0.0f, building.halfZ - margin);
        return base + right * x + forward * z + Vector3{0, roof, 0};
    };
    const int units = 1 + dice.Index(3);
    for (int i = 0; i < units; ++i)
        batch.AddBox(spot(2.5f), {1.6f, 1.1f, 1.2f}, building.yaw, CityPalette::roofUnit,
                     CityMeshBatch::Render);
    if (dice.Next() < 0.5f) {
        const Vector3 at = spot(4);
        batch.AddBox(at, {3.2f, 2.8f, 4.2f}, building.yaw, CityPalette::Darker(CityPalette::roofUnit, 85),
                     CityMeshBatch::Render);
    }
    // The height is tested first, so lower buildings do not use up a draw here.
    if (building.height > 20 && dice.Next() < 0.4f) {
        const Vector3 at = spot(3);
        for (float leg : {-0.8f, 0.8f})
            batch.AddBox(at + right * leg, {0.2f, 1.5f, 0.2f}, building.yaw, CityPalette::pillar,
                         CityMeshBatch::Render);
        // The tank begins at 1.5, exactly where its two legs end.
        batch.AddPrism(at + Vector3{0, 1.5f, 0}, 1.3f, 2.4f, 8, CityPalette::tank, CityMeshBatch::Render);
    }
}

}  // namespace

void CityBuildingMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    for (const CityMap::Building& building : city.buildings) {
        CityChunkGrid::Chunk& chunk = grid.At(building.base.x, building.base.z);
        const Vector3 base{building.base.x, building.base.y, building.base.z};
        Dice dice(building);
        // The style's colour, nudged per building so a row of one style still varies.
        const Color32 styleColor = CityPalette::facades[building.style % CityPalette::facades.size()];
        // Tints towards white or black with even odds, by less than 18%.
        const Color32 wall =
            Mix(styleColor, dice.Next() < 0.5f ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255},
                dice.Next() * 0.18f);
        // The only collision geometry a building gets; parapets, awnings and roof clutter have
        // none.
        chunk[Layer::Buildings].AddBox(base, {building.halfX * 2, building.height, building.halfZ * 2},
                                       building.yaw, wall, CityMeshBatch::Collision);

        const float roof = base.y + building.height;
        const std::array<Side, 4> sides = SidesOf(building, base);
        // Drawn once per building, so all four sides are shops or none is.
        const bool shops = dice.Next() < 0.65f;
        // Quarter steps match the four windows in a texture repeat, so the pattern moves by whole
        // windows and none is cut.
        const Vector2 shift{static_cast<float>(dice.Index(4)) / 4, static_cast<float>(dice.Index(4)) / 4};
        for (const Side& side : sides) {
            // Above 7.2 there is room for a ground floor and more than one FloorHeight over it. At
            // 7.2 or less the facade runs from the ground to the roof, and no ground-floor draws
            // are made.
            if (building.height > GroundFloorHeight + FloorHeight) {
                GroundFloor(chunk[Layer::Buildings], side, base.y, wall, shops, dice);
                UpperFacade(chunk[Layer::Facades], side, base.y + GroundFloorHeight, roof, wall, shift);
            } else {
                UpperFacade(chunk[Layer::Facades], side, base.y, roof, wall, shift);
            }
        }
        const Color32 roofColor =
            CityPalette::roofs[static_cast<size_t>(dice.Index(static_cast<int>(CityPalette::roofs.size())))];
        // The ends of these two opposite sides, taken in order, are the footprint's four corners
        // in sequence, which makes the roof a single quad.
        const Side& s0 = sides[0];
        const Side& s2 = sides[2];
        const Vector3 up{0, roof, 0};
        chunk[Layer::Buildings].AddQuad(s0.from + up, s0.to + up, s2.from + up, s2.to + up, Vector3::up,
                                        roofColor, CityMeshBatch::Render);
        Parapet(chunk[Layer::Buildings], sides, roof, CityPalette::Darker(wall, 88));
        // Roofs higher than this are out of sight from the streets, the highway and the ramps.
        if (building.height <= kClutterBelow) RoofClutter(chunk[Layer::Scenery], building, base, roof, dice);
    }
}
