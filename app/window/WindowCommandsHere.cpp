// The window binary's side of the window commands: they run in this process.

#include <CLI/CLI.hpp>

#include "app/Arguments.h"
#include "app/Commands.h"
#include "app/window/PlayCommand.h"
#include "app/window/ScreenshotCommand.h"
#include "app/window/TrackCommand.h"
#include "app/WindowCommands.h"

namespace app {

namespace {

// Holds the option structs between two phases. addTo hands each one to the function that registers
// its command's flags, and after parsing play, screenshot and track pass the same struct to the
// code that does the work. The object must therefore outlive the parse, and addTo has to come
// first.
class RunHere final : public WindowCommands {
public:
    Subcommands addTo(CLI::App& cli) override {
        CLI::App* play = cli.add_subcommand("play", "play in a window (the default when there is a display)");
        // Options that play doesn't know go up to the parent parser, so options shared by all
        // commands may also follow the subcommand's name.
        play->fallthrough();
        addPlayOptions(*play, m_play);

        CLI::App* screenshot =
            cli.add_subcommand("screenshot", "render a scene off-screen after some simulated seconds into a PNG");
        screenshot->fallthrough();
        addScreenshotOptions(*screenshot, m_screenshot);

        CLI::App* track = cli.add_subcommand("track", "look at a course");
        track->fallthrough();
        addTrackOptions(*track, m_track);  // `track` takes exactly one subcommand: `show`
        return {play, screenshot, track};
    }
    bool runHere() const override { return true; }
    // With runHere answering true the commands run in this process, so this ignores its arguments
    // and returns the bad-input exit code.
    int handOff(int, char**, std::ostream&) override { return kExitBadInput; }
    int play(const RuntimeOptions& options, std::ostream& out, std::ostream& err, bool (*stopRequested)()) override {
        return runPlay(options, m_play, out, err, stopRequested);
    }
    int screenshot(const RuntimeOptions& options, std::ostream& out, std::ostream& err) override {
        return runScreenshot(options, m_screenshot, out, err);
    }
    int track(std::ostream& out, std::ostream& err) override { return runTrackShow(m_track, out, err); }

private:
    PlayOptions m_play;
    ScreenshotOptions m_screenshot;
    TrackShowOptions m_track;
};

}  // namespace

int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, bool (*stopRequested)()) {
    // Lives on this stack frame until the six-argument overload returns, which covers both parsing
    // and running.
    RunHere here;
    return runCommandLine(argc, argv, out, err, stopRequested, here);
}

}  // namespace app
