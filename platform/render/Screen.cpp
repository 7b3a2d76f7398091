#include "platform/render/Screen.h"

#include <algorithm>

namespace ds {

namespace {
int g_width = 1280;
int g_height = 720;
float g_density = 1.0f;
Screen::Insets g_insets;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::setSize(int widthPixels, int heightPixels) {
    g_width = std::max(1, widthPixels);
    g_height = std::max(1, heightPixels);
}

float Screen::density() { return g_density; }

void Screen::setDensity(float pixelsPerPoint) { g_density = pixelsPerPoint >= 0.25f ? pixelsPerPoint : 1.0f; }

Screen::Insets Screen::safeInsets() { return g_insets; }

void Screen::setSafeInsets(const Insets& insets) {
    g_insets = {std::max(0.0f, insets.left), std::max(0.0f, insets.top), std::max(0.0f, insets.right),
                std::max(0.0f, insets.bottom)};
}

}  // namespace ds
