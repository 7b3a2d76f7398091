/*
 * Checks how a settings file turns into a PlayConfig and back into text. The fixture's tests load
 * a file from a temporary folder and compare the fields, the warnings and, through applyTo, the
 * state of an Input. Two of them go on to set and save, then compare the whole file as text, so
 * spacing, order and damaged lines count too. The quality levels run from a table in a folder of
 * their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/window/PlayConfig.h"
#include "platform/input/Input.h"

namespace app {
namespace {

struct PlayConfigTest : testing::Test {
    // The test name keeps the folders of this fixture's tests apart. The folder is created in the
    // constructor body, which runs after these initialisers.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("dunestrike-cfg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must stay below dir: members are initialised in order of declaration, and this one reads
    // dir.
    std::filesystem::path file = dir / PlayConfig::kFileName;

    PlayConfigTest() { std::filesystem::create_directories(dir); }
    ~PlayConfigTest() override { std::filesystem::remove_all(dir); }

    // The temporary stream closes at the end of the statement, so the text is in the file before
    // load opens it.
    void write(const std::string& text) { std::ofstream(file) << text; }
    // Gives an empty string for a file that cannot be opened, just as for an empty one.
    std::string read() const {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PlayConfigTest, ReadsEverySettingAndBindsTheKeys) {
    write("# my settings\nwindow = 1600x900\nfullscreen = true\nvsync = off\ndeadzone = 0.3  # worn stick\n"
          "key.Throttle = I, Up\nkey.steerleft = J\n");
    std::vector<std::string> warnings;
    const PlayConfig config = PlayConfig::load(file, warnings);
    EXPECT_THAT(warnings, testing::IsEmpty());
    EXPECT_EQ(config.width, 1600);
    EXPECT_EQ(config.height, 900);
    EXPECT_TRUE(config.fullscreen);
    EXPECT_FALSE(config.vsync);

    ds::Input input;
    // Loading leaves the Input untouched; dead zone and bindings reach it here. Brake has no line
    // in the file, so its keys must survive this call.
    config.applyTo(input);
    EXPECT_FLOAT_EQ(input.stickDeadZone(), 0.3f);
    EXPECT_EQ(input.binding(ds::InputAction::Throttle), (std::vector<ds::Key>{ds::Key::I, ds::Key::Up}));
    EXPECT_EQ(input.binding(ds::InputAction::SteerLeft), std::vector<ds::Key>{ds::Key::J});
    EXPECT_EQ(input.binding(ds::InputAction::Brake), (std::vector<ds::Key>{ds::Key::S, ds::Key::Down})) << "default kept";
}

TEST_F(PlayConfigTest, DamagedLinesWarnOnceEachKeepTheDefaultAndStayInTheFile) {
    // Seven bad lines and one good one. Their order matters, because the expected warnings below
    // carry the line numbers.
    const std::string text =
        "window = huge\nfullscreen = maybe\ndeadzone = 2\nkey.Throttle = W, Hyperdrive\nkey.Fly = F\n"
        "colour = red\njust some words\nvsync = false\n";
    write(text);
    std::vector<std::string> warnings;
    PlayConfig config = PlayConfig::load(file, warnings);
    // Stops the test on a wrong count: the loop below indexes expected by i, and an eighth warning
    // would read past its end.
    ASSERT_EQ(warnings.size(), 7u);
    const char* expected[] = {":1: window:", ":2: fullscreen: expected true or false, got 'maybe'; using false",
                              ":3: deadzone:", ":4: key.Throttle: unknown key 'Hyperdrive'", ":5: unknown action 'Fly'",
                              ":6: unknown setting 'colour'", ":7: expected 'key = value'"};
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_THAT(warnings[i], testing::HasSubstr(expected[i]));
    EXPECT_EQ(config.width, 1280);
    EXPECT_FALSE(config.fullscreen);
    EXPECT_FLOAT_EQ(config.deadZone, 0.19f);
    // One bad key drops the whole binding, although the warning complains of Hyperdrive alone.
    EXPECT_FALSE(config.bindings[0].has_value());
    EXPECT_FALSE(config.vsync) << "the good lines still count";

    ASSERT_TRUE(config.save().ok());
    EXPECT_EQ(read(), text) << "nothing changed, nothing written";
    // The two settings are changed in the opposite order to their lines, yet each new value lands
    // in its old place, even over the unreadable "huge" and "maybe".
    config.set("fullscreen", "true");
    config.set("window", "800x600");
    ASSERT_TRUE(config.save().ok());
    EXPECT_EQ(read(),
              "window = 800x600\nfullscreen = true\ndeadzone = 2\nkey.Throttle = W, Hyperdrive\nkey.Fly = F\n"
              "colour = red\njust some words\nvsync = false\n")
        << "only the changed lines differ";
}

TEST_F(PlayConfigTest, AMissingFileIsTheDefaultsAndASetCreatesIt) {
    std::vector<std::string> warnings;
    PlayConfig config = PlayConfig::load(file, warnings);
    EXPECT_THAT(warnings, testing::IsEmpty());
    EXPECT_TRUE(config.vsync);
    EXPECT_FALSE(std::filesystem::exists(file));
    config.set("fullscreen", "true");
    ASSERT_TRUE(config.save().ok());
    // Just the setting that was set is written; the defaults of the others are not spelled out.
    EXPECT_EQ(read(), "fullscreen = true\n");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(PlayConfigQualityTest, TheLevelIsReadByNameAndAnUnknownOneWarnsAndKeepsLow) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dunestrike-play-config-quality";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / PlayConfig::kFileName;
    // "High" shows that case does not matter, and the last row, which has no quality line, shows
    // that Low is also the silent default.
    const struct {
        const char* line;
        ds::RenderQuality expected;
        const char* warning;  // nullptr: none
    } rows[] = {
        {"quality = medium\n", ds::RenderQuality::Medium, nullptr},
        {"quality = High\n", ds::RenderQuality::High, nullptr},
        {"quality = ultra\n", ds::RenderQuality::Low, ":1: quality: expected low, medium or high, got 'ultra'; using low"},
        {"vsync = true\n", ds::RenderQuality::Low, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        std::ofstream(file) << row.line;
        // Declared inside the loop, so the count of one below belongs to this row alone.
        std::vector<std::string> warnings;
        const PlayConfig config = PlayConfig::load(file, warnings);
        EXPECT_EQ(config.quality, row.expected);
        if (row.warning != nullptr) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_THAT(warnings[0], testing::HasSubstr(row.warning));
        } else {
            EXPECT_THAT(warnings, testing::IsEmpty());
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
