/*
 * Paints a city map from above into an RGB pixel buffer and writes it out as a PNG. World shapes
 * pass through ToPixel and end up in FillConvex, the one routine that sets shape pixels. Draw
 * works from back to front, so later layers cover earlier ones: ground, blocks, water, buildings,
 * roads, then markers. Copies across the map's edges are made by setting a shared offset that
 * ToPixel adds, which must be back at zero before anything is drawn outside that helper. WritePng
 * saves whatever the last Draw left in the buffer.
 */
#include "OverviewImage.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace citygen {

namespace {

// Shades of asphalt by lanes per direction: one, two, three.
constexpr std::array<uint8_t, 3> RoadGrey = {150, 112, 78};

}  // namespace

// The buffer holds three bytes per pixel, row by row, and starts black. A span of zero or less
// selects the whole map.
OverviewImage::OverviewImage(int pixels, float centreX, float centreZ, float span)
    : pixels_(pixels),
      centreX_(centreX),
      centreZ_(centreZ),
      span_(span),
      rgb_(static_cast<size_t>(pixels) * pixels * 3, 0) {}

// The picture has +z at the top, so v falls as z grows. With 1000 pixels, a span of 2000 and the
// centre at the origin, world (500, 500) lands on pixel (750, 250).
OverviewImage::Point OverviewImage::ToPixel(float x, float z) const {
    const float span = span_ > 0 ? span_ : size_;
    const float scale = static_cast<float>(pixels_) / span;
    return {(x + offsetX_ - centreX_ + span * 0.5f) * scale,
            (span * 0.5f - (z + offsetZ_ - centreZ_)) * scale};
}

// Scanline fill: each row is cut at its pixel centres and filled between the outermost crossings.
// That single span per row is why the polygon has to be convex; a notch would be filled in.
void OverviewImage::FillConvex(const std::vector<Point>& polygon, Rgb colour) {
    float top = 1e9f, bottom = -1e9f;
    for (const Point& p : polygon) {
        top = std::min(top, p.v);
        bottom = std::max(bottom, p.v);
    }
    // Clamping rows here and columns below lets callers pass shapes that lie partly or wholly
    // outside the picture.
    const int first = std::max(0, static_cast<int>(std::floor(top)));
    const int last = std::min(pixels_ - 1, static_cast<int>(std::ceil(bottom)));
    for (int row = first; row <= last; ++row) {
        const float v = static_cast<float>(row) + 0.5f;
        float left = 1e9f, right = -1e9f;
        for (size_t e = 0; e < polygon.size(); ++e) {
            const Point a = polygon[e], b = polygon[(e + 1) % polygon.size()];
            // The half-open test counts a corner shared by two edges once, and it rejects
            // horizontal edges, which would otherwise divide by zero below.
            if ((a.v <= v && b.v > v) || (b.v <= v && a.v > v)) {
                const float u = a.u + (v - a.v) / (b.v - a.v) * (b.u - a.u);
                left = std::min(left, u);
                right = std::max(right, u);
            }
        }
        // Crossings at 2.3 and 5.6 fill columns 2 to 5, and a neighbour starting at 5.6 begins at
        // column 6, so shapes sharing an edge do not overlap. A sliver from 2.6 to 3.4 fills
        // nothing.
        const int from = std::max(0, static_cast<int>(std::lround(left)));
        const int to = std::min(pixels_ - 1, static_cast<int>(std::lround(right)) - 1);
        for (int column = from; column <= to; ++column) {
            uint8_t* pixel = &rgb_[(static_cast<size_t>(row) * pixels_ + column) * 3];
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
        }
    }
}

void OverviewImage::FillWorldRect(float minX, float minZ, float maxX, float maxZ, Rgb colour) {
    FillConvex({ToPixel(minX, minZ), ToPixel(maxX, minZ), ToPixel(maxX, maxZ), ToPixel(minX, maxZ)}, colour);
}

// The corners must run round the outline in order; their heights are ignored.
void OverviewImage::FillWorldQuad(const CityMap::Quad& quad, Rgb colour) {
    std::vector<Point> polygon;
    for (const Vec3& corner : quad.corners) polygon.push_back(ToPixel(corner.x, corner.z));
    FillConvex(polygon, colour);
}

// The line becomes a rectangle with half the width on either side. If both ends share the same x
// and z, the side vector is zero and nothing is drawn.
void OverviewImage::DrawWorldLine(Vec3 from, Vec3 to, float width, Rgb colour) {
    const Vec3 side = RightOf(to - from) * (width * 0.5f);
    FillConvex({ToPixel(from.x - side.x, from.z - side.z), ToPixel(from.x + side.x, from.z + side.z),
                ToPixel(to.x + side.x, to.z + side.z), ToPixel(to.x - side.x, to.z - side.z)},
               colour);
}

