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

    /// Pixels per point of the device (a phone's browser: its device pixel ratio as drawn); 1
    /// unless the platform says otherwise. Values below 0.25 count as 1.
    static float density();
    static void setDensity(float pixelsPerPoint);

    /// The parts of the screen that a notch, rounded corners or the system's own bars cover, in
    /// pixels from each edge; all 0 on screens without them. Negative values count as 0.
    struct Insets {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        friend bool operator==(const Insets&, const Insets&) = default;
    };
    static Insets safeInsets();
    static void setSafeInsets(const Insets& insets);
};

}  // namespace ds
