#pragma once

namespace engine {

// Parts of the screen's edges that notches, rounded corners and system bars cover, in pixels
// (each >= 0) from that edge of the window.
struct SafeAreaInsets {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// What the platform says about the display the game is shown on: its density in dots per
// inch (0 when unknown: no physical sizing) and the safe area. Phones report them through a
// platform hook (JNI on Android: platform/ui/android_display_hook.cpp), desktops take the density
// from SDL when the window opens, and tests inject them.
struct DisplayMetrics {
    float dotsPerInch = 0.0f;  // > 0, or 0 when unknown
    SafeAreaInsets safeArea;

    // The values in force; the hook may set them from another thread (Android's UI
    // thread), so reads and writes are locked.
    static DisplayMetrics Current();
    // Non-finite or negative values are taken as 0.
    static void Set(const DisplayMetrics& metrics);
    // Back to unknown density and no insets.
    static void Reset() { Set(DisplayMetrics()); }
};

}  // namespace engine
