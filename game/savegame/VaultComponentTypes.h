#pragma once
// The serialisers of engine components and assets. Each writes a property
// count and then its properties in a fixed order; a reader applies at most
// the properties it knows and at most the stored count, so data written by
// a newer layout with more properties still reads (the rest of the entry is
// passed over by its length).
#include "game/savegame/VaultType.h"

namespace game
{

#define VAULT_OBJECT_SERIALISER(Name)                                                                        \
    class Name final : public VaultType                                                                      \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, VaultType)                                                                       \
    public:                                                                                                  \
        void Ctor();                                                                                         \
        void Write(pravik::Object* value, VaultWriter* writer) override;                                     \
        pravik::Object* Read(VaultReader* reader) override;                                                  \
        void ReadInto(VaultReader* reader, pravik::Object* target) override;                                 \
    }

// count 4; world position, world rotation, local scale, the game object's tag.
VAULT_OBJECT_SERIALISER(VaultTransformSerialiser);
// An 8-byte flags block (7 and the settings' seven mesh flags), vertices and
// triangles, then what the flags select: sub-meshes, skinning, normals,
// first and second texture coordinates, tangents, colours.
VAULT_OBJECT_SERIALISER(VaultMeshSerialiser);
// count 6; the PNG encoding (int32 n and n bytes), filter mode, anisotropic
// level, wrap mode, mip-map bias. A reader applies at most five.
VAULT_OBJECT_SERIALISER(VaultTexture2DSerialiser);
// count 5; name, samples, channels, frequency, then samples x channels floats.
VAULT_OBJECT_SERIALISER(VaultAudioClipSerialiser);
// The shader's name, count 2; whether it has the main colour (and the
// colour), then the Texture2D textures of its texture properties.
VAULT_OBJECT_SERIALISER(VaultMaterialSerialiser);
// A lead byte 1 (0: nothing follows), the bones, local bounds, quality, the
// shared mesh and one weight per blend shape.
VAULT_OBJECT_SERIALISER(VaultSkinnedMeshRendererSerialiser);
// count 3; center, size, isTrigger.
VAULT_OBJECT_SERIALISER(VaultBoxColliderSerialiser);
// count 5; center, radius, height, direction, isTrigger.
VAULT_OBJECT_SERIALISER(VaultCapsuleColliderSerialiser);
// count 3; center, radius, isTrigger.
VAULT_OBJECT_SERIALISER(VaultSphereColliderSerialiser);
// count 4; the shared mesh (without tangents), convex, a bool kept false,
// isTrigger.
VAULT_OBJECT_SERIALISER(VaultMeshColliderSerialiser);

#undef VAULT_OBJECT_SERIALISER

} // namespace game
