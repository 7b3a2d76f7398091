/*
 * Runs the play command in an SDL window and checks that the size and fullscreen state the player
 * leaves behind reach the settings file. A test writes the file and hands play() a function of the
 * frame number. That function waits in a global, and playerStep, passed to runPlay as a plain
 * function without captures, calls it with a running count until it returns true. Then the file is
 * compared as text.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/window/PlayCommand.h"
#include "app/window/PlayConfig.h"

namespace app::test {
namespace {

/// What the player does to the window, one call per frame of `dunestrike play`; true ends the run.
std::function<bool(int)> g_player;
int g_frame = 0;
// Passes the number before raising it, so the first call sees frame 0. g_player must be set by
// then: calling an empty std::function throws.
bool playerStep() { return g_player(g_frame++); }

// Finds the window through the current GL context, so it works just while a run has that context
// current on this thread.
SDL_Window* gameWindow() { return SDL_GL_GetCurrentWindow(); }

// Queues press and release together; SDL copies a pushed event, so the local one may go. The
// scancode is filled in but the key symbol stays 0, so the receiver has to go by scancode.
void pressKey(SDL_Scancode code) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(gameWindow());
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
}

/// `dunestrike play` in an off-screen window, on a store in a folder of its own with the
/// settings file beside it.
struct PlayWindowTest : testing::Test {
    std::filesystem::path dir;

    void SetUp() override {
        // The last argument 0 keeps a value already set in the environment, so a caller can choose
        // another driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        dir = std::filesystem::temp_directory_path() /
              ("dunestrike-playwindow-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier process could otherwise bring in
        // its store and settings.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path configFile() const { return dir / PlayConfig::kFileName; }
    void writeConfig(const std::string& text) const { std::ofstream(configFile()) << text; }
    std::string readConfig() const {
        std::ifstream in(configFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Folder, store and settings last from one call to the next within a test, so a second call
    // acts as the next start of the game. The frame count begins again at 0.
    void play(std::function<bool(int)> player) {
        g_player = std::move(player);
        g_frame = 0;
        RuntimeOptions options;
        options.storePath = dir / "store.sqlite";
        options.dataDir = DUNESTRIKE_DATA_DIR;
        PlayOptions window;
        // Turns vsync off for this run alone: the tests expect the file's own "vsync = true" to
        // survive it.
        window.noVsync = true;
        std::ostringstream out, err;
        EXPECT_EQ(runPlay(options, window, out, err, &playerStep), 0) << err.str();
        EXPECT_EQ(err.str(), "");
    }
};

// The comments and the uneven spacing are there to show up a save that rewrites more than the
// changed line.
constexpr const char* kConfig = "# my settings\nwindow = 640x360\nvsync = true   # keep\n";

TEST_F(PlayWindowTest, AResizedWindowKeepsItsSizeAndOnlyThatLineChanges) {
    writeConfig(kConfig);
    // Quitting seven frames after the resize leaves time for the size change to arrive.
    play([](int frame) {
        if (frame == 3) SDL_SetWindowSize(gameWindow(), 900, 500);
        return frame == 10;
    });
    EXPECT_EQ(readConfig(), "# my settings\nwindow = 900x500\nvsync = true   # keep\n");

    // Not resized: the file stays as it is.
    play([](int frame) { return frame == 10; });
    EXPECT_EQ(readConfig(), "# my settings\nwindow = 900x500\nvsync = true   # keep\n");
}

TEST_F(PlayWindowTest, QuittingInFullscreenKeepsTheWindowedSizeNotTheScreens) {
    writeConfig(kConfig);
    int fullWidth = 0;
    play([&](int frame) {
        if (frame == 3) SDL_SetWindowSize(gameWindow(), 800, 450);
        if (frame == 6) pressKey(SDL_SCANCODE_F11);
        // Measured inside the step, while the window still exists, and in the same frame that ends
        // the run.
        if (frame == 12) SDL_GetWindowSize(gameWindow(), &fullWidth, nullptr);
        return frame == 12;
    });
    // Without a real switch to fullscreen, the check of the saved size below would prove nothing.
    ASSERT_NE(fullWidth, 800) << "the window never went fullscreen";
    // 800x450 is the last windowed size, neither the 640x360 of the start nor the screen's. The
    // file had no fullscreen line, so one is added at the end.
    EXPECT_EQ(readConfig(), "# my settings\nwindow = 800x450\nvsync = true   # keep\nfullscreen = true\n");

    // Started fullscreen and left so: neither line changes.
    play([](int frame) { return frame == 10; });
    EXPECT_EQ(readConfig(), "# my settings\nwindow = 800x450\nvsync = true   # keep\nfullscreen = true\n");
}

}  // namespace
}  // namespace app::test
