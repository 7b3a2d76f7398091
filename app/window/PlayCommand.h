#pragma once

#include <iosfwd>
#include <string>

#include "app/GameRuntime.h"
#include "app/WindowCommands.h"

namespace CLI {
class App;
}

namespace app {

/// `dunestrike play`: the game in a window, from the first scene, until the window closes.
/// Unset options come from the settings file beside the store (PlayConfig).
struct PlayOptions {
    std::string size;  ///< window size WxH in screen points; empty: the settings file's
    bool fullscreen = false;
    bool noVsync = false;
    bool traceUi = false;  ///< print what the window shows, for tools that drive it
};

void addPlayOptions(CLI::App& play, PlayOptions& options);

/// Opens the window, loads scene 0 as the application start does and runs frames paced to the
/// target frame rate (frame time capped at 0.1 s after a stall). The store is flushed on close,
/// and a fullscreen switch (F11, Alt+Enter) or a resized window (its windowed size, never the
/// fullscreen one) is kept in the settings file.
/// Exit status: 0 closed, 2 no window or bad data.
int runPlay(const RuntimeOptions& runtimeOptions, const PlayOptions& options, std::ostream& out, std::ostream& err,
            bool (*stopRequested)());

}  // namespace app
