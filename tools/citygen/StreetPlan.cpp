/*
 * Turns a recipe and a random source into the plan: evenly spaced lines, then their classes, then
 * water, removed side segments and parks. The order matters, because segment removal reads the
 * avenue flags and the water cells, and parks only replace cells still marked as buildings. Both
 * segment grids and the cells are filled completely first, and the later steps only take segments
 * away or relabel cells. All steps draw from the same CityRandom in turn, so adding, dropping or
 * moving one draw changes what the later steps get.
 */
#include "StreetPlan.h"

#include <algorithm>

namespace citygen {

namespace {
constexpr float HighwayLaneWidth = 3.5f;
constexpr float SlipRoadWidth = 5.0f;
}  // namespace

StreetPlan::StreetPlan(const CityRecipe& recipe, CityRandom& random) : recipe_(recipe) {
    xLines.resize(recipe.xLineCount);
    zLines.resize(recipe.zLineCount);
    // Lines start half a pitch in from the edge. With size 800 and pitch 200 they fall at -300,
    // -100, 100 and 300, so the gap over the seam is 200 as well.
    for (int i = 0; i < recipe.xLineCount; ++i)
        xLines[i].coord = -recipe.size * 0.5f + recipe.PitchX() * (i + 0.5f);
    for (int j = 0; j < recipe.zLineCount; ++j)
        zLines[j].coord = -recipe.size * 0.5f + recipe.PitchZ() * (j + 0.5f);
    AssignClasses(xLines, recipe.avenueEveryX, recipe.avenueOffsetX, random);
    AssignClasses(zLines, recipe.avenueEveryZ, recipe.avenueOffsetZ, random);
    // Lines wrap over the seam, so each has as many segments as crossings and all three grids
    // share one size.
    xSegments_.assign(static_cast<size_t>(XCount() * ZCount()), true);
    zSegments_.assign(static_cast<size_t>(XCount() * ZCount()), true);
    cells_.assign(static_cast<size_t>(XCount() * ZCount()), CellKind::Buildings);
    MarkWater();
    RemoveSideSegments(random);
    MarkParks(random);
}

void StreetPlan::AssignClasses(std::vector<StreetLine>& lines, int every, int offset, CityRandom& random) {
    int avenueIndex = 0;
    bool forward = random.Chance(0.5f);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        StreetLine& line = lines[i];
        if (i % every == offset) {
            const int lanes = recipe_.avenueLanes[avenueIndex++ % recipe_.avenueLanes.size()];
            line.avenue = true;
            line.lanesForward = line.lanesBackward = lanes;
            line.laneWidth = 3.5f;
            line.median = 1.0f;
            continue;
        }
        if (random.Chance(recipe_.oneWayShare)) {
            // One-way streets alternate in direction so neighbouring blocks can be driven round.
            const int lanes = random.Chance(0.4f) ? 2 : 1;
            // The direction flips only when a one-way street is made, so avenues and two-way
            // streets in between do not disturb the alternation.
            line.lanesForward = forward ? lanes : 0;
            line.lanesBackward = forward ? 0 : lanes;
            forward = !forward;
        }
    }
}

// Adds the segments that start here and those that end here. Adding the count before subtracting 1
// keeps the index positive: at j = 0 with 6 z-lines the previous segment is 5, the one over the
// seam.
int StreetPlan::Degree(int i, int j) const {
    const int x = XCount(), z = ZCount();
    return XSegment(i, j) + XSegment(i, (j + z - 1) % z) + ZSegment(j, i) + ZSegment(j, (i + x - 1) % x);
}

float StreetPlan::HighwayZ() const {
    return zLines[recipe_.highwayCell].coord + recipe_.PitchZ() * 0.5f;
}

bool StreetPlan::IsInterchangeLine(int i) const {
    return std::find(recipe_.interchangeLines.begin(), recipe_.interchangeLines.end(), i) !=
           recipe_.interchangeLines.end();
}

