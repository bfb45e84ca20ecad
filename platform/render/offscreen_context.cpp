/*
 * Makes OpenGL and OpenGL ES contexts that need no window, through EGL, and tears them down again.
 * Create opens a display, counts itself as a user of it, makes a context and, where a config
 * matches, a small pbuffer, then makes them current and pins the libraries this loaded. A step
 * that fails fills in the error and returns nullptr, and the destructor that runs then undoes just
 * what was reached. The user count is shared by all contexts without a lock, so create and destroy
 * them one at a time.
 */
#include "platform/render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/render/gl_internal.h"

namespace engine {

struct OffscreenContext::Impl {
    // Each handle starts at its EGL "none" value, which the destructor tests to know what there is
    // to destroy.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLenum api = EGL_OPENGL_API;
};

namespace {

// Contexts holding the display open. EGL does not count initialisations: terminating the
// display for one context would destroy every other context on it.
std::map<EGLDisplay, int>& DisplayUsers() {
    static std::map<EGLDisplay, int> users;
    return users;
}

// Tries Mesa's surfaceless platform first, as it needs no window system, then the default display.
// A function pointer from eglGetProcAddress does not prove that the platform is supported, so the
// display has to initialise as well. Initialising a display that is already open is allowed and
// succeeds.
EGLDisplay OpenDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
            return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
        return display;
    }
    return EGL_NO_DISPLAY;
}

std::set<std::string> LoadedLibraries() {
    std::set<std::string> names;
    // The callback is plain C and cannot capture, so the set travels through the data pointer.
    // Entries with an empty name, such as the main program, are left out; returning 0 continues
    // the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0') {
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            }
            return 0;
        },
        &names);
    return names;
}

// The libraries that making a context loaded (the Mesa driver and what it needs) stay loaded
// until the process ends: reloading them for every context costs time, and a leak checker
// can only name the driver's own allocations while it is still mapped.
void KeepLoaded(const std::set<std::string>& before) {
    for (const std::string& name : LoadedLibraries()) {
        if (!before.count(name)) {
            // RTLD_NOLOAD loads nothing new: it finds the library already mapped, and
            // RTLD_NODELETE then marks it to stay, so the returned handle need not be kept.
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
}

// eglGetError also resets the error, so call this straight after the failed step, before any other
// EGL call.
std::string EglError(const char* step) {
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04x", eglGetError());
    return std::string(step) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error, GraphicsApi api) {
    const bool es = api == GraphicsApi::OpenGLES30;
    // The last argument 0 keeps a value already in the environment, so a user can still choose
    // otherwise. It is set before the display opens so that Mesa sees it.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::unique_ptr<OffscreenContext> made(new OffscreenContext());
    made->impl_ = std::make_unique<Impl>();
    Impl& impl = *made->impl_;
    const std::set<std::string> librariesBefore = LoadedLibraries();
    impl.display = OpenDisplay();
    if (impl.display == EGL_NO_DISPLAY) {
        error = "no EGL display (is libegl-mesa0 installed?)";
        return nullptr;
    }
    // Counted only once the display is open: from here on each early return runs the destructor,
    // which takes this one off again.
    ++DisplayUsers()[impl.display];
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        error = EglError(es ? "eglBindAPI(OpenGL ES)" : "eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // When nothing matches, `configs` stays 0, and the context is made without a config and
    // without a surface.
    eglChooseConfig(impl.display, configAttributes, &config, 1, &configs);
    const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    const EGLint* contextAttributes = es ? esAttributes : desktopAttributes;
    impl.context = eglCreateContext(impl.display, configs > 0 ? config : EGL_NO_CONFIG_KHR,
                                    EGL_NO_CONTEXT, contextAttributes);
    if (impl.context == EGL_NO_CONTEXT) {
        error = EglError(es ? "eglCreateContext(OpenGL ES 3.0)" : "eglCreateContext(OpenGL 3.3)");
        return nullptr;
    }
    if (configs > 0) {
        const EGLint pbuffer[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        impl.surface = eglCreatePbufferSurface(impl.display, config, pbuffer);
    }
    // Has to be set before MakeCurrent, which binds this API; an ES context would otherwise get
    // the desktop default.
    impl.api = es ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
    made->MakeCurrent();
    // glGetString returns null when the thread has no current context.
    if (!glGetString(GL_VERSION)) {
        error = "the OpenGL context does not answer";
        return nullptr;
    }
    KeepLoaded(librariesBefore);
    return made;
}

OffscreenContext::~OffscreenContext() {
    if (!impl_ || impl_->display == EGL_NO_DISPLAY) {
        return;
    }
    // EGL only marks a context for deletion while it is still current, so it is released first.
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (impl_->surface != EGL_NO_SURFACE) {
        eglDestroySurface(impl_->display, impl_->surface);
    }
    if (impl_->context != EGL_NO_CONTEXT) {
        eglDestroyContext(impl_->display, impl_->context);
    }
    // With two contexts on one display the first destructor brings the count from 2 to 1 and
    // leaves the display open; the second reaches 0 and terminates it.
    if (--DisplayUsers()[impl_->display] == 0) {
        eglTerminate(impl_->display);
    }
}

void OffscreenContext::MakeCurrent() {
    // The bound API is state of the thread, and creating a context of the other kind changes it.
    eglBindAPI(impl_->api);
    eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context);
}

// Reads from whichever context is current on the thread, so call MakeCurrent first if several
// exist.
std::string OffscreenContext::renderer() const {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

}  // namespace engine

namespace engine {

std::string OffscreenContext::version() const {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? text : "";
}

}  // namespace engine
