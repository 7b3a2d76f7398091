// The game in a real window on a virtual X server, worked by xdotool as a player would: every
// step waits on a line the game printed (--trace-ui), never on a sleep.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/WindowDriver.h"

namespace app::test {
namespace {

// Larger both ways than any window size used below, the widest being 2560x1080, so a whole window
// fits and the pointer can reach every button.
constexpr int kScreenWidth = 2600;
constexpr int kScreenHeight = 1400;

// Returns what a program prints, without its trailing line ends, so that a value can be compared
// as it is. Each argument is put in single quotes because popen goes through a shell, which would
// otherwise split a path at its spaces. The exit status is dropped: a command that prints nothing
// gives an empty string, whether it failed or not.
std::string readCommand(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& a : argv) command += "'" + a + "' ";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Shares one X server among the tests of a suite, as starting one is slow, while each test gets a
// store and a game of its own. The server must outlive every game and xdotool call, so it is held
// statically and let go only after the suite's last test.
class WindowJourneyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_display = std::make_unique<VirtualDisplay>(kScreenWidth, kScreenHeight); }
    static void TearDownTestSuite() { s_display.reset(); }

    void SetUp() override {
        if (s_display->display().empty()) GTEST_SKIP() << "Xvfb did not start";
        // Set in this process and not just for the game: WindowDriver copies this environment for
        // the game, and xdotool inherits it, so both reach the same server.
        setenv("DISPLAY", s_display->display().c_str(), 1);
        // A driver chosen outside, such as SDL's dummy one, would leave no real window for xdotool
        // to click.
        unsetenv("SDL_VIDEODRIVER");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_store = std::filesystem::temp_directory_path() /
                  (std::string("dunestrike-window-") + std::to_string(getpid()) + "-" + info->name() + ".sqlite");
        std::filesystem::remove(m_store);
    }
    void TearDown() override {
        // SQLite may leave its write-ahead log and shared-memory file beside the store, so they
        // are removed with it.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m_store.string() + suffix);
    }

    // Puts `extra` ahead of the `play` command and the size last, as the value of --size:
    // start("800x600", {"--dev"}) runs --store F --dev play --trace-ui --size 800x600.
    std::unique_ptr<WindowDriver> start(const std::string& size, std::vector<std::string> extra = {},
                                        std::vector<std::string> environment = {}) {
        std::vector<std::string> args{"--store", m_store.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const char* a : {"play", "--trace-ui", "--size"}) args.emplace_back(a);
        args.push_back(size);
        // OpenAL Soft's null output lets the game run on a machine without a sound device.
        environment.emplace_back("ALSOFT_DRIVERS=null");
        return std::make_unique<WindowDriver>(DUNESTRIKE_BINARY, args, environment);
    }
    // Asks the game binary itself, in a second process, so the value comes from the store on disk
    // and not from the running game. The tests stop the game before they call it.
    std::string pref(const std::string& key) {
        return readCommand({DUNESTRIKE_BINARY, "--store", m_store.string(), "prefs", "get", key});
    }

    static inline std::unique_ptr<VirtualDisplay> s_display;
    std::filesystem::path m_store;
};

TEST_F(WindowJourneyTest, FromTheMenuThroughTheTrackChoiceToARace) {
    auto game = start("1280x720");
    ASSERT_TRUE(game->waitForScene("MainMenu")) << game->transcript();
    ASSERT_TRUE(game->click("TapToStart")) << game->transcript();
    ASSERT_TRUE(game->click("inputField")) << game->transcript();
    ASSERT_TRUE(game->typeText("Window Driver"));
    ASSERT_TRUE(game->click("ButtonSaveName")) << game->transcript();
    // Each click first waits until its button is in the latest list, so the steps need no pauses
    // between them.
    for (const char* step : {"raceButton", "Map0", "themeNextButton", "Track0", "playButton"}) {
        ASSERT_TRUE(game->click(step)) << step << "\n" << game->transcript();
    }
    ASSERT_TRUE(game->waitForScene("Forest_Map 1")) << game->transcript();
    ASSERT_TRUE(game->click("Button_OkClicked")) << game->transcript();
    ASSERT_TRUE(game->click("CloseButton")) << game->transcript();
    EXPECT_TRUE(game->waitForButton("PauseButton")) << game->transcript();
    // 143, a status the game returns itself after SIGTERM (15). Had the signal simply killed it,
    // stop() would give -1.
    EXPECT_EQ(game->stop(), 128 + 15);
    EXPECT_EQ(pref("USER_NAME"), "Window Driver");
}

