#pragma once

#include <optional>
#include <utility>

namespace ds {

/// The size in pixels of the surface the current GL context draws to, as the windowing system
/// (GLX or EGL) knows it, or empty when neither can say. Without a window manager a switch to
/// fullscreen changes only SDL's idea of the window's size; the surface keeps its own, and this
/// is what the frame must be laid out for.
std::optional<std::pair<int, int>> currentSurfaceSize();

}  // namespace ds
