/*
 * Holds the current procedural and sprite handlers, each starting as a do-nothing object that
 * setting null restores, so the getters always have something to return. Installed handlers are
 * not owned here.
 */
#include "runtime/graphics/texture/TextureReloads.h"

namespace
{
constinit IProceduralTextures g_NoProceduralTextures;
// Constant initialization makes the default available even to other files' static constructors.
constinit IProceduralTextures* g_ProceduralTextures = &g_NoProceduralTextures;
constinit ISpriteTextures g_NoSpriteTextures;
constinit ISpriteTextures* g_SpriteTextures = &g_NoSpriteTextures;
} // namespace

IProceduralTextures& GetProceduralTextures()
{
    return *g_ProceduralTextures;
}

void SetProceduralTextures(IProceduralTextures* textures)
{
    g_ProceduralTextures = textures != nullptr ? textures : &g_NoProceduralTextures;
}

ISpriteTextures& GetSpriteTextures()
{
    return *g_SpriteTextures;
}

void SetSpriteTextures(ISpriteTextures* textures)
{
    g_SpriteTextures = textures != nullptr ? textures : &g_NoSpriteTextures;
}
