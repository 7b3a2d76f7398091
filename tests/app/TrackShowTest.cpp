/*
 * Checks the top-down track picture twice over: as pixels straight from drawTrackPicture, and as
 * the PNG that the track show command writes. The first test scans every pixel for the road's
 * colour, compares the area it covers with the box the picture reports, then compares that box's
 * shape with the extent roadBounds works out from the course geometry. The picture is thus judged
 * against a measure that does not come from the drawing. The second test reads only the head of
 * the written file, deletes it, and then expects each bad call to leave nothing behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <unistd.h>

#include "CommandLine.h"
#include "app/window/TrackPicture.h"
#include "scenes/RaceContent.h"
#include "scenes/TrackPath.h"

#ifndef DUNESTRIKE_DATA_DIR
#define DUNESTRIKE_DATA_DIR "data"
#endif

namespace app {
namespace {

using ::testing::HasSubstr;

/// The road's extent on the ground (x, z), edges included: worked out here from the course alone.
void roadBounds(const scenes::TrackSettings& track, ds::Vec2& low, ds::Vec2& high) {
    const scenes::TrackPath path = scenes::TrackPath::make(track);
    // The box starts inside out, so the first sample sets both corners. lowest() matters here:
    // min() is the smallest positive float and would be wrong for a road lying wholly at negative
    // coordinates.
    low = ds::Vec2{std::numeric_limits<float>::max()};
    high = ds::Vec2{std::numeric_limits<float>::lowest()};
    for (float d = 0.0f; d <= path.length(); d += 1.0f) {
        const scenes::TrackPath::Frame f = path.atDistance(d);
        // Both edges are sampled, because the centre line alone would give a box too small by up
        // to half a width on each side: a width of 8 gives offsets of -4 and +4.
        for (float side : {-0.5f, 0.5f}) {
            const ds::Vec3 p = f.position + f.right * (side * f.width);
            // The ground's z goes into the y of the Vec2, so high.y - low.y is the depth of the
            // course and not a height.
            low = glm::min(low, ds::Vec2{p.x, p.z});
            high = glm::max(high, ds::Vec2{p.x, p.z});
        }
    }
}

TEST(TrackShowTest, EveryShippedTrackIsDrawnWithItsRoadFillingItsOwnBounds) {
    auto content = scenes::RaceContent::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(content.ok()) << content.error().message;
    constexpr int kSize = 512;
    for (int map = 0; map < 3; ++map) {
        for (int level = 0; level < 6; ++level) {
            const scenes::TrackSettings& track = content.value().track(content.value().map(map).tracks[static_cast<std::size_t>(level)].track);
            SCOPED_TRACE(track.name);
            auto drawn = drawTrackPicture(content.value(), map, level, kSize);
            ASSERT_TRUE(drawn.ok()) << drawn.error().message;
            const TrackPicture& picture = drawn.value();
            ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(kSize * kSize * 4));

            // The road's own colour: where it lies, how much of it, and how many colours in all.
            int left = kSize, right = -1, top = kSize, bottom = -1, road = 0;
            std::set<std::uint32_t> colours;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const std::uint8_t* p = &picture.rgba[static_cast<std::size_t>(y * kSize + x) * 4];
                    // Packs red, green and blue into one number and leaves alpha out, so (1, 2, 3)
                    // becomes 0x010203 and pixels differing only in alpha count as one colour.
                    colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
                    if (p[0] != TrackPicture::kRoad[0] || p[1] != TrackPicture::kRoad[1] || p[2] != TrackPicture::kRoad[2]) continue;
                    ++road;
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            // At 512 pixels a side this asks for more than 1024 road pixels out of 262144. It also
            // catches a picture with no road at all, where left would still be 512 and right -1.
            EXPECT_GT(road, kSize * 2) << "hardly any road";
            EXPECT_GT(colours.size(), 20u) << "a picture of few colours";
            // The road's pixels reach the edges of the course's box (less the wall line round it).
            const int slack = 4;
            EXPECT_NEAR(left, picture.courseLeft, slack);
            EXPECT_NEAR(right, picture.courseRight, slack);
            EXPECT_NEAR(top, picture.courseTop, slack);
            EXPECT_NEAR(bottom, picture.courseBottom, slack);
            // And that box is the course's own, north up: its shape is the road's extent on the ground.
            ds::Vec2 low, high;
            roadBounds(track, low, high);
            // Both edges belong to the box, hence the + 1: columns 10 to 19 are 10 pixels across.
            const float across = static_cast<float>(picture.courseRight - picture.courseLeft + 1);
            const float down = static_cast<float>(picture.courseBottom - picture.courseTop + 1);
            // The tolerance is 3% of the ratio for a course wider than it is tall and a flat 0.03
            // otherwise: 0.06 at a ratio of 2, 0.03 at 0.5.
            EXPECT_NEAR(across / down, (high.x - low.x) / (high.y - low.y), 0.03f * std::max(1.0f, across / down));
            // Only the longer side has to pass 307.2 of the 512 pixels, so a long thin course is
            // accepted.
            EXPECT_GT(std::max(across, down), 0.6f * kSize) << "the course fills the picture";
        }
    }
}

TEST(TrackShowTest, TheCommandWritesAPngAndRefusesBadArguments) {
    test::CommandLine cli;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("dunestrike-track-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(cli.run({"track", "show", "2", "5", "--out", file.string(), "--size", "300"}), 0) << cli.err.str();
    EXPECT_THAT(cli.out.str(), HasSubstr("(map 2, track 5)"));
    std::ifstream png(file, std::ios::binary);
    // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then 4 each for width and height.
    std::string head(24, '\0');
    png.read(head.data(), 24);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // Width and height, big-endian, in the header chunk.
    EXPECT_EQ(static_cast<unsigned char>(head[18]) << 8 | static_cast<unsigned char>(head[19]), 300);
    // Only the low two bytes of each size are read. 300 needs both of them (1 * 256 + 44), so
    // swapped bytes would not pass.
    EXPECT_EQ(static_cast<unsigned char>(head[22]) << 8 | static_cast<unsigned char>(head[23]), 300);
    // Has to go before the bad calls, or the last check would find this file and not one that they
    // wrote.
    std::filesystem::remove(file);

    // Map 3 and track 6 are each one past the last index that the drawing test uses.
    const std::vector<std::vector<std::string>> bad = {
        {"track", "show", "3", "0", "--out", file.string()},
        {"track", "show", "0", "6", "--out", file.string()},
        {"track", "show", "0", "0"},
        {"track", "show", "0", "0", "--out", file.string(), "--size", "10"},
        {"track", "show", "0", "0", "--out", "/nonexistent-folder/x.png"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(cli.run(args), 2);
        const std::string said = cli.err.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace app
