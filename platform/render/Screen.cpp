#include "platform/render/Screen.h"

#include <algorithm>

namespace ds {

namespace {
int g_width = 1280;
int g_height = 720;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::setSize(int widthPixels, int heightPixels) {
    g_width = std::max(1, widthPixels);
    g_height = std::max(1, heightPixels);
}

}  // namespace ds
