#pragma once

#include <cstdint>

class GfxDeviceStats;

// What the OpenGL ES device asks of the platform shell above it: its GLES
// context operations and the lookup of GL functions. The shell (or a test
// harness) installs its implementation at start-up; the interface's own
// answers are neutral (false, null, nothing done), and its lookup searches the
// process's own symbols.
class IGLESShell
{
public:
    virtual ~IGLESShell() = default;

    // Device initialisation: take the context chosen at API selection and make
    // the main display's context current. API 2 for ES 2.0, 3 otherwise.
    virtual bool InitGLESContext(int) { return false; }
    // The device takes the main context for its thread (and at destruction).
    virtual bool MakeMainContextCurrent() { return false; }
    // The device gives the context up for its thread.
    virtual void ClearCurrentContext() {}
    // The current context, which the GL state cache records.
    virtual void* GetCurrentContext() { return nullptr; }
    // Whether the device must recreate its resources; sets *recreate.
    virtual bool QueryFrame(bool*) { return false; }
    // Present: the frame's statistics go to the shell, which presents.
    virtual void ReportFrameStats(const GfxDeviceStats&) {}
    // The address of a GL function, or null.
    virtual void* GetGLProcAddress(const char* name);
    // The rendering API the shell selected at launch (2 ES 2, 3 ES 3; 0 none).
    virtual int SelectedRenderingAPI() { return 0; }
    // The shell's present blit program goes with the device (its destructor).
    virtual void DestroyPresentBlitProgram() {}
};

// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetGLESShell(IGLESShell* shell);
IGLESShell& GetGLESShell();

// The address of a GL function through the installed lookup.
void* LookUpGLFunction(const char* name);
