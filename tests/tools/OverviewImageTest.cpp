/*
 * Draws a generated city, writes it as a PNG and reads the file back, so drawing and encoding are
 * checked together. PixelAt turns a world position into a pixel, and the colours found at a lake
 * and at the spawn point confirm the orientation as well as the content. A second case covers a
 * path that cannot be written.
 */
#include "OverviewImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "CityFixture.h"
#include "support/TempPath.h"

namespace {

// The RGB pixel of a PNG file at a world position of a full-map picture.
std::array<int, 3> PixelAt(const std::string& path, const CityMap& map, float x, float z) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // The map is centred on the origin and rows count down from the largest z. With size 2000 and
    // 512 pixels, x = 0, z = 500 gives column 256, row 128. At x = size / 2 the column would equal
    // the width, so positions must lie inside that edge.
    const int column = static_cast<int>((x + map.size * 0.5f) / map.size * static_cast<float>(image.width));
    const int row = static_cast<int>((map.size * 0.5f - z) / map.size * static_cast<float>(image.height));
    const uint8_t* p = &pixels[(static_cast<size_t>(row) * image.width + column) * 3];
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(OverviewImageTest, DrawsTheCityNorthUpWithWaterAndTheSpawnPoint) {
    const CityMap& map = citytest::Cities()[0];
    const std::string path = testing_support::TempPath("citygen_overview_test.png").string();
    citygen::OverviewImage image(512);
    image.Draw(map);
    std::string error;
    ASSERT_TRUE(image.WritePng(path, error)) << error;
    const CityMap::WaterBody& lake = map.water.front();
    const auto water = PixelAt(path, map, (lake.minX + lake.maxX) * 0.5f, (lake.minZ + lake.maxZ) * 0.5f);
    EXPECT_GT(water[2], water[0] + 60) << "blue";
    const auto spawn = PixelAt(path, map, map.spawn.position.x, map.spawn.position.z);
    EXPECT_EQ(spawn, (std::array<int, 3>{255, 255, 255})) << "the spawn marker's centre";
    std::filesystem::remove(path);
}

TEST(OverviewImageTest, AnUnwritablePathIsReported) {
    citygen::OverviewImage image(64);
    std::string error;
    EXPECT_FALSE(image.WritePng("/nonexistent/folder/city.png", error));
    EXPECT_EQ(error.rfind("/nonexistent/folder/city.png: ", 0), 0u) << error;
}
