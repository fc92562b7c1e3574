/*
 * Turns a street plan into the contents of a city map: blocks, buildings, water, ramps, props and
 * pillars. Dress runs the steps in a fixed order, and they pass work on through the plan, the map
 * and the list of ramp slots. Parks and shores add slots, which PlaceRamps later cuts up, shuffles
 * and fills; props are then set on the finished blocks. The map wraps around at its edges, so
 * positions are brought back into one square and ramps keep away from the seam. All random choices
 * draw from one shared source, so the order of the draws shapes the result.
 */
#include "CityDresser.h"

#include <algorithm>
#include <cmath>

#include "RoadNetworkBuilder.h"

namespace citygen {

namespace {

constexpr float GroundSlab =
    0.02f;  // parks, beaches and the ground under the highway sit flush with the road
constexpr float WaterSurface = -1.2f;
constexpr float WaterBottom = -6.0f;

// The stunt ramp layout along its axis: run-up, take-off, gap, landing, run-out.
constexpr float RunUp = 14, RampLength = 10, RampHeight = 2.5f, RampGap = 20, LandingLength = 14, RunOut = 12;
constexpr float RampWidth = 6;
// The sum is 14 + 10 + 20 + 14 + 12 = 70, the length one ramp slot needs.
constexpr float RampSpan = RunUp + RampLength + RampGap + LandingLength + RunOut;

}  // namespace

CityDresser::CityDresser(StreetPlan& plan, CityMap& map, CityRandom& random)
    : plan_(plan), map_(map), random_(random) {}

// The order matters. Extra parks must be in the plan before the cells are dressed, all slots must
// be collected before PlaceRamps reads them, and the plazas must exist before PlaceProps walks the
// blocks.
void CityDresser::Dress() {
    EnsureEnoughRamps();
    DressCells();
    if (plan_.recipe().water == CityRecipe::WaterStyle::Lake)
        DressLake();
    else
        DressRiver();
    FillRemovedSegments();
    PlaceRamps();
    PlaceProps();
    PlacePillars();
}

CityDresser::Rect CityDresser::CellRect(int i, int j) const {
    const int xCount = plan_.XCount(), zCount = plan_.ZCount();
    const StreetLine& west = plan_.xLines[i];
    const StreetLine& east = plan_.xLines[(i + 1) % xCount];
    const StreetLine& south = plan_.zLines[j];
    const StreetLine& north = plan_.zLines[(j + 1) % zCount];
    const float eastX = east.coord + (i + 1 == xCount ? map_.size : 0);
    const float northZ = north.coord + (j + 1 == zCount ? map_.size : 0);
    return {west.coord + west.Width() * 0.5f, south.coord + south.Width() * 0.5f, eastX - east.Width() * 0.5f,
            northZ - north.Width() * 0.5f};
}

bool CityDresser::CellTouchesSeam(int i, int j) const {
    return i == plan_.XCount() - 1 || j == plan_.ZCount() - 1;
}

void CityDresser::AddBlock(const Rect& rect, CityMap::BlockKind kind, CityMap::Surface surface,
                           float height) {
    CityMap::Block block;
    block.kind = kind;
    block.surface = surface;
    // A block over the seam keeps its shape; its centre is moved into the canonical square.
    const float cx = Wrap((rect.minX + rect.maxX) * 0.5f, map_.size),
                cz = Wrap((rect.minZ + rect.maxZ) * 0.5f, map_.size);
    // The edges are rebuilt around the wrapped centre, so minX stays below maxX. On a map of 1000,
    // a block from 480 to 540 has its centre at 510, which becomes -490, and it is stored as -520
    // to -460.
    block.minX = cx - rect.Width() * 0.5f;
    block.maxX = cx + rect.Width() * 0.5f;
    block.minZ = cz - rect.Depth() * 0.5f;
    block.maxZ = cz + rect.Depth() * 0.5f;
    block.height = height;
    block.pavementWidth = height >= KerbHeight ? PavementWidth : 0;
    map_.blocks.push_back(block);
}

// ---------------------------------------------------------------- blocks and buildings

void CityDresser::DressCells() {
    const float zH = plan_.HighwayZ(), band = plan_.HighwayBandHalfWidth();
    for (int i = 0; i < plan_.XCount(); ++i) {
        for (int j = 0; j < plan_.ZCount(); ++j) {
            const Rect cell = CellRect(i, j);
            const CellKind kind = plan_.Cell(i, j);
            // Water cells get nothing here; DressLake and DressRiver lay their shores.
            if (kind == CellKind::Lake || kind == CellKind::River) continue;
            // Tested before the park case, so a cell in the highway row gets the open strip
            // whatever its kind, water excepted.
            if (j == plan_.recipe().highwayCell) {
                // Buildings on both sides of the open strip under the deck.
                const Rect south{cell.minX, cell.minZ, cell.maxX, zH - band};
                const Rect north{cell.minX, zH + band, cell.maxX, cell.maxZ};
                AddBlock({cell.minX, zH - band, cell.maxX, zH + band}, CityMap::BlockKind::UnderDeck,
                         CityMap::Surface::Dirt, GroundSlab);
                for (const Rect& side : {south, north}) {
                    AddBlock(side, CityMap::BlockKind::Buildings, CityMap::Surface::Pavement, KerbHeight);
                    AddBuildings(side);
                }
                continue;
            }
            if (kind == CellKind::Park) {
                AddBlock(cell, CityMap::BlockKind::Park, CityMap::Surface::Grass, GroundSlab);
                // A park over the seam still gets its grass but offers no ramp slots.
                if (!CellTouchesSeam(i, j)) CollectParkSlots(cell);
                continue;
            }
            AddBlock(cell, CityMap::BlockKind::Buildings, CityMap::Surface::Pavement, KerbHeight);
            AddBuildings(cell);
        }
    }
}

void CityDresser::AddBuildings(const Rect& block) {
    const CityRecipe& recipe = plan_.recipe();
    const Rect inner{block.minX + PavementWidth, block.minZ + PavementWidth, block.maxX - PavementWidth,
                     block.maxZ - PavementWidth};
    // A block with less than 8 left inside its pavement keeps the pavement and stays empty. This
    // also stops the narrow or negative sides that the highway strip can leave.
    if (inner.Width() < 8 || inner.Depth() < 8) return;
    const bool longX = inner.Width() >= inner.Depth();
    const float along = longX ? inner.Width() : inner.Depth();
    const float across = longX ? inner.Depth() : inner.Width();
    // The lot length is drawn once per block. A side of 100 gives between 2 lots (100 / 44 = 2.3)
    // and 4 lots (100 / 26 = 3.8), and short sides still get one.
    const int lotsAlong = std::max(1, static_cast<int>(std::lround(along / random_.Range(26, 44))));
    const int lotsAcross = across > 50 ? 2 : 1;
    const float cx = (block.minX + block.maxX) * 0.5f, cz = (block.minZ + block.maxZ) * 0.5f;
    const float distance =
        WrappedPlanarDistance({cx, 0, cz}, {recipe.downtownX, 0, recipe.downtownZ}, map_.size);
    const float falloff = std::clamp(distance / 700.0f, 0.0f, 1.0f);
    // The square root makes heights change fastest near downtown. At a distance of 175 the falloff
    // is 0.25 and its root 0.5, already halfway to the suburb height; from 700 on it is the full
    // suburb height.
    const float typical =
        recipe.downtownHeight + (recipe.suburbHeight - recipe.downtownHeight) * std::sqrt(falloff);
    for (int a = 0; a < lotsAlong; ++a) {
        for (int b = 0; b < lotsAcross; ++b) {
            if (random_.Chance(0.08f)) continue;  // a courtyard
            const float lotAlong = along / static_cast<float>(lotsAlong),
                        lotAcross = across / static_cast<float>(lotsAcross);
            const float setback = random_.Range(0.5f, 2.5f);
            // Here u runs along the longer side and v across it, each at the middle of its lot.
            // They are swapped back to x and z when the building is stored.
            const float u = (longX ? inner.minX : inner.minZ) + lotAlong * (static_cast<float>(a) + 0.5f);
            const float v = (longX ? inner.minZ : inner.minX) + lotAcross * (static_cast<float>(b) + 0.5f);
            CityMap::Building building;
            building.base = longX ? Vec3{Wrap(u, map_.size), 0, Wrap(v, map_.size)}
                                  : Vec3{Wrap(v, map_.size), 0, Wrap(u, map_.size)};
            // The setback comes off every side: a lot 30 long with a setback of 2 gives a half
            // length of 13, so the building is 26 long.
            const float halfAlong = lotAlong * 0.5f - setback, halfAcross = lotAcross * 0.5f - setback;
            building.halfX = longX ? halfAlong : halfAcross;
            building.halfZ = longX ? halfAcross : halfAlong;
            float height = typical * random_.Range(0.55f, 1.3f);
            if (random_.Chance(0.05f)) height *= 1.8f;  // the odd tower
            // Heights snap to multiples of 3 and never fall below 6; 20 becomes 21.
            building.height = std::max(6.0f, std::round(height / 3.0f) * 3.0f);
            building.style = static_cast<uint8_t>(random_.Index(8));
            map_.buildings.push_back(building);
        }
    }
}

// ---------------------------------------------------------------- water

void CityDresser::DressLake() {
    const CityRecipe& recipe = plan_.recipe();
    // The region runs from the low corner of the first cell to the high corner of the last, so
    // streets between the lake cells are covered too.
    const Rect first = CellRect(recipe.lakeX0, recipe.lakeZ0), last = CellRect(recipe.lakeX1, recipe.lakeZ1);
    const Rect region{first.minX, first.minZ, last.maxX, last.maxZ};
    AddBlock(region, CityMap::BlockKind::Beach, CityMap::Surface::Sand, GroundSlab);
    constexpr float Beach = 26;
    const Rect lake{region.minX + Beach, region.minZ + Beach, region.maxX - Beach, region.maxZ - Beach};
    map_.water.push_back({lake.minX, lake.minZ, lake.maxX, lake.maxZ, WaterSurface, WaterBottom});
    map_.areas.push_back(
        {CityMap::Surface::Sand, region.minX, region.minZ, region.maxX, region.maxZ, GroundSlab});
    // Ramps along the beaches, parallel to the shore.
    const float strip = Beach - 4;
    slots_.push_back(
        {{region.minX + 2, region.minZ + 2, region.maxX - 2, region.minZ + 2 + strip}, true, GroundSlab});
    slots_.push_back(
        {{region.minX + 2, region.maxZ - 2 - strip, region.maxX - 2, region.maxZ - 2}, true, GroundSlab});
    // The side strips span only the lake's own depth, so they do not overlap the two strips above
    // in the corners.
    slots_.push_back({{region.minX + 2, lake.minZ, region.minX + 2 + strip, lake.maxZ}, false, GroundSlab});
    slots_.push_back({{region.maxX - 2 - strip, lake.minZ, region.maxX - 2, lake.maxZ}, false, GroundSlab});
}

void CityDresser::DressRiver() {
    const CityRecipe& recipe = plan_.recipe();
    const int column = recipe.riverCell;
    const float half = recipe.riverWidth * 0.5f;
    const Rect anyCell = CellRect(column, 0);
    // Every cell of the column lies between the same two x lines, so row 0 is enough to find the
    // centre line.
    const float centre = (anyCell.minX + anyCell.maxX) * 0.5f;
    map_.water.push_back(
        {centre - half, -map_.size * 0.5f, centre + half, map_.size * 0.5f, WaterSurface, WaterBottom});
    for (int j = 0; j < plan_.ZCount(); ++j) {
        const Rect cell = CellRect(column, j);
        const Rect west{cell.minX, cell.minZ, centre - half, cell.maxZ};
        const Rect east{centre + half, cell.minZ, cell.maxX, cell.maxZ};
        for (const Rect& bank : {west, east}) {
            AddBlock(bank, CityMap::BlockKind::Riverbank, CityMap::Surface::Sand, GroundSlab);
            // Only the low edge is wrapped and the depth is added afterwards. Wrapping both edges
            // could put the high one below the low one for a bank that crosses the seam.
            map_.areas.push_back({CityMap::Surface::Sand, bank.minX, Wrap(bank.minZ, map_.size), bank.maxX,
                                  Wrap(bank.minZ, map_.size) + bank.Depth(), GroundSlab});
            // Banks under the highway or over the seam are still laid, but take no ramps.
            if (j != recipe.highwayCell && !CellTouchesSeam(column, j))
                slots_.push_back({bank, false, GroundSlab});
        }
    }
}

// Where the plan has dropped a street between two land cells, a plaza fills the gap. Beside water
// nothing is added.
void CityDresser::FillRemovedSegments() {
    const int xCount = plan_.XCount(), zCount = plan_.ZCount();
    auto landCell = [&](int i, int j) {
        // Adding the count before the modulo turns index -1 into the last column or row, as a
        // negative remainder would index outside the grid.
        const CellKind kind = plan_.Cell((i + xCount) % xCount, (j + zCount) % zCount);
        return kind != CellKind::Lake && kind != CellKind::River;
    };
    for (int i = 0; i < xCount; ++i) {
        for (int j = 0; j < zCount; ++j) {
            const StreetLine& x = plan_.xLines[i];
            const StreetLine& z = plan_.zLines[j];
            if (!plan_.XSegment(i, j) && landCell(i, j) && landCell(i - 1, j)) {
                const float from = z.coord + z.Width() * 0.5f;
                const float to =
                    plan_.zLines[(j + 1) % zCount].coord - plan_.zLines[(j + 1) % zCount].Width() * 0.5f;
                AddBlock({x.coord - x.Width() * 0.5f, from, x.coord + x.Width() * 0.5f, to},
                         CityMap::BlockKind::Plaza, CityMap::Surface::Pavement, KerbHeight);
            }
            // XSegment and ZSegment both take the line first and then the stretch along it, hence
            // j before i here.
            if (!plan_.ZSegment(j, i) && landCell(i, j) && landCell(i, j - 1)) {
                const float from = x.coord + x.Width() * 0.5f;
                const float to =
                    plan_.xLines[(i + 1) % xCount].coord - plan_.xLines[(i + 1) % xCount].Width() * 0.5f;
                AddBlock({from, z.coord - z.Width() * 0.5f, to, z.coord + z.Width() * 0.5f},
                         CityMap::BlockKind::Plaza, CityMap::Surface::Pavement, KerbHeight);
            }
        }
    }
}

// ---------------------------------------------------------------- stunt ramps

void CityDresser::CollectParkSlots(const Rect& park) {
    const bool alongX = park.Width() >= park.Depth();
    const float across = alongX ? park.Depth() : park.Width();
    // Ramps follow the longer side, which must hold the 70 of a full span plus 4 to spare.
    if ((alongX ? park.Width() : park.Depth()) < RampSpan + 4) return;
    // Two ramps side by side when the park is deep enough, one in the middle otherwise.
    const int lanes = across >= 3 * RampWidth + 16 ? 2 : 1;
    for (int l = 0; l < lanes; ++l) {
        const float centre = (alongX ? park.minZ : park.minX) +
                             across * (static_cast<float>(l) + 0.5f) / static_cast<float>(lanes);
        Rect area = park;
        if (alongX) {
            area.minZ = centre - RampWidth;
            area.maxZ = centre + RampWidth;
        } else {
            area.minX = centre - RampWidth;
            area.maxX = centre + RampWidth;
        }
        slots_.push_back({area, alongX, GroundSlab});
    }
}

void CityDresser::EnsureEnoughRamps() {
    // Count what parks and water will offer; turn more blocks into parks until every stunt jump has a ramp.
    auto capacity = [&] {
        // An estimate, since the slots are not collected until later: a lake counts as 8, a river
        // as two banks over all rows but three, and each park away from the seam as 2. The target
        // lies two above the wanted jumps, as PlaceRamps can drop candidates.
        int slots = plan_.recipe().water == CityRecipe::WaterStyle::Lake ? 8 : 2 * (plan_.ZCount() - 3);
        for (int i = 0; i < plan_.XCount(); ++i) {
            for (int j = 0; j < plan_.ZCount(); ++j) {
                if (plan_.Cell(i, j) == CellKind::Park && !CellTouchesSeam(i, j)) slots += 2;
            }
        }
        return slots;
    };
    // Each try uses up one count, even when the cell drawn is rejected, so the loop ends after at
    // most one try per grid cell, even if the target has not been reached.
    int guard = plan_.XCount() * plan_.ZCount();
    while (capacity() < plan_.recipe().stuntJumps + 2 && guard-- > 0) {
        const int i = random_.Index(plan_.XCount()), j = random_.Index(plan_.ZCount());
        if (j == plan_.recipe().highwayCell || CellTouchesSeam(i, j) ||
            plan_.Cell(i, j) != CellKind::Buildings)
            continue;
        plan_.SetCell(i, j, CellKind::Park);
    }
}

void CityDresser::PlaceRamps() {
    std::vector<RampSlot> candidates;
    // Long beach slots hold several ramps in a row.
    for (const RampSlot& slot : slots_) {
        const float along = slot.alongX ? slot.area.Width() : slot.area.Depth();
        // Ramps in a row keep 10 apart, and the last needs no gap behind it, hence the added 10. A
        // length of 150 gives 160 / 80 = 2 ramps, at 0 to 70 and 80 to 150; 149 gives only one.
        const int fits = std::max(0, static_cast<int>((along + 10) / (RampSpan + 10)));
        for (int k = 0; k < fits; ++k) {
            RampSlot piece = slot;
            const float start =
                (slot.alongX ? slot.area.minX : slot.area.minZ) + static_cast<float>(k) * (RampSpan + 10);
            (slot.alongX ? piece.area.minX : piece.area.minZ) = start;
            (slot.alongX ? piece.area.maxX : piece.area.maxZ) = start + RampSpan;
            candidates.push_back(piece);
        }
    }
    // Shuffling before the cut-off below spreads the ramps over all slots; in list order the park
    // slots would be used first.
    random_.Shuffle(candidates);
    const int wanted = plan_.recipe().stuntJumps;
    for (const RampSlot& slot : candidates) {
        // This is an upper limit: if the candidates run out first, the map has fewer ramps than
        // wanted.
        if (static_cast<int>(map_.ramps.size()) >= wanted) break;
        const bool forward = random_.Chance(0.5f);
        const float along = slot.alongX ? slot.area.Width() : slot.area.Depth();
        const float lateral =
            slot.alongX ? (slot.area.minZ + slot.area.maxZ) * 0.5f : (slot.area.minX + slot.area.maxX) * 0.5f;
        const float from = slot.alongX ? slot.area.minX : slot.area.minZ;
        // Every piece is 70 long, so the foot lies at 14 going forward or at 56 going back. In the
        // second case the ramp covers 56 to 46, the gap 46 to 26 and the landing 26 to 12, with 12
        // left to run out.
        const float start = forward ? from + RunUp : from + along - RunUp;  // the take-off foot
        const Vec3 heading =
            slot.alongX ? Vec3{forward ? 1.0f : -1.0f, 0, 0} : Vec3{0, 0, forward ? 1.0f : -1.0f};
        Vec3 foot = slot.alongX ? Vec3{start, slot.height, lateral} : Vec3{lateral, slot.height, start};
        foot.x = Wrap(foot.x, map_.size);
        foot.z = Wrap(foot.z, map_.size);
        // The foot must be a full span plus the clearance away from the edge on both axes, so no
        // part of the jump crosses the seam. A rejected candidate is simply passed over for the
        // next.
        if (std::fabs(foot.x) > map_.size * 0.5f - SeamClearance - RampSpan ||
            std::fabs(foot.z) > map_.size * 0.5f - SeamClearance - RampSpan) {
            continue;
        }
        CityMap::Ramp ramp;
        ramp.foot = foot;
        ramp.yaw = YawOf(heading);
        ramp.width = RampWidth;
        ramp.length = RampLength;
        ramp.height = RampHeight;
        ramp.gap = RampGap;
        ramp.landingLength = LandingLength;
        // Taken before the push, so it is the index the new ramp will have, and the collectable
        // can point back to it.
        const int index = static_cast<int>(map_.ramps.size());
        map_.ramps.push_back(ramp);
        // The jump placement hangs in the middle of the airborne arc over the gap.
        CityMap::Collectable jump;
        jump.type = 2;
        // The point lies 10 + 20 / 2 = 20 ahead of the foot and 2.5 + 1.5 = 4 above it.
        jump.position = foot + heading * (RampLength + RampGap * 0.5f) + Vec3{0, RampHeight + 1.5f, 0};
        jump.euler = {0, ramp.yaw, 0};
        jump.rampIndex = index;
        map_.collectables.push_back(jump);
    }
}

// ---------------------------------------------------------------- props and pillars

void CityDresser::PlaceProps() {
    using Type = CityMap::PropType;
    // Blocks over the seam keep edges outside the square, so each prop is wrapped on its own.
    auto add = [&](Type type, float x, float y, float z, float yaw) {
        map_.props.push_back({type, {Wrap(x, map_.size), y, Wrap(z, map_.size)}, yaw});
    };
    for (const CityMap::Block& block : map_.blocks) {
        // Props stand on top of their block, on the raised pavement or the flat ground slab.
        const float y = block.height;
        switch (block.kind) {
            case CityMap::BlockKind::Buildings:
                // Bins by the kerb at the block's corners, now and then.
                if (random_.Chance(0.5f))
                    add(Type::Bin, block.minX + 1.2f, y, block.minZ + 1.2f, random_.Range(0, 360));
                if (random_.Chance(0.5f))
                    add(Type::Bin, block.maxX - 1.2f, y, block.maxZ - 1.2f, random_.Range(0, 360));
                break;
            case CityMap::BlockKind::Plaza:
                // Barriers closing the plaza to traffic at both ends.
                if (block.maxX - block.minX < block.maxZ - block.minZ) {
                    // The plaza is longer in z, so its open ends are at low and high z; three
                    // barriers stand across each, turned by 90.
                    for (float dx : {-2.0f, 0.0f, 2.0f}) {
                        add(Type::Barrier, (block.minX + block.maxX) * 0.5f + dx, y, block.minZ + 0.8f, 90);
                        add(Type::Barrier, (block.minX + block.maxX) * 0.5f + dx, y, block.maxZ - 0.8f, 90);
                    }
                } else {
                    for (float dz : {-2.0f, 0.0f, 2.0f}) {
                        add(Type::Barrier, block.minX + 0.8f, y, (block.minZ + block.maxZ) * 0.5f + dz, 0);
                        add(Type::Barrier, block.maxX - 0.8f, y, (block.minZ + block.maxZ) * 0.5f + dz, 0);
                    }
                }
                break;
            case CityMap::BlockKind::UnderDeck:
                // Stacked crates and a row of cones under the highway.
                for (int c = 0; c < 3; ++c) {
                    // The crates stand side by side at one height, 4, 5.1 and 6.2 in from the low
                    // x edge.
                    add(Type::Crate, block.minX + 4 + c * 1.1f, y, block.minZ + 3, random_.Range(-10, 10));
                }
                for (int c = 0; c < 5; ++c) add(Type::Cone, block.maxX - 4 - c * 2.0f, y, block.maxZ - 3, 0);
                break;
            case CityMap::BlockKind::Park:
            case CityMap::BlockKind::Beach:
            case CityMap::BlockKind::Riverbank:
                // Loose crates at the corners, clear of the ramp lanes in the middle.
                add(Type::Crate, block.minX + 2, y, block.minZ + 2, random_.Range(0, 90));
                add(Type::Crate, block.maxX - 2, y, block.maxZ - 2, random_.Range(0, 90));
                break;
        }
    }
    // Road works: cones along a few kerbs.
    for (const CityMap::RoadStrip& strip : map_.strips) {
        // The kind is tested first, so strips that are not streets use up no random draw.
        if (strip.kind != CityMap::StripKind::Street || !random_.Chance(0.12f)) continue;
        const Vec3 from = strip.points.front(), to = strip.points.back();
        const Vec3 side = RightOf(to - from) * (strip.width * 0.5f - 0.4f);
        for (int c = 0; c < 5; ++c) {
            // The cones stand at 35, 41, 47, 53 and 59 percent of the strip, so their spacing
            // grows with its length: 6 apart on a strip of 100.
            const Vec3 at = Lerp(from, to, 0.35f + 0.06f * static_cast<float>(c)) + side;
            add(Type::Cone, at.x, at.y, at.z, 0);
        }
    }
}

void CityDresser::PlacePillars() {
    // Keep pillars off every street below: a pillar may stand only where no strip at ground level is.
    auto onGroundRoad = [&](Vec3 at) {
        for (const CityMap::RoadStrip& strip : map_.strips) {
            if (strip.kind == CityMap::StripKind::Highway || strip.kind == CityMap::StripKind::SlipRoad)
                continue;
            const Vec3 a = strip.points.front(), b = strip.points.back();
            const Vec3 ab = b - a;
            // Finds the nearest point on the strip; the clamp keeps it between the ends, and the
            // small minimum avoids dividing by zero when both ends coincide.
            const float t = std::clamp(Dot(at - a, ab) / std::max(Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            const Vec3 closest = a + ab * t;
            // A margin of 2 is kept beyond the road's edge: a strip 10 wide blocks pillars within
            // 7 of its middle line.
            if (PlanarLength(at - closest) < strip.width * 0.5f + 2.0f) return true;
        }
        for (const CityMap::Junction& junction : map_.junctions) {
            for (const CityMap::Quad& piece : junction.pieces) {
                const auto& c = piece.corners;
                // Corners 0 and 2 are read as the low and high corners, so pieces must be aligned
                // with the axes and list their corners in that order.
                if (at.x > c[0].x - 2 && at.x < c[2].x + 2 && at.z > c[0].z - 2 && at.z < c[2].z + 2)
                    return true;
            }
        }
        return false;
    };
    for (const CityMap::RoadStrip& strip : map_.strips) {
        const bool deck = strip.kind == CityMap::StripKind::Highway;
        if (!deck && strip.kind != CityMap::StripKind::SlipRoad) continue;
        const float spacing = deck ? 32.0f : 20.0f;
        // Written as p + 1 < size because size() - 1 would wrap to a huge number for an empty
        // list.
        for (size_t p = 0; p + 1 < strip.points.size(); ++p) {
            const Vec3 a = strip.points[p], b = strip.points[p + 1];
            const float length = PlanarLength(b - a);
            // The end point is left out, because the next stretch starts there and would set a
            // second pillar. A length of 100 on the deck gives 0, 32, 64 and 96. A stretch of zero
            // length runs no step, so d / length never divides by zero.
            for (float d = 0; d < length; d += spacing) {
                const Vec3 at = Lerp(a, b, d / length);
                // Where a slip road comes down below 3 there is no pillar. A blocked spot is
                // skipped, not shifted, so the gap there is wider.
                if (at.y < 3.0f || onGroundRoad(at)) continue;
                // The pillar starts at ground level and ends 0.6 below the road's height at that
                // point.
                map_.pillars.push_back({{at.x, map_.groundY, at.z}, at.y - 0.6f, deck ? 1.4f : 0.7f});
            }
        }
    }
}

}  // namespace citygen
