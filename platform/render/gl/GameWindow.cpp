/*
 * Ties the window, the renderer and the input feed into one object driven by the game loop. open()
 * builds them in dependency order and pushes the first size out; after that pumpEvents() handles
 * input, resizes and pausing, and present() swaps the buffers.
 */
#include "platform/render/gl/GameWindow.h"

#include "platform/render/Screen.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/SdlInputFeed.h"
#include "platform/ui/UiSystem.h"

namespace ds {

Result<std::unique_ptr<GameWindow>> GameWindow::open(Engine& engine, Input& input, UiSystem& ui,
                                                     const WindowOptions& options,
                                                     const std::filesystem::path& fontPath) {
    auto window = SdlWindow::create(options);
    if (!window.ok()) return window.error();
    std::unique_ptr<GameWindow> game(new GameWindow(engine, ui));
    game->m_window = std::move(window.value());
    // Comes after the window, whose context the renderer's GL objects need. A failure here returns
    // early and destroys the half-built game.
    auto renderer = GlRenderer::create(FontAtlas::load(fontPath));
    if (!renderer.ok()) return renderer.error();
    game->m_renderer = std::move(renderer.value());
    game->m_feed = std::make_unique<SdlInputFeed>(engine, input, *game->m_window);
    game->m_renderer->attach(engine);
    game->syncSize();
    return game;
}

GameWindow::GameWindow(Engine& engine, UiSystem& ui) : m_engine(&engine), m_ui(&ui) {}

GameWindow::~GameWindow() {
    // The renderer is null when open() failed before creating it.
    if (m_renderer) m_renderer->detach(*m_engine);
}

void GameWindow::present() { m_window->swapBuffers(); }

bool GameWindow::pumpEvents() {
    const SdlInputFeed::Pumped pumped = m_feed->pump();
    if (pumped.resized) syncSize();
    // Set on every pump, so drawing resumes on the first one after the pause ends.
    m_renderer->setDrawing(!m_engine->applicationPaused());
    return !pumped.quit;
}

void GameWindow::syncSize() {
    const int width = m_window->pixelWidth();
    const int height = m_window->pixelHeight();
    m_renderer->setViewportSize(width, height);
    Screen::setSize(width, height);
    // The UI takes the size from the renderer, set just above, so both work with the same
    // viewport.
    m_ui->setScreenSize(Vec2(static_cast<float>(m_renderer->viewportWidth()),
                             static_cast<float>(m_renderer->viewportHeight())));
}

}  // namespace ds
