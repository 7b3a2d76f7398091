#pragma once

#include <iosfwd>

namespace CLI {
class App;
}

namespace app {

struct RuntimeOptions;

/// True when a display server is there to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
bool displayAvailable();

/// The commands that open a window or draw: play, screenshot and track. The game's binary is built
/// without them, so a headless run loads no graphics or sound library: it hands a command line
/// that asks for one of them to the window binary built beside it, which runs them itself.
class WindowCommands {
public:
    virtual ~WindowCommands() = default;

    struct Subcommands {
        CLI::App* play = nullptr;
        CLI::App* screenshot = nullptr;
        CLI::App* track = nullptr;
    };
    /// Adds the three subcommands to `cli`, with their options where they run here.
    virtual Subcommands addTo(CLI::App& cli) = 0;
    /// False in the game's binary: `handOff` runs the command line in the window binary instead.
    virtual bool runHere() const = 0;
    /// Replaces this process with the window binary on the same arguments; returns only on failure.
    virtual int handOff(int argc, char** argv, std::ostream& err) = 0;

    virtual int play(const RuntimeOptions& options, std::ostream& out, std::ostream& err,
                     bool (*stopRequested)()) = 0;
    virtual int screenshot(const RuntimeOptions& options, std::ostream& out, std::ostream& err) = 0;
    virtual int track(std::ostream& out, std::ostream& err) = 0;
};

/// The game binary's window commands: parsed only as far as the global options, then handed off.
WindowCommands& windowCommandsHandedOff();

}  // namespace app
