/*
 * Keeps one global shell pointer that is never null, since a static neutral shell stands in, so
 * lookups need no null check.
 */
#include "runtime/gfxdevice/gles/GLESShell.h"

#include <dlfcn.h>

namespace
{
IGLESShell g_NoShell;
IGLESShell* g_Shell = &g_NoShell;
} // namespace

void* IGLESShell::GetGLProcAddress(const char* name)
{
    return dlsym(RTLD_DEFAULT, name);
}

void SetGLESShell(IGLESShell* shell)
{
    g_Shell = shell != nullptr ? shell : &g_NoShell;
}

IGLESShell& GetGLESShell()
{
    return *g_Shell;
}

void* LookUpGLFunction(const char* name)
{
    return g_Shell->GetGLProcAddress(name);
}
