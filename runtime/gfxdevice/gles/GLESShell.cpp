#include "runtime/gfxdevice/gles/GLESShell.h"

#include <dlfcn.h>

namespace
{
GLESShellInterface g_Shell;
} // namespace

void SetGLESShellInterface(const GLESShellInterface& shell)
{
    g_Shell = shell;
}

const GLESShellInterface& GetGLESShellInterface()
{
    return g_Shell;
}

void* LookUpGLFunction(const char* name)
{
    if (g_Shell.TavroGetGLProcAddress != nullptr)
        return g_Shell.TavroGetGLProcAddress(name);
    return dlsym(RTLD_DEFAULT, name);
}
