#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app::test {

/// A button as the game reported it: window pixels, origin at the top-left (xdotool's frame).
struct ShownButton {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

/// Plays `dunestrike play` in a window of the X server in $DISPLAY the way a person would: it
/// reads the lines the game prints with --trace-ui (scenes loaded, buttons shown with their
/// rectangles, buttons pressed) and moves and clicks the real pointer and types on the real
/// keyboard with xdotool. Every wait is on a line of the game, never on the clock; the timeout
/// only keeps a broken game from hanging the test.
class WindowDriver {
public:
    /// Starts the game with `args` after the binary (e.g. --store F play --size 800x600 --trace-ui).
    WindowDriver(const std::string& binary, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {});
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    /// Reads lines until `done` holds for one; false when the game exits or the timeout passes.
    bool waitFor(const std::function<bool(const std::string& line)>& done,
                 std::chrono::seconds timeout = std::chrono::seconds(90));
    bool waitForScene(const std::string& name);
    /// Waits until the latest button list shows `name`.
    bool waitForButton(const std::string& name);
    std::optional<ShownButton> button(const std::string& name) const;

    /// Clicks the centre of the button as last reported (xdotool: move, then click).
    bool click(const std::string& name);
    bool clickAt(int x, int y);
    bool typeText(const std::string& text);
    /// How many "ui pressed NAME" lines have been read so far.
    int pressCount(const std::string& name) const;

    /// Asks the game to close (SIGTERM, as a window manager's close would end it) and waits.
    /// Returns the exit status, or -1.
    int stop();
    /// Everything the game printed so far (for failure messages).
    const std::string& transcript() const { return m_transcript; }

private:
    void take(const std::string& line);
    bool readLine(std::string& line, std::chrono::steady_clock::time_point deadline);

    int m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    std::string m_transcript;
    std::map<std::string, ShownButton> m_buttons;     // the latest complete list
    std::map<std::string, ShownButton> m_collecting;  // the list being read
    std::map<std::string, int> m_presses;
};

/// An Xvfb server of its own for the life of the object; `display()` is its ":N" name, empty when
/// it could not start. Put it in $DISPLAY for the game and xdotool.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& display() const { return m_display; }

private:
    int m_pid = -1;
    std::string m_display;
};

/// Runs a program with arguments (no shell) and returns its exit status, or -1.
int runProgram(const std::vector<std::string>& argv);

}  // namespace app::test
