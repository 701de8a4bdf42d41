#include "runtime/shaders/tintforge/ShaderPlatforms.h"

#include <cstring>

namespace Tintforge
{
namespace
{
struct RendererPlatform
{
    int rendererKind;
    const char* platform;
};
constexpr RendererPlatform kRendererPlatforms[] = {
    {kRendererOpenGL, "opengl"}, {kRendererD3D9, "d3d9"},       {kRendererD3D11, "d3d11"},
    {kRendererPS3, "ps3"},       {kRendererXbox360, "xbox360"}, {kRendererPSP2, "psp2"},
    {kRendererPS4, "ps4"},       {kRendererXboxOne, "xboxone"},
};

// A device registers one name; room for a few keeps the list allocation-free.
constexpr int kMaxPlatformNames = 8;
char g_PlatformNames[kMaxPlatformNames][32];
int g_PlatformNameCount = 0;
} // namespace

bool IsSubProgramForOtherRenderer(int rendererKind, const char* platform)
{
    for (const RendererPlatform& entry : kRendererPlatforms)
        if (entry.rendererKind == rendererKind)
            return std::strstr(platform, entry.platform) == nullptr;
    if (rendererKind == kRendererOpenGLES2 || rendererKind == kRendererOpenGLES3 ||
        rendererKind == kRendererOpenGLCore)
    {
        for (int i = 0; i < g_PlatformNameCount; ++i)
            if (std::strstr(platform, g_PlatformNames[i]) != nullptr)
                return false;
        return true;
    }
    return false;
}

void RegisterShaderPlatformName(const char* name)
{
    if (g_PlatformNameCount == kMaxPlatformNames)
        return;
    std::strncpy(g_PlatformNames[g_PlatformNameCount], name, sizeof(g_PlatformNames[0]) - 1);
    g_PlatformNames[g_PlatformNameCount][sizeof(g_PlatformNames[0]) - 1] = 0;
    ++g_PlatformNameCount;
}

void ClearShaderPlatformNames()
{
    g_PlatformNameCount = 0;
}
} // namespace Tintforge
