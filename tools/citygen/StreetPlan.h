// The street plan of a city before any geometry: the grid lines with their classes and lanes, which
// grid segments exist, the highway with its interchanges and what each grid cell holds.
//
// Indices: x-line i runs along z at x = XLine(i); z-line j runs along x at z = ZLine(j). Segment
// (i, j) of an x-line joins the crossings with z-lines j and j + 1 (wrapping over the seam for the
// last one); likewise for z-lines. Cell (i, j) lies between x-lines i, i + 1 and z-lines j, j + 1.
#pragma once

#include <vector>

#include "CityRandom.h"
#include "CityRecipe.h"

namespace citygen {

struct StreetLine {
    float coord = 0;
    bool avenue = false;
    int lanesForward = 1;   // lanes driving towards increasing coordinate along the line
    int lanesBackward = 1;  // lanes driving the other way
    float laneWidth = 3.25f;
    float median = 0;

    bool OneWay() const { return lanesForward == 0 || lanesBackward == 0; }
    // Asphalt width: the lanes, the median and a half-unit gutter on each side.
    float Width() const { return (lanesForward + lanesBackward) * laneWidth + median + 1.0f; }
};

enum class CellKind { Buildings, Park, Lake, River };

class StreetPlan {
public:
    StreetPlan(const CityRecipe& recipe, CityRandom& random);

    const CityRecipe& recipe() const { return recipe_; }
    int XCount() const { return static_cast<int>(xLines.size()); }
    int ZCount() const { return static_cast<int>(zLines.size()); }

    std::vector<StreetLine> xLines, zLines;

    bool XSegment(int i, int j) const { return xSegments_[Index(i, j, ZCount())]; }
    bool ZSegment(int j, int i) const { return zSegments_[Index(j, i, XCount())]; }
    void SetXSegment(int i, int j, bool present) { xSegments_[Index(i, j, ZCount())] = present; }
    void SetZSegment(int j, int i, bool present) { zSegments_[Index(j, i, XCount())] = present; }
    // Number of existing segments meeting at the crossing of x-line i and z-line j.
    int Degree(int i, int j) const;

    CellKind Cell(int i, int j) const { return cells_[Index(i, j, ZCount())]; }
    void SetCell(int i, int j, CellKind kind) { cells_[Index(i, j, ZCount())] = kind; }

    // The highway runs along x at this z, the middle of cell row recipe.highwayCell.
    float HighwayZ() const;
    bool IsInterchangeLine(int i) const;
    // Half the width of the band under the highway and its slip roads (kept free of buildings).
    float HighwayBandHalfWidth() const;
    float HighwayHalfWidth() const;
    float SlipRoadOffset() const;

    // True when the segment (i, j) of an x-line crosses the seam (z wraps), likewise for z-lines.
    bool XSegmentCrossesSeam(int j) const { return j == ZCount() - 1; }
    bool ZSegmentCrossesSeam(int i) const { return i == XCount() - 1; }

    // Turns one-way line `index` (of x-lines when `xLine`) into a two-way street.
    void MakeTwoWay(bool xLine, int index);

private:
    static int Index(int a, int b, int count) { return a * count + b; }
    void AssignClasses(std::vector<StreetLine>& lines, int every, int offset, CityRandom& random);
    void MarkWater();
    void RemoveSideSegments(CityRandom& random);
    void MarkParks(CityRandom& random);

    CityRecipe recipe_;
    std::vector<bool> xSegments_, zSegments_;
    std::vector<CellKind> cells_;
};

}  // namespace citygen
