/*
 * Creates the WebGL 2 context on the page's canvas, sizes its drawing buffer, and converts points
 * between CSS pixels (origin top-left, y down) and buffer pixels (origin bottom-left, y up).
 * create() runs sync() once before handing the object out, so size and ratio are set from the
 * start. Both conversions use the ratio and height of the last sync(), so after a resize or
 * rotation they are right only once sync() has run again.
 */
#include "platform/web/WebCanvas.h"

#include <algorithm>
#include <cmath>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GlName.h"

namespace ds {

namespace {

// The safe area as CSS pixels, read from an element whose padding is env(safe-area-inset-*)
// (index.html has it): the only way a page learns the insets.
EM_JS(void, ds_web_safe_insets, (double* out), {
    var probe = document.getElementById('safe-area');
    var s = probe ? getComputedStyle(probe) : null;
    var px = function(v) { var n = parseFloat(v); return isFinite(n) ? n : 0; };
    HEAPF64[(out >> 3) + 0] = s ? px(s.paddingLeft) : 0;
    HEAPF64[(out >> 3) + 1] = s ? px(s.paddingTop) : 0;
    HEAPF64[(out >> 3) + 2] = s ? px(s.paddingRight) : 0;
    HEAPF64[(out >> 3) + 3] = s ? px(s.paddingBottom) : 0;
});

}  // namespace

Result<std::unique_ptr<WebCanvas>> WebCanvas::create(float maxPixelRatio) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    // The renderer draws its own edges; multisampling the page's buffer would cost every pixel.
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    // Emscripten reports failure as zero or a negative code; a valid handle is positive, which the
    // destructor also relies on.
    if (context <= 0) return Error{fmt::format("this browser gives no WebGL 2 context (error {})", static_cast<int>(context))};
    emscripten_webgl_make_context_current(context);
    // Half-float render images (the blur's) need float colour buffers, an extension in WebGL 2.
    if (!emscripten_webgl_enable_extension(context, "EXT_color_buffer_float")) {
        emscripten_webgl_enable_extension(context, "EXT_color_buffer_half_float");
    }
    // The constructor is private, so std::make_unique cannot reach it. From here on the destructor
    // owns the context.
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    canvas->m_context = static_cast<int>(context);
    // The floor of 0.5 matches the lower bound of the clamp in sync(); std::clamp is undefined
    // when its upper bound is below its lower one.
    canvas->m_maxRatio = std::max(0.5f, maxPixelRatio);
    canvas->sync();
    Log::info("canvas: {}x{} pixels at {:.2f}x, {}", canvas->m_width, canvas->m_height, canvas->m_ratio,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return canvas;
}

WebCanvas::~WebCanvas() {
    if (m_context > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(m_context));
}

bool WebCanvas::sync() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double device = emscripten_get_device_pixel_ratio();
    // A reported ratio of 0 or less counts as 1. With a device ratio of 3 and a cap of 2 the
    // result is 2, so a 390x844 CSS canvas gets a 780x1688 buffer.
    m_ratio = static_cast<float>(std::clamp(device > 0.0 ? device : 1.0, 0.5, static_cast<double>(m_maxRatio)));
    // A canvas laid out with no size still gets one pixel each way. As m_width and m_height start
    // at 0, the first call therefore always sets the element's size and returns true.
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * m_ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * m_ratio)));
    double insets[4] = {0.0, 0.0, 0.0, 0.0};
    ds_web_safe_insets(insets);
    // A CSS pixel is a 160-dpi point, as on the desktop: the device ratio scales it.
    Screen::setDpi(Screen::kDefaultDpi * m_ratio);
    // The probe fills the array as left, top, right, bottom. The capped ratio turns the insets
    // into the same buffer pixels as the canvas size.
    Screen::setSafeInsets(SafeInsets{.left = static_cast<float>(insets[0]) * m_ratio,
                                     .bottom = static_cast<float>(insets[3]) * m_ratio,
                                     .right = static_cast<float>(insets[2]) * m_ratio,
                                     .top = static_cast<float>(insets[1]) * m_ratio});
    // Density and insets are reported before this return because they can change while the size
    // does not. Setting a canvas's size clears it even when the value is the same, so an unchanged
    // size is left alone.
    if (width == m_width && height == m_height) return false;
    m_width = width;
    m_height = height;
    emscripten_set_canvas_element_size(kCanvas, width, height);
    return true;
}

// At ratio 2 and height 1688, the CSS point (10, 20) becomes (20, 1688 - 40) = (20, 1648).
Vec2 WebCanvas::toPixels(double cssX, double cssY) const {
    return Vec2(static_cast<float>(cssX) * m_ratio, static_cast<float>(m_height) - static_cast<float>(cssY) * m_ratio);
}

// Undoes toPixels: (20, 1648) gives (10, 20) again. The division is sound because the ratio starts
// at 1 and sync() keeps it at 0.5 or more.
Vec2 WebCanvas::toCss(Vec2 pixel) const {
    return Vec2(pixel.x / m_ratio, (static_cast<float>(m_height) - pixel.y) / m_ratio);
}

}  // namespace ds
