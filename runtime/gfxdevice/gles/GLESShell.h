#pragma once

#include <cstdint>

class GfxDeviceStats;

// What the OpenGL ES device asks of the platform shell: its GLES context
// operations and the lookup of GL functions. The shell (or a test harness)
// installs them at start-up; a missing function answers neutrally (false,
// null, nothing done).
struct GLESShellInterface
{
    // Device initialisation: take the context chosen at API selection and make
    // the main display's context current. API 2 for ES 2.0, 3 otherwise.
    bool (*TavroInitGLESContext)(int api) = nullptr;
    // The device takes the main context for its thread (and at destruction).
    bool (*TavroMakeMainContextCurrent)() = nullptr;
    // The device gives the context up for its thread.
    void (*TavroClearCurrentContext)() = nullptr;
    // The current context, which the GL state cache records.
    void* (*TavroGetCurrentContextEAGL)() = nullptr;
    // Whether the device must recreate its resources; sets *recreate.
    bool (*TavroGLESFrameQuery)(bool* recreate) = nullptr;
    // Present: the frame's statistics go to the shell, which presents.
    void (*TavroReportFrameStats)(const GfxDeviceStats& stats) = nullptr;
    // The address of a GL function, or null. Without one the process's own
    // symbols are searched.
    void* (*TavroGetGLProcAddress)(const char* name) = nullptr;
    // The rendering API the shell selected at launch (2 ES 2, 3 ES 3).
    int (*TavroSelectedRenderingAPI)() = nullptr;
    // The shell's present blit program goes with the device (its destructor).
    void (*TavroDestroyPresentBlitProgram)() = nullptr;
};

// Installs the interface (copied).
void SetGLESShellInterface(const GLESShellInterface& shell);
const GLESShellInterface& GetGLESShellInterface();

// The address of a GL function through the installed lookup.
void* LookUpGLFunction(const char* name);
