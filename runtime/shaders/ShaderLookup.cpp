/*
 * Keeps one global, unowned lookup pointer, which must outlive its installation.
 */
#include "runtime/shaders/ShaderLookup.h"

namespace
{
ShaderLookup* g_ShaderLookup = nullptr;
} // namespace

void SetShaderLookup(ShaderLookup* lookup)
{
    g_ShaderLookup = lookup;
}

ShaderLookup* GetShaderLookup()
{
    return g_ShaderLookup;
}
