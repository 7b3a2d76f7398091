#pragma once

#include <filesystem>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Result.h"
#include "platform/render/gl/SdlWindow.h"

namespace ds {

class GlRenderer;
class Input;
class SdlInputFeed;
class UiSystem;

/// The interface font's usual place (Debian's DejaVu Sans).
inline constexpr const char* kInterfaceFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The game in a window: the SDL window and context, the renderer as an engine system, and the
/// input feed, kept in step: on every resize the renderer, `Screen` and the UI's hit-testing get
/// the framebuffer's pixel size, so what is drawn is what a click hits. The engine, input and UI
/// must outlive it; it removes its renderer from the engine when it goes.
class GameWindow {
public:
    /// Opens the window (no display: the error says so) and adds the renderer to `engine`.
    static Result<std::unique_ptr<GameWindow>> open(Engine& engine, Input& input, UiSystem& ui,
                                                    const WindowOptions& options,
                                                    const std::filesystem::path& fontPath = kInterfaceFontPath);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Feeds this frame's events to Input; false once the window was closed. Drawing stops
    /// while the application is paused (focus lost, minimised).
    bool pumpEvents();
    /// Shows the frame just drawn.
    void present();

    /// Re-reads the framebuffer size and hands it on (pumpEvents does it after a resize).
    void syncSize();

    SdlWindow& window() { return *m_window; }
    GlRenderer& renderer() { return *m_renderer; }
    SdlInputFeed& feed() { return *m_feed; }

private:
    GameWindow(Engine& engine, UiSystem& ui);

    Engine* m_engine;
    UiSystem* m_ui;
    // The context first, so the renderer's GL objects go before it.
    std::unique_ptr<SdlWindow> m_window;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<SdlInputFeed> m_feed;
};

}  // namespace ds
