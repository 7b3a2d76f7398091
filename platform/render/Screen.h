#pragma once

namespace ds {

/// The edges of the screen that rounded corners, notches or system bars cover, in pixels.
struct SafeInsets {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool operator==(const SafeInsets&) const = default;
};

/// The screen the game renders to: its size in pixels, its density and the part of it that is
/// safe for controls. The window sets the size when it opens and when it is resized; headless
/// runs keep the default 1280×720 unless a command sets it. A platform that knows the device
/// (a phone's browser) sets the density and the insets; a desktop window keeps the defaults:
/// 160 dots per inch and no insets.
class Screen {
public:
    static constexpr float kDefaultDpi = 160.0f;

    static int width();
    static int height();
    /// Sides below 1 count as 1.
    static void setSize(int widthPixels, int heightPixels);

    /// Pixels per inch; values below 1 (unknown) fall back to the default.
    static float dpi();
    static void setDpi(float dotsPerInch);
    /// Pixels that `millimetres` span on this screen.
    static float pixelsForMillimetres(float millimetres);

    /// Negative insets count as 0.
    static SafeInsets safeInsets();
    static void setSafeInsets(SafeInsets insets);
};

}  // namespace ds
