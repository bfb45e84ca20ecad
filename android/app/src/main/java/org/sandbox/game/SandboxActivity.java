// Untested here: these machines have no Android SDK or NDK. See docs/android.md.
package org.sandbox.game;

import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;

import org.libsdl.app.SDLActivity;

// SDL's activity, plus what SDL 2.26 does not pass on: the display's density and the safe
// area (cut-outs, rounded corners and system bars), sent to the game whenever they change.
public class SandboxActivity extends SDLActivity {

    // Implemented in platform/core/android_display_hook.cpp; safe to call from this thread.
    private static native void nativeSetDisplayMetrics(float dotsPerInch, int left, int top,
                                                       int right, int bottom);

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        if (Build.VERSION.SDK_INT >= 28) {
            // Draw under the cut-out; the canvases keep the controls out of it.
            WindowManager.LayoutParams attributes = getWindow().getAttributes();
            attributes.layoutInDisplayCutoutMode =
                WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(attributes);
        }
        View content = getWindow().getDecorView();
        content.setOnApplyWindowInsetsListener((view, insets) -> {
            reportMetrics(insets);
            return view.onApplyWindowInsets(insets);
        });
    }

    private void reportMetrics(WindowInsets insets) {
        float dotsPerInch = getResources().getDisplayMetrics().densityDpi;
        int left, top, right, bottom;
        if (Build.VERSION.SDK_INT >= 30) {
            android.graphics.Insets safe = insets.getInsets(
                WindowInsets.Type.systemBars() | WindowInsets.Type.displayCutout());
            left = safe.left;
            top = safe.top;
            right = safe.right;
            bottom = safe.bottom;
        } else {
            left = insets.getSystemWindowInsetLeft();
            top = insets.getSystemWindowInsetTop();
            right = insets.getSystemWindowInsetRight();
            bottom = insets.getSystemWindowInsetBottom();
            if (Build.VERSION.SDK_INT >= 28) {
                DisplayCutout cutout = insets.getDisplayCutout();
                if (cutout != null) {
                    left = Math.max(left, cutout.getSafeInsetLeft());
                    top = Math.max(top, cutout.getSafeInsetTop());
                    right = Math.max(right, cutout.getSafeInsetRight());
                    bottom = Math.max(bottom, cutout.getSafeInsetBottom());
                }
            }
        }
        try {
            nativeSetDisplayMetrics(dotsPerInch, left, top, right, bottom);
        } catch (UnsatisfiedLinkError notLoaded) {
            // SDL shows its own message when the game's library failed to load.
        }
    }
}