// Approximates the circle by 16 corners, 0.3926991 radians apart. The centre is in world units but
// the radius in pixels, so a disc keeps its size whatever the span.
void OverviewImage::FillDisc(float x, float z, float radiusPixels, Rgb colour) {
    const Point centre = ToPixel(x, z);
    std::vector<Point> polygon;
    for (int k = 0; k < 16; ++k) {
        const float angle = static_cast<float>(k) * 0.3926991f;
        polygon.push_back(
            {centre.u + std::cos(angle) * radiusPixels, centre.v + std::sin(angle) * radiusPixels});
    }
    FillConvex(polygon, colour);
}

void OverviewImage::Marker(float x, float z, int type) {
    const Point c = ToPixel(x, z);
    // A picture 1500 pixels wide gives a radius of 5; below 900 pixels the minimum of 3 applies.
    // Each symbol is painted twice, the larger dark shape first, which leaves the rim.
    const float r = std::max(3.0f, static_cast<float>(pixels_) / 300.0f);
    switch (type) {
        case 0:  // trophy: a gold square with a dark rim
            FillConvex({{c.u - r - 1, c.v - r - 1},
                        {c.u + r + 1, c.v - r - 1},
                        {c.u + r + 1, c.v + r + 1},
                        {c.u - r - 1, c.v + r + 1}},
                       {60, 40, 0});
            FillConvex({{c.u - r, c.v - r}, {c.u + r, c.v - r}, {c.u + r, c.v + r}, {c.u - r, c.v + r}},
                       {235, 170, 20});
            break;
        case 1:  // star: a yellow diamond
            FillConvex(
                {{c.u, c.v - r * 1.6f}, {c.u + r * 1.6f, c.v}, {c.u, c.v + r * 1.6f}, {c.u - r * 1.6f, c.v}},
                {70, 60, 0});
            FillConvex(
                {{c.u, c.v - r * 1.2f}, {c.u + r * 1.2f, c.v}, {c.u, c.v + r * 1.2f}, {c.u - r * 1.2f, c.v}},
                {255, 245, 70});
            break;
        default:  // stunt jump: a cyan disc
            FillDisc(x, z, r + 1, {0, 60, 80});
            FillDisc(x, z, r, {40, 220, 255});
            break;
    }
}

