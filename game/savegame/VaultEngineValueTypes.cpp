/*
 * Gives each engine value type serialiser its class registration and its constructor. One macro
 * produces both, so every serialiser passes VaultType::Ctor the same three things: the runtime
 * type, the full type name and a numeric key. How the values are laid out in the data is settled
 * by the codecs in the header, not here.
 */
#include "game/savegame/VaultEngineValueTypes.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

// Name becomes both the C++ class and, through #Name, the registered class name, so renaming a
// serialiser also renames it in the metadata.
#define VAULT_DEFINE_VALUE_SERIALISER(Name, Type, FullName, Key)                                             \
    PRAVIK_DEFINE_CLASS(Name, {.image = kGameImage, .name = #Name, .flags = pravik::kTypePublic});           \
    void Name::Ctor()                                                                                        \
    {                                                                                                        \
        VaultType::Ctor(pravik::Typeof<Type>(), FullName, Key);                                              \
    }
// No two lines share a key. VaultReader::ReadHeader takes only codes up to 0x50 as type keys, so a
// key above that could not be read from such a header.
VAULT_DEFINE_VALUE_SERIALISER(VaultVector2Serialiser, TavroEngine::Vector2, "TavroEngine.Vector2", 10)
VAULT_DEFINE_VALUE_SERIALISER(VaultVector3Serialiser, TavroEngine::Vector3, "TavroEngine.Vector3", 11)
VAULT_DEFINE_VALUE_SERIALISER(VaultVector4Serialiser, TavroEngine::Vector4, "TavroEngine.Vector4", 12)
VAULT_DEFINE_VALUE_SERIALISER(VaultColorSerialiser, TavroEngine::Color, "TavroEngine.Color", 13)
VAULT_DEFINE_VALUE_SERIALISER(VaultQuaternionSerialiser, TavroEngine::Quaternion, "TavroEngine.Quaternion",
                              14)
VAULT_DEFINE_VALUE_SERIALISER(VaultColor32Serialiser, TavroEngine::Color32, "TavroEngine.Color32", 26)
VAULT_DEFINE_VALUE_SERIALISER(VaultRectSerialiser, TavroEngine::Rect, "TavroEngine.Rect", 29)
VAULT_DEFINE_VALUE_SERIALISER(VaultBoundsSerialiser, TavroEngine::Bounds, "TavroEngine.Bounds", 30)
VAULT_DEFINE_VALUE_SERIALISER(VaultMatrix4x4Serialiser, TavroEngine::Matrix4x4, "TavroEngine.Matrix4x4", 32)
VAULT_DEFINE_VALUE_SERIALISER(VaultBoneWeightSerialiser, TavroEngine::BoneWeight, "TavroEngine.BoneWeight",
                              33)
#undef VAULT_DEFINE_VALUE_SERIALISER

} // namespace game
