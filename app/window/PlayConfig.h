#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/input/InputAction.h"
#include "platform/input/Key.h"
#include "platform/render/gl/RenderQuality.h"

namespace ds {
class Input;
}

namespace app {

/// The window and controls settings of `dunestrike play`: a text file of `key = value` lines
/// beside the preference store (never inside it, which holds the game's own saved keys):
///
///     window = 1280x720        # window size in screen points
///     fullscreen = false
///     vsync = true
///     deadzone = 0.19          # gamepad stick dead zone, 0..0.95
///     quality = low            # drawing: low (software rendering), medium, high
///     key.Throttle = W, Up     # keys of an input action (Throttle, Brake, SteerLeft, ...)
///
/// A damaged or unknown line gets a one-line warning and the default; it stays in the file as
/// written. The file is written only when a value changes (set), and then only that line.
class PlayConfig {
public:
    static constexpr const char* kFileName = "dunestrike.cfg";

    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    float deadZone = 0.19f;
    ds::RenderQuality quality = ds::RenderQuality::Low;
    /// Set only for the actions the file names.
    std::array<std::optional<std::vector<ds::Key>>, ds::kInputActionCount> bindings;

    /// Reads `path`; a missing file gives the defaults. Warnings name the file and line.
    static PlayConfig load(const std::filesystem::path& path, std::vector<std::string>& warnings);

    /// Changes one setting's line (appending it when absent) and marks the file for saving.
    void set(const std::string& key, const std::string& value);
    bool changed() const { return m_changed; }
    /// Writes the lines back (only after a set); the error says why it could not.
    ds::Status save() const;

    /// The key bindings and dead zone into `input`.
    void applyTo(ds::Input& input) const;

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_lines;  // the file as read, each line as written
    bool m_changed = false;
};

}  // namespace app
