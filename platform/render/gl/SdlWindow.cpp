/*
 * Opens a window with a double-buffered OpenGL context through SDL and reports its size in two
 * units, framebuffer pixels and screen points. The other methods pass the window handle straight
 * to SDL, so they need create to have succeeded. Pixel sizes go through drawableSize, which
 * depends on the fullscreen flag that create and setFullscreen keep, while screenPointOf uses
 * pixelScale to get from pixels to points.
 */
#include "platform/render/gl/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/render/gl/SurfaceSize.h"

namespace ds {

Result<std::unique_ptr<SdlWindow>> SdlWindow::create(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Error{fmt::format("cannot open a window: {}", SDL_GetError())};
    }
    // From here a failed step just returns: the destructor skips what is still null and gives back
    // the subsystems taken above. The constructor is private, so make_unique could not reach it.
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth buffer: cameras draw into images of their own, which have one.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (window->m_window == nullptr) return Error{fmt::format("cannot open a window: {}", SDL_GetError())};
    window->m_fullscreen = options.fullscreen;
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (window->m_context == nullptr) {
        return Error{fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError())};
    }
    SDL_GL_MakeCurrent(window->m_window, window->m_context);
    // The swap interval belongs to the current context, so this has to follow the line that makes
    // it current.
    window->setVsync(options.vsync);
    Log::info("window: {}x{} pixels, {}", window->pixelWidth(), window->pixelHeight(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return window;
}

SdlWindow::~SdlWindow() {
    if (m_context != nullptr) SDL_GL_DeleteContext(m_context);
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // A mask of 0 asks about all subsystems: SDL shuts down fully only when nobody else still
    // holds one.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

namespace {
/// The drawable's real size. In fullscreen, the GL surface's own as the windowing system reports
/// it: without a window manager SDL takes the desktop's size for the window that nobody resized.
/// Otherwise SDL's figure, which follows resizes as they are made.
std::pair<int, int> drawableSize(SDL_Window* window, bool fullscreen) {
    if (fullscreen) {
        if (const auto surface = currentSurfaceSize()) return *surface;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}
}  // namespace

int SdlWindow::pixelWidth() const { return drawableSize(m_window, m_fullscreen).first; }

int SdlWindow::pixelHeight() const { return drawableSize(m_window, m_fullscreen).second; }

float SdlWindow::pixelScale() const {
    // SDL's own two figures: pointer events come in its points, whatever the surface's size.
    int points = 0, h = 0, pixels = 0;
    SDL_GetWindowSize(m_window, &points, &h);
    SDL_GL_GetDrawableSize(m_window, &pixels, &h);
    // 1280 points with 2560 pixels give 2; a width of 0 points gives 1 rather than a division by
    // zero.
    return points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
}

std::pair<int, int> SdlWindow::pointSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {w, h};
}

Vec2 SdlWindow::screenPointOf(Vec2 framebufferPixel) const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    const float scale = pixelScale();
    // Pixels count up from the bottom, the desktop down from the top, hence the flip. With the
    // window at (100, 50), scale 2 and 1440 pixels high, pixel (200, 1440) lands on (200, 50).
    return {static_cast<float>(x) + framebufferPixel.x / scale,
            static_cast<float>(y) + (static_cast<float>(pixelHeight()) - framebufferPixel.y) / scale};
}

void SdlWindow::resize(int width, int height) { SDL_SetWindowSize(m_window, width, height); }

void SdlWindow::setFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warning("window: cannot switch fullscreen: {}", SDL_GetError());
        return;
    }
    // Reached only on success, so after a refusal the flag keeps its old value and
    // toggleFullscreen tries the same switch again.
    m_fullscreen = fullscreen;
}

bool SdlWindow::setVsync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        Log::info("window: swap interval {} refused: {}", on ? 1 : 0, SDL_GetError());
        m_vsync = false;
        return false;
    }
    m_vsync = on;
    return true;
}

void SdlWindow::swapBuffers() { SDL_GL_SwapWindow(m_window); }

std::uint32_t SdlWindow::windowId() const { return SDL_GetWindowID(m_window); }

}  // namespace ds
