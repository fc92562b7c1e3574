/*
 * Finds a GPU context that works without a visible window and attaches a renderer to it. Create()
 * tries EGL first and a hidden SDL window second; each try must yield both a current context and a
 * working GL backend, else the next one starts afresh. When both fail, or no GPU is wanted, the
 * null backend is attached instead. The host owns the context and must release it after the
 * renderer.
 */
#include "platform/render/OffscreenHost.h"

#include <epoxy/egl.h>

#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/render/GlRenderBackend.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/SdlGlContext.h"

namespace engine {

// Whichever GPU context could be had; it stays current for the host's life.
class OffscreenHost::Context {
public:
    // No display means EGL was never initialized or the hidden window is in use, which window_
    // releases by itself. Otherwise the context is made non-current first, since EGL puts off
    // destroying one that is still current.
    ~Context() {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglTerminate(display_);
    }

    // An EGL context with no display server: Mesa's surfaceless platform, else the default display.
    bool StartEgl(std::string* error) {
        if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Reached both when the surfaceless extension is missing and when it gave no display.
        if (display_ == EGL_NO_DISPLAY) display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            // Forgetting a display that failed to initialize keeps the destructor from tearing it
            // down.
            display_ = EGL_NO_DISPLAY;
            return Fail(error, "no EGL display");
        }
        // EGL creates OpenGL ES contexts unless told otherwise, so this must come before
        // eglCreateContext().
        if (!eglBindAPI(EGL_OPENGL_API)) return Fail(error, "EGL offers no desktop OpenGL");
        // Pbuffer support is asked for although a surface may not be needed: the fallback below
        // makes one from this same configuration.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &configs) || configs < 1)
            return Fail(error, "no EGL configuration for OpenGL");
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT) return Fail(error, "no OpenGL 3.3 core context through EGL");
        // Drawing goes to our own frame buffer, so no surface is needed where EGL allows that.
        if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return true;
        // For drivers that refuse a context without a surface, a single pixel is enough to make it
        // current.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, surfaceAttributes);
        if (surface_ == EGL_NO_SURFACE || !eglMakeCurrent(display_, surface_, surface_, context_))
            return Fail(error, "the EGL context would not start");
        return true;
    }

    bool StartHiddenWindow(std::string* error) {
        SdlGlContext::Options options;
        options.hidden = true;
        options.vsync = false;
        window_ = SdlGlContext::Create(options, error);
        return window_ != nullptr;
    }

private:
    // Call it right after the EGL call that failed, as eglGetError() reports on the latest call
    // only. A search that succeeds but finds no configuration therefore shows 12288, which is
    // EGL_SUCCESS.
    static bool Fail(std::string* error, const char* why) {
        if (error) *error = std::string(why) + " (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    std::unique_ptr<SdlGlContext> window_;
};

OffscreenHost::OffscreenHost(Runtime& runtime) : RenderHost(runtime) {}

// The renderer lives in the base class, whose members outlast this class's own, so the default
// order would drop the context first.
OffscreenHost::~OffscreenHost() {
    renderer_.reset();  // GL objects go while their context is still there
    context_.reset();
}

std::unique_ptr<OffscreenHost> OffscreenHost::Create(Runtime& runtime, const Options& options) {
    std::unique_ptr<OffscreenHost> host(new OffscreenHost(runtime));
    Screen::SetSize(options.width, options.height);
    if (options.useGpu) {
        // Each way to a context, in order; the first that gives a working GL backend wins.
        for (bool (Context::*start)(std::string*) : {&Context::StartEgl, &Context::StartHiddenWindow}) {
            // A new Context for each try: one that fails is destroyed on `continue`, with whatever
            // it had managed to create.
            auto context = std::make_unique<Context>();
            std::string why;
            if (!((*context).*start)(&why)) {
                Log::Info("Offscreen rendering: {}.", why);
                continue;
            }
            // The backend is made against the context that the start method has just left current.
            auto backend = GlRenderBackend::Create(GlRenderBackend::Target::Offscreen, &why);
            if (!backend) {
                Log::Info("Offscreen rendering: {}.", why);
                continue;
            }
            host->context_ = std::move(context);
            host->AttachRenderer(std::move(backend));
            return host;
        }
        Log::Warning(
            "No GPU context for offscreen rendering: nothing is drawn and screenshots hold only the "
            "cleared frame.");
    }
    host->AttachRenderer(std::make_unique<NullRenderBackend>());
    return host;
}

}  // namespace engine
