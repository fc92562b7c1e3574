/*
 * Cuts ground rectangles into smaller rectangles around a hole. Subtract works through the list
 * piece by piece and uses Intersect to limit the hole to each piece.
 */
#include "world/CityRect.h"

#include <algorithm>

// Rectangles that don't meet give a result whose minimum exceeds its maximum, which empty()
// reports as empty.
CityRect CityRect::Intersect(const CityRect& other) const {
    return {std::max(minX, other.minX), std::max(minZ, other.minZ), std::min(maxX, other.maxX),
            std::min(maxZ, other.maxZ)};
}

void CityRect::Subtract(std::vector<CityRect>& pieces, const CityRect& hole) {
    std::vector<CityRect> kept;
    kept.reserve(pieces.size() + 4);
    for (const CityRect& piece : pieces) {
        // Touching edges don't count as overlap, so such a piece stays whole.
        if (!piece.Overlaps(hole)) {
            kept.push_back(piece);
            continue;
        }
        // A 10 by 10 piece with a hole from 4 to 6 on both axes leaves bands at z 0 to 4 and 6 to
        // 10, and sides at x 0 to 4 and 6 to 10.
        const CityRect cut = piece.Intersect(hole);
        // Full-width bands below and above the hole, then the parts left and right of it.
        const CityRect parts[4] = {{piece.minX, piece.minZ, piece.maxX, cut.minZ},
                                   {piece.minX, cut.maxZ, piece.maxX, piece.maxZ},
                                   {piece.minX, cut.minZ, cut.minX, cut.maxZ},
                                   {cut.maxX, cut.minZ, piece.maxX, cut.maxZ}};
        for (const CityRect& part : parts) {
            // A hole that reaches the piece's edge makes parts of zero width, which are dropped
            // here.
            if (!part.empty()) kept.push_back(part);
        }
    }
    pieces.swap(kept);
}
