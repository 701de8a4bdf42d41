#pragma once

#include <cstdint>

// Rendering contexts as the shell and the OpenGL ES device expect them: a
// context per rendering API, contexts that share their objects (a sharegroup),
// one current context per thread, and an off-screen drawable whose pixels are
// framebuffer 0 of its context. Standard and C types only; problems go to the
// report callback and give a null or false result.
//
// Everything runs on Mesa through EGL's surfaceless platform, so no display
// server is needed. A context asked for without a drawable has no framebuffer 0
// of its own: its user binds a framebuffer object instead.

struct EAGLContext;

enum EAGLRenderingAPI : int32_t
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
    // Desktop OpenGL core profile, for the device's desktop levels.
    kEAGLRenderingAPIOpenGLCore = 17,
};

struct EAGLContextDesc
{
    int32_t api = kEAGLRenderingAPIOpenGLES3;
    // Desktop core only: the version asked for; 0 takes the newest the driver has.
    int32_t coreMajorVersion = 0;
    int32_t coreMinorVersion = 0;
    // Colour bits of the configuration: 5-6-5 instead of RGBA8.
    bool colorRGB565 = false;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    // The off-screen drawable (at most 64 x 64); 0 x 0 makes none.
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
};

using EAGLReportFunction = void (*)(const char* message);
// Where failures are reported (standard error when none is set).
void EAGLSetReportFunction(EAGLReportFunction function);

// Opens the display once per process; false when EGL cannot start (the reason
// goes to the report function). Every other call opens it on first use.
bool EAGLStart();

// A new context of the description, sharing the objects of shareWith when it is
// not null. Null on failure.
EAGLContext* EAGLContextCreate(const EAGLContextDesc& desc, EAGLContext* shareWith);
// Destroying the current context leaves no context current.
void EAGLContextDestroy(EAGLContext* context);

// Makes the context (or none, for null) current on the calling thread.
bool EAGLSetCurrentContext(EAGLContext* context);
EAGLContext* EAGLGetCurrentContext();

int32_t EAGLContextGetAPI(const EAGLContext* context);
// The drawable's size, 0 x 0 without one.
void EAGLContextGetDrawableSize(const EAGLContext* context, int32_t* width, int32_t* height);
// The version the driver gave the context (glGetString(GL_VERSION) parsed).
void EAGLContextGetVersion(const EAGLContext* context, int32_t* major, int32_t* minor);

// The address of a GL function, or null: the process's own symbols first, then
// EGL's lookup. EGL answers with a stub even for names no driver has, so only
// entry points that a reported extension or version guarantees are safe to call.
void* EAGLGetProcAddress(const char* name);