// With 3 highway lanes this gives 0.5 + 10.5 + 1 = 12, which puts the slip roads' centre at 15 and
// the band's edge at 18.5.
float StreetPlan::HighwayHalfWidth() const {
    return 0.5f + recipe_.highwayLanes * HighwayLaneWidth + 1.0f;
}
float StreetPlan::SlipRoadOffset() const {
    return HighwayHalfWidth() + 0.5f + SlipRoadWidth * 0.5f;
}
float StreetPlan::HighwayBandHalfWidth() const {
    return SlipRoadOffset() + SlipRoadWidth * 0.5f + 1.0f;
}

void StreetPlan::MakeTwoWay(bool xLine, int index) {
    StreetLine& line = xLine ? xLines[index] : zLines[index];
    // A two-lane one-way street becomes one lane each way and keeps its width; a single-lane one
    // gains a lane.
    const int lanes = std::max(1, std::max(line.lanesForward, line.lanesBackward) - 1);
    line.lanesForward = line.lanesBackward = lanes;
}

void StreetPlan::MarkWater() {
    if (recipe_.water == CityRecipe::WaterStyle::Lake) {
        for (int i = recipe_.lakeX0; i <= recipe_.lakeX1; ++i) {
            for (int j = recipe_.lakeZ0; j <= recipe_.lakeZ1; ++j) SetCell(i, j, CellKind::Lake);
        }
        // Streets inside the lake region go; the crossings on its rim become T-junctions.
        for (int i = recipe_.lakeX0 + 1; i <= recipe_.lakeX1; ++i) {
            for (int j = recipe_.lakeZ0; j <= recipe_.lakeZ1; ++j) SetXSegment(i, j, false);
        }
        for (int j = recipe_.lakeZ0 + 1; j <= recipe_.lakeZ1; ++j) {
            for (int i = recipe_.lakeX0; i <= recipe_.lakeX1; ++i) SetZSegment(j, i, false);
        }
        return;
    }
    // The river runs along z through one cell column; the z-line segments over it become bridges.
    for (int j = 0; j < ZCount(); ++j) SetCell(recipe_.riverCell, j, CellKind::River);
}

void StreetPlan::RemoveSideSegments(CityRandom& random) {
    const int x = XCount(), z = ZCount();
    auto removable = [&](bool alongX, int line, int seg) {
        // Never avenues, seam crossings, the highway row or anything next to water.
        if (alongX) {
            if (xLines[line].avenue || XSegmentCrossesSeam(seg) || seg == recipe_.highwayCell) return false;
            if (Cell(line, seg) != CellKind::Buildings ||
                Cell((line + x - 1) % x, seg) != CellKind::Buildings)
                return false;
            // Both ends need all four arms, so the segment is known to exist and each end keeps
            // three. Later tests see earlier removals, so no crossing loses a second arm here.
            return Degree(line, seg) >= 4 && Degree(line, (seg + 1) % z) >= 4;
        }
        if (zLines[line].avenue || ZSegmentCrossesSeam(seg)) return false;
        // These two z-lines border the highway's cell row.
        if (line == recipe_.highwayCell || line == recipe_.highwayCell + 1) return false;
        if (Cell(seg, line) != CellKind::Buildings || Cell(seg, (line + z - 1) % z) != CellKind::Buildings)
            return false;
        return Degree(seg, line) >= 4 && Degree((seg + 1) % x, line) >= 4;
    };
    for (int i = 0; i < x; ++i) {
        for (int j = 0; j < z; ++j) {
            // Chance stands first so that it is called for every segment, whatever the test would
            // say. Swapping the operands would shift the random sequence.
            if (random.Chance(recipe_.removedSegmentShare) && removable(true, i, j)) SetXSegment(i, j, false);
            if (random.Chance(recipe_.removedSegmentShare) && removable(false, j, i)) SetZSegment(j, i, false);
        }
    }
}

void StreetPlan::MarkParks(CityRandom& random) {
    for (int i = 0; i < XCount(); ++i) {
        for (int j = 0; j < ZCount(); ++j) {
            if (j == recipe_.highwayCell || Cell(i, j) != CellKind::Buildings) continue;
            if (random.Chance(recipe_.parkShare)) SetCell(i, j, CellKind::Park);
        }
    }
}

}  // namespace citygen