// A click at the drawn centre of a button presses it exactly once at every window shape.
class WindowSizeTest : public WindowJourneyTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowSizeTest, AClickAtTheDrawnCentrePressesOnce) {
    auto game = start(GetParam());
    ASSERT_TRUE(game->waitForScene("MainMenu")) << game->transcript();
    ASSERT_TRUE(game->click("TapToStart")) << game->transcript();
    // This button comes up after the tap, so waiting for it reads the game's output past the
    // press. A count taken straight after the click could still be 0.
    ASSERT_TRUE(game->waitForButton("ButtonSaveName")) << game->transcript();
    EXPECT_EQ(game->pressCount("TapToStart"), 1);
}

// Covers 16:9 twice, 4:3 and an extra-wide shape. The tests are named by position, so w2 is
// 800x600.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest, ::testing::Values("1280x720", "1920x1080", "800x600", "2560x1080"),
                         [](const auto& param) { return std::string("w") + std::to_string(param.index); });

TEST_F(WindowJourneyTest, ATapPressesOnceNeverTwice) {
    // SDL turns the pointer's clicks into touches, as a touch screen delivers them.
    auto game = start("1280x720", {}, {"SDL_MOUSE_TOUCH_EVENTS=1"});
    ASSERT_TRUE(game->waitForScene("MainMenu")) << game->transcript();
    ASSERT_TRUE(game->click("TapToStart")) << game->transcript();
    ASSERT_TRUE(game->waitForButton("ButtonSaveName")) << game->transcript();
    // A tap handled both as a touch and as a mouse click would count 2 here.
    EXPECT_EQ(game->pressCount("TapToStart"), 1);
}

// HEATHER holds both keys twice. Its last E follows its last H, so coins added by a leaked E would
// still show even if a leaked H had just erased the store.
TEST_F(WindowJourneyTest, TypingANameOfDeveloperKeysChangesNoBalanceAndErasesNothing) {
    // With the developer keys on, H outside a text field erases the store and E adds coins.
    ASSERT_EQ(runProgram({DUNESTRIKE_BINARY, "--store", m_store.string(), "prefs", "set", "TotalCredits", "int", "500"}), 0);
    auto game = start("1280x720", {"--dev"});
    ASSERT_TRUE(game->waitForScene("MainMenu")) << game->transcript();
    ASSERT_TRUE(game->click("TapToStart")) << game->transcript();
    ASSERT_TRUE(game->click("inputField")) << game->transcript();
    ASSERT_TRUE(game->typeText("HEATHER"));
    ASSERT_TRUE(game->click("ButtonSaveName")) << game->transcript();
    ASSERT_TRUE(game->waitForButton("raceButton")) << game->transcript();
    // The game has to be gone before the store is read, so that the checks see what it left
    // behind.
    game->stop();
    EXPECT_EQ(pref("USER_NAME"), "HEATHER");
    EXPECT_EQ(pref("TotalCredits"), "500");
    const std::string coins = pref("TotalCoins");
    // A key that was never written may print nothing, so an empty answer counts as no coins, just
    // like 0.
    EXPECT_TRUE(coins.empty() || coins == "0") << coins;
}

}  // namespace
}  // namespace app::test
