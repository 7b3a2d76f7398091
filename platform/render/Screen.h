#pragma once

namespace ds {

/// The size of the screen the game renders to, in pixels. The window sets it when it opens and
/// when it is resized; headless runs keep the default 1280×720 unless a command sets it.
class Screen {
public:
    static int width();
    static int height();
    /// Sides below 1 count as 1.
    static void setSize(int widthPixels, int heightPixels);
};

}  // namespace ds
