/*
 * Keeps the screen's size, density and insets as process-wide values. The setters bring each value
 * into range as it is stored, so the getters and the millimetre conversion use it unchecked.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace ds {

namespace {
int g_width = 1280;
int g_height = 720;
float g_dpi = Screen::kDefaultDpi;
SafeInsets g_insets;

constexpr float kMillimetresPerInch = 25.4f;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::setSize(int widthPixels, int heightPixels) {
    g_width = std::max(1, widthPixels);
    g_height = std::max(1, heightPixels);
}

float Screen::dpi() { return g_dpi; }

// Written as >= so that NaN, which fails every comparison, also ends at the default.
void Screen::setDpi(float dotsPerInch) { g_dpi = dotsPerInch >= 1.0f ? dotsPerInch : kDefaultDpi; }

// At 160 dpi, 25.4 mm give 160 pixels.
float Screen::pixelsForMillimetres(float millimetres) { return millimetres * g_dpi / kMillimetresPerInch; }

SafeInsets Screen::safeInsets() { return g_insets; }

void Screen::setSafeInsets(SafeInsets insets) {
    g_insets = SafeInsets{std::max(0.0f, insets.left), std::max(0.0f, insets.bottom), std::max(0.0f, insets.right),
                          std::max(0.0f, insets.top)};
}

}  // namespace ds
