/*
 * Renders scenes without a player and judges the pictures by their pixels, first through
 * captureScreenshot and then through the screenshot command. Exact colours are not fixed here.
 * Instead, fullBins tells a varied picture from a blank one, differingFraction tells two scenes
 * apart, and a plain comparison of the bytes proves that a shot repeats or that an effect changed
 * it. The command tests add the written PNG, a saved store and the refusal of bad arguments.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>

#include <stb_image.h>
#include <unistd.h>

#include "CommandLine.h"
#include "app/Commands.h"
#include "app/window/ScreenshotCommand.h"
#include "platform/core/Log.h"

namespace app {
namespace {

using testing::HasSubstr;

RuntimeOptions runtimeOptions() {
    RuntimeOptions options;  // no store path: a fresh store in memory
    options.dataDir = DUNESTRIKE_DATA_DIR;
    return options;
}

// A failed capture is recorded and yields an empty Screenshot instead of ending the test, so
// callers have to check the size before they trust a comparison.
Screenshot capture(const std::string& scene, double seconds) {
    ScreenshotOptions options;
    options.scene = scene;
    options.seconds = seconds;
    options.size = "480x270";
    auto shot = captureScreenshot(runtimeOptions(), options);
    EXPECT_TRUE(shot.ok()) << (shot.ok() ? "" : shot.error().message);
    return shot.ok() ? std::move(shot.value()) : Screenshot{};
}

/// Colour-histogram bins (4 bits per channel) holding more than 0.5 % of the pixels.
int fullBins(const Screenshot& shot) {
    // Four bits for each of three channels give 16 * 16 * 16 = 4096 bins.
    std::array<int, 4096> bins{};
    const std::size_t pixels = shot.rgba.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &shot.rgba[i * 4];
        // Keeps the top four bits of red, green and blue and leaves out alpha. For example (200,
        // 100, 50) becomes 12, 6, 3 and lands in bin 12 * 256 + 6 * 16 + 3 = 3171.
        ++bins[static_cast<std::size_t>((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4))];
    }
    // At 480x270 there are 129600 pixels, so a bin has to hold more than 648 of them. An empty
    // shot gives 0.
    return static_cast<int>(std::count_if(bins.begin(), bins.end(), [&](int n) {
        return static_cast<double>(n) > 0.005 * static_cast<double>(pixels);
    }));
}

// Share of pixels, from 0 to 1, that differ visibly. Shots of unequal size, or empty ones, count
// as wholly different, which also keeps the division at the end away from zero.
double differingFraction(const Screenshot& a, const Screenshot& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            // The bytes are promoted to int before the subtraction, so the difference may be
            // negative. 100 against 116 still counts as equal, 100 against 117 does not; the break
            // then counts the pixel once, however many channels differ.
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 16) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgba.size() / 4);
}

TEST(ScreenshotTest, MenuAndRaceAreNotBlankAndDifferAndARaceRepeatsExactly) {
    const Screenshot menu = capture("1", 0.5);
    // Compared at the end with a shot of "Forest_Map 1", so this number and that name have to lead
    // to the same scene.
    const Screenshot race = capture("2", 1.0);
    ASSERT_EQ(menu.width, 480);
    ASSERT_EQ(menu.height, 270);
    // With unequal sizes differingFraction would return 1.0, and the check below would pass
    // without comparing a pixel.
    ASSERT_EQ(race.rgba.size(), menu.rgba.size());
    // The title page is two flat colours with a title over them; a race shows sky, road, cars and HUD.
    EXPECT_GE(fullBins(menu), 2);
    EXPECT_GE(fullBins(race), 6);
    EXPECT_GT(differingFraction(menu, race), 0.3);
    // The fixed seed and simulated frames make the same picture every run.
    EXPECT_EQ(capture("Forest_Map 1", 1.0).rgba, race.rgba);
}

TEST(ScreenshotTest, TheRaceFrameShowsEachBlurOnlyWithItsSwitch) {
    // Both switches are arguments and all else is fixed, so two shots can differ through the blurs
    // alone.
    const auto shot = [](std::optional<int> setting, bool boost) {
        ScreenshotOptions options;
        options.scene = "2";
        options.seconds = 6.0;  // the car drives, so the camera moves
        options.size = "320x180";
        options.motionBlur = setting;
        options.boost = boost;
        auto taken = captureScreenshot(runtimeOptions(), options);
        EXPECT_TRUE(taken.ok()) << (taken.ok() ? "" : taken.error().message);
        return taken.ok() ? std::move(taken.value()) : Screenshot{};
    };
    const Screenshot neither = shot(0, false);
    const Screenshot setting = shot(1, false);
    const Screenshot boost = shot(0, true);
    const Screenshot both = shot(1, true);
    ASSERT_FALSE(neither.rgba.empty());
    // The same simulated frame each time: only the blurs make the differences.
    EXPECT_NE(setting.rgba, neither.rgba);
    EXPECT_NE(boost.rgba, neither.rgba);
    // Comparing both with each single effect shows that neither hides the other when they run
    // together.
    EXPECT_NE(both.rgba, setting.rgba);
    EXPECT_NE(both.rgba, boost.rgba);
    // Taking the first shot again rules out that the differences above come from chance between
    // runs.
    EXPECT_EQ(shot(0, false).rgba, neither.rgba);
}

// The run, out and err used by the tests come from the CommandLine base. The folder is named by
// process id and is made and removed around each test.
struct ScreenshotCommandTest : testing::Test, test::CommandLine {
    ScreenshotCommandTest() {
        dir = std::filesystem::temp_directory_path() / ("dunestrike-shot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~ScreenshotCommandTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

TEST_F(ScreenshotCommandTest, WritesAPngOfTheAskedSize) {
    const std::string file = (dir / "menu.png").string();
    // Zero seconds is a valid time, and the scene is given by name here rather than by number.
    ASSERT_EQ(run({"screenshot", "--scene", "MainMenu", "--seconds", "0", "--size", "200x100", "--out", file}), 0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr(file));
    int width = 0, height = 0, channels = 0;
    // Asks for four channels whatever the file holds. The buffer belongs to the caller until
    // stbi_image_free; the sizes are plain copies and stay valid after it.
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    stbi_image_free(pixels);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
}

TEST_F(ScreenshotCommandTest, TheGarageAndEachMapShowTheirOwnFullPicture) {
    // A returning player: the name was given, so the title leads straight to the garage.
    const std::string store = (dir / "player.sqlite").string();
    // Writes the preference into a store file through the command line; the captures below open
    // the same file by way of options.storePath.
    ASSERT_EQ(run({"--store", store, "prefs", "set", "Create_Name", "int", "1"}), 0) << err.str();
    RuntimeOptions options = runtimeOptions();
    options.storePath = store;
    const auto shot = [&](const std::string& scene, std::vector<std::string> press) {
        ScreenshotOptions o;
        o.scene = scene;
        o.seconds = 4.0;
        o.size = "480x270";
        o.press = std::move(press);
        auto taken = captureScreenshot(options, o);
        EXPECT_TRUE(taken.ok()) << (taken.ok() ? "" : taken.error().message);
        return taken.ok() ? std::move(taken.value()) : Screenshot{};
    };
    const Screenshot garage = shot("1", {"TapToStart"});
    const std::array<Screenshot, 3> maps{shot("2", {}), shot("3", {}), shot("4", {})};
    // Sky, ground, road, props, cars and the HUD: many colours, each over a fair share of the picture.
    EXPECT_GE(fullBins(garage), 12);
    // The step to (m + 1) % 3 compares 0 with 1, 1 with 2 and 2 with 0, so each pair of maps is
    // checked once.
    for (std::size_t m = 0; m < maps.size(); ++m) {
        SCOPED_TRACE("map " + std::to_string(m));
        EXPECT_GE(fullBins(maps[m]), 20);
        EXPECT_GT(differingFraction(maps[m], garage), 0.3);
        EXPECT_GT(differingFraction(maps[m], maps[(m + 1) % maps.size()]), 0.3) << "forest, desert and snow look alike";
    }
}

TEST_F(ScreenshotCommandTest, BadArgumentsGiveOneLineAndWriteNothing) {
    // Each row holds the arguments after "screenshot" and a part of the message they must produce.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {"size without x", {"--scene", "1", "--size", "640"}, "--size"},
        {"zero side", {"--scene", "1", "--size", "0x100"}, "--size"},
        {"map for the menu", {"--scene", "1", "--map", "1"}, "not a race scene"},
        {"map against the scene", {"--scene", "2", "--map", "1"}, "does not match"},
        {"unknown scene", {"--scene", "Moon"}, "Moon"},
        {"no output", {"--scene", "1"}, "--out"},
        {"blur setting for the menu", {"--scene", "1", "--motion-blur", "1"}, "not a race scene"},
        {"boost for the menu", {"--scene", "1", "--boost"}, "not a race scene"},
        {"blur setting out of range", {"--scene", "2", "--motion-blur", "2"}, "--motion-blur"},
        {"a button the scene lacks", {"--scene", "1", "--press", "NoSuchButton"}, "NoSuchButton"},
        {"scene out of the build", {"--scene", "99"}, "--scene: no scene 99 in the build"},
        {"seconds NaN", {"--scene", "1", "--seconds", "nan"}, "--seconds"},
        {"seconds infinite", {"--scene", "1", "--seconds", "-inf"}, "--seconds"},
        {"a folder as output", {"--scene", "1", "--out", "/tmp"}, "is a folder"},
        {"output into no folder", {"--scene", "1", "--out", "/nonexistent/shot.png"}, "no folder"},
    };
    const std::string file = (dir / "bad.png").string();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"screenshot"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        // Rows without an output get a valid one, so that the complaint is about the fault under
        // test. The "no output" row is left alone, since the missing option is its fault.
        if (std::find(row.args.begin(), row.args.end(), "--out") == row.args.end() && std::string(row.name) != "no output") {
            args.insert(args.end(), {"--out", file});
        }
        // Taken before the run, so that linesSince returns just what this row logged.
        const std::uint64_t mark = ds::Log::mark();
        EXPECT_EQ(run(args), 2);
        // The one line is all the player sees: nothing else reaches the log's echo either.
        for (const ds::Log::Line& line : ds::Log::linesSince(mark)) EXPECT_LT(line.level, ds::LogLevel::Warning) << line.text;
        const std::string message = err.str();
        EXPECT_THAT(message, HasSubstr(row.message));
        // One newline means one line of message. The count holds only if run starts each row with
        // an empty err.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

}  // namespace
}  // namespace app
