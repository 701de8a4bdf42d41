#include "runtime/graphics/sprites/SpritesLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/graphics/texture/TextureReloads.h"
#include "runtime/scene/SpriteSizes.h"

namespace
{
// Reloaded textures may have other sizes on the device (a new mipmap limit):
// every sprite writes its uvs again before its next use.
void MarkSpritesAfterTextureReload(bool, bool)
{
    Sprite::MarkAllForUVUpdate();
}

// What a rect transform added beside a sprite renderer takes of its sprite.
class SpriteSizeHooks final : public ISpriteSizes
{
public:
    bool GetSpriteSize(Component& spriteRenderer, SpriteSize& out) override
    {
        const Sprite* sprite = static_cast<SpriteRenderer&>(spriteRenderer).GetSprite();
        if (sprite == nullptr)
            return false;
        out.rectWidth = sprite->GetRect().width;
        out.rectHeight = sprite->GetRect().height;
        out.pixelsToUnits = sprite->GetPixelsToUnits();
        const Vector3f boundsMin = sprite->GetBounds(Vector2f(0.0f, 0.0f), false, false).GetMin();
        out.boundsMin = Vector2f(boundsMin.x, boundsMin.y);
        return true;
    }
};
SpriteSizeHooks g_SpriteSizeHooks;

// Reloaded textures may have other device sizes: every sprite writes its
// uvs again before its next use.
class SpriteTextures final : public ISpriteTextures
{
public:
    void TexturesReloaded(bool unload, bool reload) override
    {
        MarkSpritesAfterTextureReload(unload, reload);
    }
};
SpriteTextures g_SpriteTextures;

void InstallHooks()
{
    SetSpriteTextures(&g_SpriteTextures);
    SetSpriteSizes(&g_SpriteSizeHooks);
}
} // namespace

void RegisterSpriteClasses()
{
    RegisterClassImplementations<Sprite, SpriteRenderer>();
}

EngineLibraryStartUp SpritesStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kSprites, &RegisterSpriteClasses, &InstallHooks};
}
