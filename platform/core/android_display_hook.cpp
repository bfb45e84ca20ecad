// The display hook of the Android build: SandboxActivity (android/app/src/main/java/org/sandbox/
// game/SandboxActivity.java) reports the density and the safe-area insets of the cut-outs and
// system bars whenever they change. It runs on Android's UI thread, so it only stores the
// values; canvases read them on the game's thread.
#if defined(__ANDROID__) || defined(SANDBOX_ANDROID_PATHS)
#include <jni.h>

#include "platform/core/display_metrics.h"

extern "C" JNIEXPORT void JNICALL Java_org_sandbox_game_SandboxActivity_nativeSetDisplayMetrics(
    JNIEnv*, jclass, jfloat dotsPerInch, jint left, jint top, jint right, jint bottom) {
    engine::DisplayMetrics metrics;
    metrics.dotsPerInch = dotsPerInch;
    metrics.safeArea = {static_cast<float>(left), static_cast<float>(right),
                        static_cast<float>(top), static_cast<float>(bottom)};
    engine::DisplayMetrics::Set(metrics);
}
#endif
