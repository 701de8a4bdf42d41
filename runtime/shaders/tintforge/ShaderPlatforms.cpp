/*
 * Decides by substring search whether a sub-program's platform string suits a renderer kind. Kinds
 * with one fixed name go through the table; the OpenGL ES and core kinds go through the token list
 * in the graphics capabilities, which the register and clear functions edit in place.
 */
#include "runtime/shaders/tintforge/ShaderPlatforms.h"

#include <cstring>

#include "runtime/gfxdevice/GraphicsCaps.h"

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
} // namespace

bool IsSubProgramForOtherRenderer(int rendererKind, const char* platform)
{
    for (const RendererPlatform& entry : kRendererPlatforms)
        if (entry.rendererKind == rendererKind)
            return std::strstr(platform, entry.platform) == nullptr;
    if (rendererKind == kRendererOpenGLES2 || rendererKind == kRendererOpenGLES3 ||
        rendererKind == kRendererOpenGLCore)
    {
        const GraphicsCapsGLES& gles = GetGraphicsCapabilities().gles;
        // The blank that ends a token matters: "gles " is not found in "gles3 ". With no token
        // registered, these kinds skip every sub-program.
        for (int i = 0; i < gles.shaderPlatformTokenCount; ++i)
            if (gles.shaderPlatformTokens[i] != nullptr &&
                std::strstr(platform, gles.shaderPlatformTokens[i]) != nullptr)
                return false;
        return true;
    }
    // Kinds in neither group, such as kRendererNull and kRendererMetal, skip nothing.
    return false;
}

void RegisterShaderPlatformName(const char* name)
{
    GraphicsCapsGLES& gles = GetGraphicsCapabilities().gles;
    // A name beyond the capacity is ignored.
    if (gles.shaderPlatformTokenCount < GraphicsCapsGLES::kMaxShaderPlatformTokens)
        gles.shaderPlatformTokens[gles.shaderPlatformTokenCount++] = name;
}

void ClearShaderPlatformNames()
{
    GetGraphicsCapabilities().gles.shaderPlatformTokenCount = 0;
}
} // namespace Tintforge
