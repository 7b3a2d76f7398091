#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Arguments.h"
#include "app/ProcessHandOff.h"
#include "app/WindowCommands.h"

namespace app {

namespace {

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

class HandedOff final : public WindowCommands {
public:
    Subcommands addTo(CLI::App& cli) override {
        // Described as in the window binary; everything after the name is its to parse.
        const auto add = [&cli](const char* name, const char* description) {
            CLI::App* command = cli.add_subcommand(name, description);
            command->allow_extras();
            command->prefix_command();
            return command;
        };
        return {add("play", "play in a window (the default when there is a display)"),
                add("screenshot", "render a scene off-screen after some simulated seconds into a PNG"),
                add("track", "look at a course")};
    }
    bool runHere() const override { return false; }
    int handOff(int argc, char** argv, std::ostream& err) override {
        // The window binary is built and installed beside this one.
        return replaceProcess(companionBinary("DUNESTRIKE_WINDOW_BINARY", "dunestrike-window"),
                              std::vector<std::string>(argv + 1, argv + argc), err,
                              "build the dunestrike-window target");
    }
    // Never called: every window command is handed off before it would run.
    int play(const RuntimeOptions&, std::ostream&, std::ostream&, bool (*)()) override { return kExitBadInput; }
    int screenshot(const RuntimeOptions&, std::ostream&, std::ostream&) override { return kExitBadInput; }
    int track(std::ostream&, std::ostream&) override { return kExitBadInput; }
};

}  // namespace

bool displayAvailable() { return hasEnvironment("DISPLAY") || hasEnvironment("WAYLAND_DISPLAY"); }

WindowCommands& windowCommandsHandedOff() {
    static HandedOff commands;
    return commands;
}

}  // namespace app
