#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace ds {

/// The page's canvas element, as the browser's HTML5 functions name it (index.html has it).
inline constexpr const char* kCanvas = "#canvas";

/// The page's canvas and its WebGL 2 context, current on the main thread. The canvas fills the
/// page (index.html's style); its drawing buffer is its CSS size times the device pixel ratio,
/// the ratio capped at `maxPixelRatio` because a phone at 3× pays nine times a 1× frame's pixels.
/// `sync()` follows rotation and resizing and reports the density and the safe-area insets (the
/// notch, rounded corners, the home bar) to `Screen`.
class WebCanvas {
public:
    /// Fails when the browser gives no WebGL 2 context.
    static Result<std::unique_ptr<WebCanvas>> create(float maxPixelRatio);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    /// Re-reads the canvas's CSS size, the pixel ratio and the insets; resizes the drawing buffer.
    /// True when the size in pixels changed.
    bool sync();

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    /// Drawing-buffer pixels per CSS pixel (the device ratio, capped).
    float pixelRatio() const { return m_ratio; }
    /// A point in CSS pixels from the canvas's top-left corner, in drawing-buffer pixels from its
    /// bottom-left (what Input and the UI take).
    Vec2 toPixels(double cssX, double cssY) const;
    /// The reverse: a framebuffer pixel as a CSS point from the top-left (for tools driving the page).
    Vec2 toCss(Vec2 pixel) const;

private:
    WebCanvas() = default;

    int m_context = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    float m_maxRatio = 2.0f;
    float m_ratio = 1.0f;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace ds
