/*
 * Saves an engine sprite as five values, builds a new sprite from them on reading, and registers
 * the serialiser that does so. Write and Read must keep the same order: texture, rectangle, pivot,
 * pixels per unit, name. The texture and string serialisers are looked up in the registry at each
 * use, so RegisterTypes has to run before a sprite is written or read.
 */
#include "game/player/VaultTypeRegistrar.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultEngineValueTypes.h"
#include "game/savegame/VaultReader.h"
#include "game/savegame/VaultTypeManager.h"
#include "game/savegame/VaultWriter.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"

namespace game
{

namespace
{
using TavroEngine::Rect;
using TavroEngine::Vector2;

template <typename T> VaultType* SerialiserOf()
{
    return pravik::NotNull(VaultTypeManager::GetByType(pravik::Typeof<T>()));
}
} // namespace

void VaultSpriteType::Ctor()
{
    VaultType::Ctor(pravik::Typeof<TavroEngine::Sprite>(), "TavroEngine.Sprite", kKey);
}

void VaultSpriteType::Write(pravik::Object* value, VaultWriter* writer)
{
    pravik::NotNull(writer);
    auto* sprite = pravik::NotNull(pravik::Cast<TavroEngine::Sprite>(value));
    TavroEngine::Bounds bounds = sprite->get_bounds();
    const TavroEngine::Vector3 centre = bounds.get_center(), extents = bounds.get_extents();
    // Written as negated comparisons so that NaN extents are refused too. The test stands before
    // the first write, as the lines below divide by both extents and a failure there would leave
    // half a sprite in the output.
    if (!(extents.x > 0.0f) || !(extents.y > 0.0f))
    {
        TavroEngine::Debug::LogError(System::String::Concat(
            pravik::Str("Vault: the sprite "), sprite->get_name(),
            pravik::Str(
                " has no width or height, so it has no pivot or scale to save; nothing was written.")));
        pravik::ThrowArgument("A sprite without width or height cannot be saved.", "value");
    }
    SerialiserOf<TavroEngine::Texture2D>()->Write(sprite->get_texture(), writer);
    VaultCodec<Rect>::Write(writer, sprite->get_rect());
    // Turns the centre's offset from the pivot into a fraction of the size. A centre of 0 gives
    // 0.5, the middle; a centre equal to the extent, say 2 and 2, gives 0.5 - 0.5 = 0, the lower
    // or left edge.
    VaultCodec<Vector2>::Write(
        writer, Vector2(0.5f - centre.x / extents.x * 0.5f, 0.5f - centre.y / extents.y * 0.5f));
    // Twice the extent is the full width in units: 100 pixels across an extent of 0.5 give 100
    // pixels per unit. Only the width is used.
    VaultCodec<float>::Write(writer, sprite->get_textureRect().width / (2.0f * extents.x));
    SerialiserOf<System::String>()->Write(sprite->get_name(), writer);
}

pravik::Object* VaultSpriteType::Read(VaultReader* reader)
{
    pravik::NotNull(reader);
    auto* texture =
        pravik::Cast<TavroEngine::Texture2D>(SerialiserOf<TavroEngine::Texture2D>()->Read(reader));
    // Each value is read in a statement of its own, because C++ does not fix the order in which
    // call arguments are evaluated.
    const Rect rect = VaultCodec<Rect>::Read(reader);
    const Vector2 pivot = VaultCodec<Vector2>::Read(reader);
    const float pixelsPerUnit = VaultCodec<float>::Read(reader);
    // Read before the sprite is created, so the reader has passed the whole record even when
    // Create gives null and null is returned.
    auto* name = pravik::Cast<System::String>(SerialiserOf<System::String>()->Read(reader));
    TavroEngine::Sprite* sprite = TavroEngine::Sprite::Create(texture, rect, pivot, pixelsPerUnit);
    if (sprite != nullptr)
        sprite->set_name(name);
    return sprite;
}

void VaultTypeRegistrar::RegisterTypes()
{
    // A sprite is written partly through the texture and string serialisers, so registering the
    // sprite type alone would not be enough.
    VaultTypeManager::RegisterBuiltIn();
    VaultTypeManager::Add(pravik::New<VaultSpriteType>());
}

namespace
{
pravik::MethodInfo kVaultSpriteTypeMethods[] = {
    PRAVIK_CTOR(VaultSpriteType, kPublicMethod),
};
pravik::MethodInfo kVaultTypeRegistrarMethods[] = {
    PRAVIK_CTOR(VaultTypeRegistrar, kPublicMethod),
    PRAVIK_METHOD(VaultTypeRegistrar, Awake, kPrivateMethod),
    PRAVIK_METHOD(VaultTypeRegistrar, RegisterTypes, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(VaultSpriteType, {.image = kGameImage,
                                      .name = "VaultSpriteType",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .methods = kVaultSpriteTypeMethods});
PRAVIK_DEFINE_CLASS(VaultTypeRegistrar, {.image = kGameImage,
                                         .name = "VaultTypeRegistrar",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .methods = kVaultTypeRegistrarMethods});

} // namespace game
