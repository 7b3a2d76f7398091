#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

struct SDL_Window;

namespace ds {

/// How the window opens.
struct WindowOptions {
    std::string title = "Dunestrike";
    int width = 1280;   ///< window size in screen points
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;  ///< borderless, at the desktop's size
};

/// The game's window with its OpenGL 3.3 core context, current on the main thread. Owns SDL's
/// video subsystem while it lives. Everything holding GL objects must die before it.
class SdlWindow {
public:
    /// Fails (with SDL's reason) when there is no display or no suitable GL context. Sets
    /// SDL_HINT_TOUCH_MOUSE_EVENTS to "0" first, so touches never also arrive as mouse clicks.
    static Result<std::unique_ptr<SdlWindow>> create(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// The framebuffer size in pixels (differs from the window size on HiDPI screens).
    int pixelWidth() const;
    int pixelHeight() const;
    /// Pixels per screen point (1 unless HiDPI).
    float pixelScale() const;
    /// The window size in screen points (width, height), as WindowOptions gives it.
    std::pair<int, int> pointSize() const;

    /// Where a framebuffer pixel (origin bottom-left) is on the desktop, in screen points from its
    /// top-left corner: what a tool outside the game points the real pointer at.
    Vec2 screenPointOf(Vec2 framebufferPixel) const;

    void resize(int width, int height);
    /// Borderless fullscreen at the desktop's size, or back to the window.
    void setFullscreen(bool fullscreen);
    bool fullscreen() const { return m_fullscreen; }
    void toggleFullscreen() { setFullscreen(!m_fullscreen); }
    /// Waits for the display's refresh on swap; false when the driver refuses.
    bool setVsync(bool on);
    bool vsync() const { return m_vsync; }

    void swapBuffers();
    std::uint32_t windowId() const;
    SDL_Window* native() const { return m_window; }

private:
    SdlWindow() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;  // SDL_GLContext
    bool m_fullscreen = false;
    bool m_vsync = false;
};

}  // namespace ds
