// Natives of the managed TavroEngine.Sprite, TavroEngine.SpriteRenderer and
// TavroEngine.Sprites.DataUtility.
#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/scripting/BindingReceiver.h"

namespace
{
// Also used by the DataUtility natives: their sprite is an ordinary argument, yet it is resolved
// just like a receiver, not as an optional object.
Sprite& SpriteSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Sprite>(self);
}

// ---- Sprite

ScriptingObjectPtr Sprite_INTERNAL_CALL_Create(ScriptingObjectPtr textureObject, const Rectf* rect,
                                               const Vector2f* pivot, float pixelsPerUnit, uint32_t extrude,
                                               int32_t meshType, const Vector4f* border)
{
    // A null texture, or one already destroyed, gives a null sprite and no exception.
    Texture2D* texture = OptionalBindingObject<Texture2D>(textureObject);
    if (texture == nullptr)
        return nullptr;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Tests the far edges of the rectangle in texels. In a 64x64 texture, x 32 with width 32 ends
    // at 64 and passes; width 40 ends at 72 and raises. The test runs before the sprite is
    // created, so a refused rectangle leaves no object behind.
    if (rect->x + rect->width > float(width) || rect->y + rect->height > float(height))
        ScriptingRaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.",
                                        double(rect->x), double(rect->y), double(rect->width),
                                        double(rect->height), width, height);
    // From here the order matters: the bare object is created, filled from the texture, told that
    // it is loaded, and handed to the script last.
    Sprite* sprite =
        static_cast<Sprite*>(CreateObjectOfClass(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->CreateFromTexture(texture, *rect, *pivot, pixelsPerUnit, extrude, meshType, *border, false,
                              nullptr);
    sprite->OnLoaded(0);
    // A new sprite has no managed counterpart passed in, so the wrapper is obtained here.
    // Texture2D creation works the other way round: its wrapper exists first and is tied to the
    // texture.
    return BindingWrapperOf(sprite);
}

// Asks for the bounds with a zero vector and both switches off, and writes them to the caller's
// storage.
void Sprite_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    *out = SpriteSelf(self).GetBounds(Vector2f(0, 0), false, false);
}

void Sprite_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* out)
{
    *out = SpriteSelf(self).GetRect();
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return SpriteSelf(self).GetPixelsToUnits();
}

ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    // A sprite without a texture gives null; otherwise the texture's cached wrapper is reused when
    // it has one.
    return BindingWrapperOf(SpriteSelf(self).GetTexture());
}

void Sprite_INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* out)
{
    // The test below keeps two bits and compares them with the packed bit alone. An unpacked
    // sprite lacks that bit and passes; a rectangle-packed one has both bits and passes; packed
    // without the rectangle bit raises, before anything is written to the output.
    const SpriteRenderData& data = SpriteSelf(self).GetRenderData();
    // Packed but not as a rectangle: the texture rectangle means nothing.
    if ((data.settingsRaw & (kSpritePacked | kSpritePackingRectangle)) == kSpritePacked)
        ScriptingRaiseEngineException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *out = data.textureRect;
}

void Sprite_INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* out)
{
    *out = SpriteSelf(self).GetBorder();
}

// ---- SpriteRenderer

void SpriteRenderer_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    // The sprite is passed by instance ID, not by pointer. A null or destroyed sprite becomes ID
    // 0, so assigning null from a script reaches SetSprite as 0.
    GetBindingReceiver<SpriteRenderer>(self).SetSprite(BindingInstanceID(sprite));
}

// ---- Sprites.DataUtility

void DataUtility_INTERNAL_CALL_GetInnerUV(ScriptingObjectPtr sprite, Vector4f* out)
{
    *out = SpriteSelf(sprite).GetInnerUV();
}

void DataUtility_INTERNAL_CALL_GetOuterUV(ScriptingObjectPtr sprite, Vector4f* out)
{
    *out = SpriteSelf(sprite).GetOuterUV();
}

void DataUtility_INTERNAL_CALL_GetPadding(ScriptingObjectPtr sprite, Vector4f* out)
{
    *out = SpriteSelf(sprite).GetPadding();
}

void DataUtility_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* out)
{
    *out = SpriteSelf(sprite).GetMinSize();
}

// Each row ties a managed method to its native by name, so renaming either side means changing the
// row too.
const ScriptingBindingEntry kSpriteBindings[] = {
    TAVRO_BINDING(Sprite, INTERNAL_CALL_Create), TAVRO_BINDING(Sprite, INTERNAL_get_bounds),
    TAVRO_BINDING(Sprite, INTERNAL_get_rect),    TAVRO_BINDING(Sprite, get_pixelsPerUnit),
    TAVRO_BINDING(Sprite, get_texture),          TAVRO_BINDING(Sprite, INTERNAL_get_textureRect),
    TAVRO_BINDING(Sprite, INTERNAL_get_border),
};

// Kept apart from the Sprite rows because the start-up list takes one getter per managed class,
// although the natives share helpers.
const ScriptingBindingEntry kSpriteRendererBindings[] = {
    TAVRO_BINDING(SpriteRenderer, SetSprite_INTERNAL),
};

// Of the namespace TavroEngine.Sprites, which TAVRO_BINDING does not name.
const ScriptingBindingEntry kSpriteDataUtilityBindings[] = {
    {"TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV",
     reinterpret_cast<const void*>(&DataUtility_INTERNAL_CALL_GetInnerUV)},
    {"TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV",
     reinterpret_cast<const void*>(&DataUtility_INTERNAL_CALL_GetOuterUV)},
    {"TavroEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding",
     reinterpret_cast<const void*>(&DataUtility_INTERNAL_CALL_GetPadding)},
    {"TavroEngine.Sprites.DataUtility::Internal_GetMinSize",
     reinterpret_cast<const void*>(&DataUtility_Internal_GetMinSize)},
};
} // namespace

ScriptingBindingTable GetSpriteBindings()
{
    return {kSpriteBindings, int(sizeof(kSpriteBindings) / sizeof(kSpriteBindings[0]))};
}

ScriptingBindingTable GetSpriteRendererBindings()
{
    return {kSpriteRendererBindings,
            int(sizeof(kSpriteRendererBindings) / sizeof(kSpriteRendererBindings[0]))};
}

// The row count comes from the array itself, here and in the two getters above, so adding a row
// needs no second edit. The arrays have static storage, so the returned pointer stays valid.
ScriptingBindingTable GetSpriteDataUtilityBindings()
{
    return {kSpriteDataUtilityBindings,
            int(sizeof(kSpriteDataUtilityBindings) / sizeof(kSpriteDataUtilityBindings[0]))};
}