void OverviewImage::Draw(const CityMap& map) {
    // ToPixel falls back on size_ when no span is given, so it has to be set before the first
    // shape.
    size_ = map.size;
    std::fill(rgb_.begin(), rgb_.end(), 0);
    // World units covered by one pixel: 2 for a span of 2000 over 1000 pixels.
    const float pixelWorld = (span_ > 0 ? span_ : size_) / static_cast<float>(pixels_);
    // Each layer is drawn at its own place and again across every edge it is near, so the picture tiles.
    auto copies = [&](float x, float z, float extent, auto&& draw) {
        std::array<Vec3, 4> offsets;
        const int count = map.WrapOffsets(x, z, extent, offsets);
        for (int k = 0; k < count; ++k) {
            offsetX_ = offsets[k].x;
            offsetZ_ = offsets[k].z;
            draw();
        }
        // Layers drawn without this helper, such as the markers, would otherwise be shifted by the
        // last copy's offset.
        offsetX_ = offsetZ_ = 0;
    };
    // Reaches half a map size past each edge, so a view that extends beyond the border still shows
    // ground there.
    FillWorldRect(-size_, -size_, size_, size_, {96, 100, 92});  // bare ground and asphalt between blocks
    for (const CityMap::Block& block : map.blocks) {
        Rgb colour{196, 196, 190};
        switch (block.kind) {
            case CityMap::BlockKind::Park:
                colour = {96, 160, 72};
                break;
            case CityMap::BlockKind::Beach:
            case CityMap::BlockKind::Riverbank:
                colour = {226, 206, 140};
                break;
            case CityMap::BlockKind::UnderDeck:
                colour = {140, 120, 96};
                break;
            case CityMap::BlockKind::Plaza:
                colour = {214, 208, 196};
                break;
            case CityMap::BlockKind::Buildings:
                break;
        }
        const float extent = std::max(block.maxX - block.minX, block.maxZ - block.minZ);
        copies((block.minX + block.maxX) * 0.5f, (block.minZ + block.maxZ) * 0.5f, extent,
               [&] { FillWorldRect(block.minX, block.minZ, block.maxX, block.maxZ, colour); });
    }
    for (const CityMap::Area& area : map.areas) {
        copies((area.minX + area.maxX) * 0.5f, (area.minZ + area.maxZ) * 0.5f,
               std::max(area.maxX - area.minX, area.maxZ - area.minZ), [&] {
                   FillWorldRect(area.minX, area.minZ, area.maxX, area.maxZ, {226, 206, 140});
               });
    }
    for (const CityMap::WaterBody& water : map.water) {
        FillWorldRect(water.minX, water.minZ, water.maxX, water.maxZ, {50, 110, 190});
    }
    for (const CityMap::Building& building : map.buildings) {
        // Taller buildings are darker: height 100 gives 90, and from about 146 the shade stays at
        // 40. That floor also keeps the subtraction of 24 below from going negative.
        const auto shade = static_cast<uint8_t>(std::clamp(200.0f - building.height * 1.1f, 40.0f, 200.0f));
        copies(building.base.x, building.base.z, std::max(building.halfX, building.halfZ), [&] {
            FillWorldRect(building.base.x - building.halfX, building.base.z - building.halfZ,
                          building.base.x + building.halfX, building.base.z + building.halfZ,
                          {shade, static_cast<uint8_t>(shade - 10), static_cast<uint8_t>(shade - 24)});
        });
    }
    for (const CityMap::Junction& junction : map.junctions) {
        copies(junction.centre.x, junction.centre.z, 30, [&] {
            for (const CityMap::Quad& piece : junction.pieces)
                FillWorldQuad(piece, {RoadGrey[1], RoadGrey[1], RoadGrey[1]});
        });
    }
    // Ground roads first, then the raised deck and slip roads over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const CityMap::RoadStrip& strip : map.strips) {
            const bool raised =
                strip.kind == CityMap::StripKind::Highway || strip.kind == CityMap::StripKind::SlipRoad;
            // Pass 0 takes the ground strips and pass 1 the raised ones.
            if (raised != (pass == 1)) continue;
            // The clamp keeps the index within the three greys, so 0 lanes draws like 1 and 4 like
            // 3.
            const uint8_t grey = RoadGrey[std::clamp<int>(strip.lanesPerDirection, 1, 3) - 1];
            Rgb colour{grey, grey, grey};
            if (strip.kind == CityMap::StripKind::Bridge) colour = {170, 150, 120};
            const Vec3 middle = Lerp(strip.points.front(), strip.points.back(), 0.5f);
            const float extent = PlanarLength(strip.points.back() - strip.points.front());
            copies(middle.x, middle.z, extent, [&] {
                for (size_t p = 0; p + 1 < strip.points.size(); ++p) {
                    // The orange goes down first and wider. With a strip 12 wide and 2 units per
                    // pixel it spans 16 and the road on top 10, leaving 3 units of orange on each
                    // side.
                    if (raised)
                        DrawWorldLine(strip.points[p], strip.points[p + 1], strip.width + 2 * pixelWorld,
                                      {230, 120, 30});
                    // At least one pixel wide, since FillConvex can drop narrower lines
                    // altogether.
                    DrawWorldLine(strip.points[p], strip.points[p + 1],
                                  std::max(strip.width - (raised ? 2.0f : 0.0f), pixelWorld), colour);
                }
            });
        }
    }
    for (const CityMap::Junction& junction : map.junctions) {
        FillDisc(junction.centre.x, junction.centre.z, std::max(1.5f, static_cast<float>(pixels_) / 700.0f),
                 {200, 40, 160});
    }
    for (const CityMap::Ramp& ramp : map.ramps) {
        const Vec3 heading = HeadingOf(ramp.yaw);
        // With yaw 0, the foot at z = 0, length 10, gap 20 and landing length 15, the ramp is
        // drawn from z 0 to 10 and the landing from 30 to 45.
        const Vec3 lip = ramp.foot + heading * ramp.length;
        const Vec3 landing = lip + heading * ramp.gap;
        DrawWorldLine(ramp.foot, lip, ramp.width, {200, 30, 30});
        DrawWorldLine(landing, landing + heading * ramp.landingLength, ramp.width, {150, 30, 30});
    }
    for (const CityMap::Collectable& collectable : map.collectables)
        Marker(collectable.position.x, collectable.position.z, collectable.type);
    // The spawn point: a red disc with a white centre.
    FillDisc(map.spawn.position.x, map.spawn.position.z, static_cast<float>(pixels_) / 90.0f, {220, 20, 20});
    // Has to follow the larger red disc, which would cover it.
    FillDisc(map.spawn.position.x, map.spawn.position.z, static_cast<float>(pixels_) / 220.0f,
             {255, 255, 255});
}

// On failure it returns false with the path and libpng's message in error; on success error is
// left untouched.
bool OverviewImage::WritePng(const std::string& path, std::string& error) const {
    // libpng's simplified API expects the structure zeroed and its version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels_);
    image.height = static_cast<png_uint_32>(pixels_);
    image.format = PNG_FORMAT_RGB;
    // The row stride is pixels_ * 3 because rows are packed without padding.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb_.data(), pixels_ * 3, nullptr)) {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

}  // namespace citygen
