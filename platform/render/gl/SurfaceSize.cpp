/*
 * Asks the windowing system for the size of the surface now being drawn to, first through GLX and
 * then through EGL. It reads whatever context is current on the calling thread, so one must be
 * current for a size to come back.
 */
#include "platform/render/gl/SurfaceSize.h"

// Kept apart: the windowing headers define macros (Status, None, Bool) that clash with ours.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace ds {

std::optional<std::pair<int, int>> currentSurfaceSize() {
    if (Display* display = glXGetCurrentDisplay(); display != nullptr) {
        const GLXDrawable drawable = glXGetCurrentDrawable();
        // Zero means no answer: without a drawable both stay 0 and the EGL attempt follows.
        unsigned int width = 0, height = 0;
        if (drawable != 0) {
            glXQueryDrawable(display, drawable, GLX_WIDTH, &width);
            glXQueryDrawable(display, drawable, GLX_HEIGHT, &height);
        }
        if (width > 0 && height > 0) return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
    }
    if (const EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY) {
        const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint width = 0, height = 0;
        if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &width) &&
            eglQuerySurface(display, surface, EGL_HEIGHT, &height) && width > 0 && height > 0) {
            return std::pair<int, int>(width, height);
        }
    }
    return std::nullopt;
}

}  // namespace ds
