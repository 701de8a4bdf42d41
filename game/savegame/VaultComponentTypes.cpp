/*
 * Turns engine components and assets into the bytes of a save entry and back again. A serialiser's
 * Write puts its values out in a fixed order and the matching read takes them in the same order,
 * so the two sides have to change together. Component reads make a new game object and pass its
 * component to ReadInto, while meshes, clips and materials are built whole in Read. Renderers and
 * mesh colliders nest a mesh and materials nest textures, through the serialiser found by type.
 * Which mesh arrays are present depends on flags in the settings of the writer or reader, which
 * nested meshes share.
 */
#include "game/savegame/VaultComponentTypes.h"

#include <string>

#include "game/plugins/GameMetadata.h"
#include "game/savegame/VaultEngineValueTypes.h"
#include "game/savegame/VaultReader.h"
#include "game/savegame/VaultWriter.h"
#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Shader.h"
#include "managed/engine/rendering/Texture2D.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

// The texture properties a material records, in their order; the
// fourteenth is the main texture.
constexpr const char* kTextureProperties[25] = {
    "_NormalMap",    "_DetailAlbedo",
    "_DetailNormal", "_DetailMask",
    "_EmissiveMap",  "_MetalMap",
    "_OcclusionMap", "_HeightMap",
    "_SpecularMap",  "_CubeMap",
    "_DecalMap",     "_LightMap",
    "_RampMap",      TavroEngine::Material::kMainTextureProperty,
    "_GlowMap",      "_ShadowMap",
    "_FalloffMap",   "_ReflectMap",
    "_NoiseMap",     "_MaskMap",
    "_SplatControl", "_Splat0",
    "_Splat1",       "_Splat2",
    "_Splat3",
};

System::IO::BinaryWriter* Out(VaultWriter* writer)
{
    return pravik::NotNull(writer)->get_binaryWriter();
}

System::IO::BinaryReader* In(VaultReader* reader)
{
    return pravik::NotNull(reader)->get_binaryReader();
}

// The stored property count, which must fit the entry.
int32_t ReadCount(VaultReader* reader)
{
    // One byte, so a component can record from 0 to 255 properties.
    uint8_t count = In(reader)->ReadByte();
    // Checked against one byte per property, the least that any of them can take.
    reader->RequireFits(count, 1, "the properties of a component");
    return count;
}

// Reads the stored count, then runs the readers of the first that many
// properties in their order; a count past the known ones stops at the last
// (the scan finds the next entry by its length).
template <typename... Properties> void ReadProperties(VaultReader* reader, Properties&&... properties)
{
    int32_t count = ReadCount(reader);
    // The fold over && stops at the first false. With a stored count of 2 and four readers, 0 < 2
    // and 1 < 2 run the first two, then 2 < 2 fails and the last two never touch the stream. The
    // comma with true keeps a reader's own result out of the test.
    int32_t property = 0;
    (void)((property++ < count && (properties(), true)) && ...);
}

// A new game object with the component, the stored properties read into it.
template <typename Component> pravik::Object* ReadIntoNewComponent(VaultType* serialiser, VaultReader* reader)
{
    // The component has to exist first because ReadInto only fills a target. The call is virtual,
    // so it reaches the override of the serialiser that passed itself in.
    auto* component = VaultReader::CreateComponentOnNewObject<Component>();
    serialiser->ReadInto(reader, component);
    return component;
}

// Replaces a missing array by one of length zero, so that an array is still written in its place
// and the values after it stay where the reader looks for them.
template <typename T> pravik::Array<T>* VaultComponentTypesOrEmpty(pravik::Array<T>* array)
{
    return array ? array : pravik::Array<T>::New(0);
}

// Looks the serialiser up by the managed type of T. Nested values go through here, so they are
// stored in the same layout as when they are saved on their own.
template <typename T> VaultType* SerialiserOf()
{
    return VaultTypeManager::GetByType(pravik::Typeof<T>());
}

// Writes a mesh nested in a component, flags block included. What is stored depends on the
// writer's settings at the moment of the call.
void WriteMesh(TavroEngine::Mesh* mesh, VaultWriter* writer)
{
    SerialiserOf<TavroEngine::Mesh>()->Write(mesh, writer);
}

// Counterpart of WriteMesh. The nested flags block overwrites the mesh flags in the reader's
// settings.
TavroEngine::Mesh* ReadMesh(VaultReader* reader)
{
    return pravik::Cast<TavroEngine::Mesh>(SerialiserOf<TavroEngine::Mesh>()->Read(reader));
}
} // namespace

// Defines the class record and a Ctor that hands VaultType the handled type, its full name and a
// key. The Write, Read and ReadInto bodies are written by hand below.
#define VAULT_DEFINE_OBJECT_SERIALISER(Name, Type, FullName, Key)                                            \
    PRAVIK_DEFINE_CLASS(Name, {.image = kGameImage, .name = #Name, .flags = pravik::kTypePublic});           \
    void Name::Ctor()                                                                                        \
    {                                                                                                        \
        VaultType::Ctor(pravik::Typeof<Type>(), FullName, Key);                                              \
    }
// No two entries of this list share a key, and a new entry should keep it so.
VAULT_DEFINE_OBJECT_SERIALISER(VaultTransformSerialiser, TavroEngine::Transform, "TavroEngine.Transform", 16)
VAULT_DEFINE_OBJECT_SERIALISER(VaultMeshSerialiser, TavroEngine::Mesh, "TavroEngine.Mesh", 15)
VAULT_DEFINE_OBJECT_SERIALISER(VaultTexture2DSerialiser, TavroEngine::Texture2D, "TavroEngine.Texture2D", 17)
VAULT_DEFINE_OBJECT_SERIALISER(VaultAudioClipSerialiser, TavroEngine::AudioClip, "TavroEngine.AudioClip", 25)
VAULT_DEFINE_OBJECT_SERIALISER(VaultMaterialSerialiser, TavroEngine::Material, "TavroEngine.Material", 27)
VAULT_DEFINE_OBJECT_SERIALISER(VaultSkinnedMeshRendererSerialiser, TavroEngine::SkinnedMeshRenderer,
                               "TavroEngine.SkinnedMeshRenderer", 34)
VAULT_DEFINE_OBJECT_SERIALISER(VaultBoxColliderSerialiser, TavroEngine::BoxCollider,
                               "TavroEngine.BoxCollider", 22)
VAULT_DEFINE_OBJECT_SERIALISER(VaultCapsuleColliderSerialiser, TavroEngine::CapsuleCollider,
                               "TavroEngine.CapsuleCollider", 23)
VAULT_DEFINE_OBJECT_SERIALISER(VaultSphereColliderSerialiser, TavroEngine::SphereCollider,
                               "TavroEngine.SphereCollider", 21)
VAULT_DEFINE_OBJECT_SERIALISER(VaultMeshColliderSerialiser, TavroEngine::MeshCollider,
                               "TavroEngine.MeshCollider", 24)
#undef VAULT_DEFINE_OBJECT_SERIALISER

// ---- Transform ------------------------------------------------------------------------

void VaultTransformSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* transform = pravik::NotNull(pravik::Cast<TavroEngine::Transform>(value));
    // The braces pick the one-byte overload. A plain 4 would be written as a four-byte int, and
    // the reader, which takes a single byte, would then read the rest of it as part of the
    // position.
    Out(writer)->Write(uint8_t{4});
    VaultCodec<Vector3>::Write(writer, transform->get_position());
    VaultCodec<TavroEngine::Quaternion>::Write(writer, transform->get_rotation());
    VaultCodec<Vector3>::Write(writer, transform->get_localScale());
    // The tag belongs to the game object, so it is fetched through the transform. It comes last,
    // which lets a reader with a lower count stop before it.
    Out(writer)->Write(transform->get_gameObject()->get_tag());
}

void VaultTransformSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* transform = pravik::NotNull(pravik::Cast<TavroEngine::Transform>(target));
    // The readers stand in the order of Write, and each takes exactly what was written for it. An
    // entry with count 3 sets position, rotation and scale and leaves the tag as it was.
    ReadProperties(
        reader, [&] { transform->set_position(VaultCodec<Vector3>::Read(reader)); },
        [&] { transform->set_rotation(VaultCodec<TavroEngine::Quaternion>::Read(reader)); },
        [&] { transform->set_localScale(VaultCodec<Vector3>::Read(reader)); },
        [&] { transform->get_gameObject()->set_tag(In(reader)->ReadString()); });
}

pravik::Object* VaultTransformSerialiser::Read(VaultReader* reader)
{
    return ReadIntoNewComponent<TavroEngine::Transform>(this, reader);
}

// ---- Mesh -----------------------------------------------------------------------------

void VaultMeshSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* mesh = pravik::NotNull(pravik::Cast<TavroEngine::Mesh>(value));
    VaultSettings* s = writer->get_settings();
    // This order has to match the targets in Read. It is not the order of the arrays further down:
    // the sub-mesh flag is fifth here, yet sub-meshes are the first optional part written.
    const bool flags[7] = {s->m_SaveNormals,   s->m_SaveUV,       s->m_SaveUV2,   s->m_SaveTangents,
                           s->m_SaveSubmeshes, s->m_SaveSkinning, s->m_SaveColors};
    // The 7 is the number of flag bytes that follow, not a count of properties as in the other
    // serialisers.
    Out(writer)->Write(uint8_t{7});
    for (bool flag : flags)
        Out(writer)->Write(static_cast<uint8_t>(flag ? 1 : 0));
    // Vertices and triangles have no flag and are written for every mesh, even one without any, as
    // two empty arrays.
    writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_vertices()));
    writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_triangles()));
    if (s->m_SaveSubmeshes)
    {
        // The sub-mesh count comes before the index lists, since the reader has to know how many
        // to take. Two sub-meshes give an int32 of 2 and then two arrays.
        int32_t submeshes = mesh->get_subMeshCount();
        Out(writer)->Write(submeshes);
        for (int32_t i = 0; i < submeshes; ++i)
            writer->WriteArray(VaultComponentTypesOrEmpty(mesh->GetTriangles(i)));
    }
    if (s->m_SaveSkinning)
    {
        // One flag covers both arrays, so bind poses and bone weights are stored together or not
        // at all.
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_bindposes()));
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_boneWeights()));
    }
    if (s->m_SaveNormals)
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_normals()));
    if (s->m_SaveUV)
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_uv()));
    if (s->m_SaveUV2)
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_uv2()));
    if (s->m_SaveTangents)
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_tangents()));
    if (s->m_SaveColors)
        writer->WriteArray(VaultComponentTypesOrEmpty(mesh->get_colors32()));
}

// Rebuilds a mesh by first taking the stored flags into the reader's settings and then using those
// settings to decide which arrays follow. Testing a flag that differs from the one at writing time
// would shift every later read.
pravik::Object* VaultMeshSerialiser::Read(VaultReader* reader)
{
    uint8_t k = In(reader)->ReadByte();
    reader->RequireFits(k, 1, "the flags of a mesh");
    // The whole block is taken whatever its length, so reading goes on at the vertices even when
    // the flags are too few or too many to be used in full.
    pravik::Array<uint8_t>* flags = In(reader)->ReadBytes(k);
    // These are the reader's own settings and not a copy made here. The flags set below stay in
    // force after this mesh has been read.
    VaultSettings* s = reader->get_settings();
    // With fewer than four flags the block is ignored and the settings decide as they stand.
    if (k >= 4)
    {
        bool* targets[7] = {&s->m_SaveNormals,   &s->m_SaveUV,       &s->m_SaveUV2,   &s->m_SaveTangents,
                            &s->m_SaveSubmeshes, &s->m_SaveSkinning, &s->m_SaveColors};
        // Bounded by both the known flags and the stored ones. With k = 5 the first five are set,
        // and skinning and colours keep the value the settings already had; with k = 9 the last
        // two bytes are ignored.
        for (int32_t i = 0; i < 7 && i < k; ++i)
            *targets[i] = flags->Data()[i] != 0;
    }
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    // Vertices are set before triangles because the triangle indices point into them.
    mesh->set_vertices(reader->ReadArray<Vector3>());
    mesh->set_triangles(reader->ReadArray<int32_t>());
    if (s->m_SaveSubmeshes)
    {
        int32_t submeshes = In(reader)->ReadInt32();
        // Each sub-mesh is taken to need at least four bytes, so a count of 3 asks for 12. The
        // check comes before the count is used to size the mesh or run the loop.
        reader->RequireFits(submeshes, 4, "the sub-meshes of a mesh");
        // The sub-mesh slots have to exist before SetTriangles can fill them by index.
        mesh->set_subMeshCount(submeshes);
        for (int32_t i = 0; i < submeshes; ++i)
            mesh->SetTriangles(reader->ReadArray<int32_t>(), i);
    }
    if (s->m_SaveSkinning)
    {
        mesh->set_bindposes(reader->ReadArray<TavroEngine::Matrix4x4>());
        mesh->set_boneWeights(reader->ReadArray<TavroEngine::BoneWeight>());
    }
    // From here the order is normals, first and second texture coordinates, tangents, colours,
    // exactly as in Write.
    if (s->m_SaveNormals)
        mesh->set_normals(reader->ReadArray<Vector3>());
    if (s->m_SaveUV)
        mesh->set_uv(reader->ReadArray<Vector2>());
    if (s->m_SaveUV2)
        mesh->set_uv2(reader->ReadArray<Vector2>());
    if (s->m_SaveTangents)
        mesh->set_tangents(reader->ReadArray<Vector4>());
    if (s->m_SaveColors)
        mesh->set_colors32(reader->ReadArray<TavroEngine::Color32>());
    // A mesh stored without normals gets them computed from its geometry, so this has to wait
    // until vertices and triangles are in place.
    if (!s->m_SaveNormals)
        mesh->RecalculateNormals();
    return mesh;
}

// Filling an existing mesh has no handling of its own and is left to the base class; the work is
// done in Read.
void VaultMeshSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    VaultType::ReadInto(reader, target);
}

// ---- Texture2D ------------------------------------------------------------------------

void VaultTexture2DSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* texture = pravik::NotNull(pravik::Cast<TavroEngine::Texture2D>(value));
    Out(writer)->Write(uint8_t{6});
    pravik::Array<uint8_t>* png = VaultComponentTypesOrEmpty(texture->EncodeToPNG());
    // The byte array is written raw, without a length of its own, so the length goes ahead of it.
    // A texture that yields no PNG gives 0 and no bytes.
    Out(writer)->Write(png->get_Length());
    Out(writer)->Write(png);
    // Enums are stored as int32 to match the ReadInt32 in ReadInto. Their numeric values are thus
    // part of the save format.
    Out(writer)->Write(static_cast<int32_t>(texture->get_filterMode()));
    Out(writer)->Write(texture->get_anisoLevel());
    Out(writer)->Write(static_cast<int32_t>(texture->get_wrapMode()));
    Out(writer)->Write(texture->get_mipMapBias());
}

// Fills the texture from the stored properties. Write stores a count of 6, but five readers are
// listed, so the scan ends after the mip-map bias.
void VaultTexture2DSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* texture = pravik::NotNull(pravik::Cast<TavroEngine::Texture2D>(target));
    ReadProperties(
        reader,
        [&]
        {
            int32_t n = In(reader)->ReadInt32();
            // The length is checked before that many bytes are requested, so a damaged value does
            // not lead to a huge read.
            reader->RequireFits(n, 1, "the image of a texture");
            texture->LoadImage(In(reader)->ReadBytes(n));
            texture->Apply();
        },
        [&] { texture->set_filterMode(static_cast<TavroEngine::FilterMode>(In(reader)->ReadInt32())); },
        [&] { texture->set_anisoLevel(In(reader)->ReadInt32()); },
        [&] { texture->set_wrapMode(static_cast<TavroEngine::TextureWrapMode>(In(reader)->ReadInt32())); },
        [&] { texture->set_mipMapBias(In(reader)->ReadSingle()); });
}

pravik::Object* VaultTexture2DSerialiser::Read(VaultReader* reader)
{
    // The engine makes no texture of no pixels; the stored image resizes this one.
    auto* texture = pravik::New<TavroEngine::Texture2D>(1, 1);
    // ReadInto is used for the new texture too, so reading into an existing texture and making a
    // fresh one follow the same steps.
    ReadInto(reader, texture);
    return texture;
}

// ---- AudioClip ------------------------------------------------------------------------

void VaultAudioClipSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* clip = pravik::NotNull(pravik::Cast<TavroEngine::AudioClip>(value));
    int32_t samples = clip->get_samples();
    int32_t channels = clip->get_channels();
    Out(writer)->Write(uint8_t{5});
    Out(writer)->Write(clip->get_name());
    Out(writer)->Write(samples);
    Out(writer)->Write(channels);
    Out(writer)->Write(clip->get_frequency());
    // GetData fills an array of the size it is given, with the channels interleaved: 1000 samples
    // in 2 channels need 2000 floats. The max keeps a negative product from turning into a huge
    // unsigned length.
    auto* data = pravik::Array<float>::New(static_cast<uint32_t>(std::max(0, samples * channels)));
    clip->GetData(data, 0);
    writer->WriteArray(data);
}

// Collects the clip's description in locals first, because name, samples, channels and frequency
// are all needed at once to create the clip.
pravik::Object* VaultAudioClipSerialiser::Read(VaultReader* reader)
{
    int32_t count = ReadCount(reader);
    String* name = String::Empty();
    int32_t samples = 0, channels = 0, frequency = 0;
    TavroEngine::AudioClip* clip = nullptr;
    // The index stops at the stored count or at five, whichever is lower. A count of 4 reads the
    // whole description but never reaches the case that creates the clip.
    for (int32_t property = 0; property < count && property < 5; ++property)
    {
        switch (property)
        {
        case 0:
            name = In(reader)->ReadString();
            break;
        case 1:
            samples = In(reader)->ReadInt32();
            break;
        case 2:
            channels = In(reader)->ReadInt32();
            break;
        case 3:
            frequency = In(reader)->ReadInt32();
            break;
        case 4:
        {
            clip = TavroEngine::AudioClip::Create(name, samples, channels, frequency, false);
            // The samples are read whether or not a clip was made, so the reader ends up past them
            // in both cases.
            pravik::Array<float>* data = reader->ReadArray<float>();
            if (clip)
                clip->SetData(data, 0);
            break;
        }
        }
    }
    // Null when the entry held fewer than five properties or no clip could be created, so callers
    // have to allow for it.
    return clip;
}

void VaultAudioClipSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    VaultType::ReadInto(reader, target);
}

// ---- Material -------------------------------------------------------------------------

void VaultMaterialSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* material = pravik::NotNull(pravik::Cast<TavroEngine::Material>(value));
    TavroEngine::Shader* shader = material->get_shader();
    // The shader name stands ahead of the property count, unlike in the component layouts, because
    // Read needs it to construct the material.
    Out(writer)->Write(shader ? shader->get_name() : String::Empty());
    Out(writer)->Write(uint8_t{2});
    String* colour = pravik::Str(TavroEngine::Material::kMainColorProperty);
    bool hasColour = material->HasProperty(colour);
    // The flag tells the reader whether a colour follows. Without the property, only this one byte
    // is stored.
    Out(writer)->Write(hasColour);
    if (hasColour)
        VaultCodec<TavroEngine::Color>::Write(writer, material->GetColor(colour));
    // Two parallel lists, where entry i of one belongs to entry i of the other. The textures are
    // gathered first because their number has to be written ahead of the records.
    auto* names = pravik::New<System::Collections::Generic::List<String*>>();
    auto* textures = pravik::New<System::Collections::Generic::List<TavroEngine::Texture2D*>>();
    for (const char* property : kTextureProperties)
    {
        String* name = pravik::Str(property);
        // Properties the shader lacks are left out, so the stored list can be shorter than the
        // table, and each record carries its name.
        if (!material->HasProperty(name))
            continue;
        TavroEngine::Texture* texture = material->GetTexture(name);
        // Compares the exact class, so an empty slot or another kind of texture is skipped. The
        // same test is what makes the static_cast below valid.
        if (texture && texture->GetClass() == pravik::ClassOf<TavroEngine::Texture2D>())
        {
            names->Add(name);
            textures->Add(static_cast<TavroEngine::Texture2D*>(texture));
        }
    }
    Out(writer)->Write(names->get_Count());
    VaultType* textureSerialiser = SerialiserOf<TavroEngine::Texture2D>();
    for (int32_t i = 0; i < names->get_Count(); ++i)
    {
        String* name = names->get_Item(i);
        Out(writer)->Write(name);
        // Each record is the name, the nested texture, then offset and scale. Read takes the four
        // parts in this order.
        textureSerialiser->Write(textures->get_Item(i), writer);
        VaultCodec<Vector2>::Write(writer, material->GetTextureOffset(name));
        VaultCodec<Vector2>::Write(writer, material->GetTextureScale(name));
    }
}

pravik::Object* VaultMaterialSerialiser::Read(VaultReader* reader)
{
    // The name has to be read and the shader found before anything else, as the material is
    // constructed from it.
    TavroEngine::Shader* shader = TavroEngine::Shader::Find(In(reader)->ReadString());
    auto* material = pravik::New<TavroEngine::Material>(shader);
    int32_t count = ReadCount(reader);
    VaultType* textureSerialiser = SerialiserOf<TavroEngine::Texture2D>();
    for (int32_t property = 0; property < count && property < 2; ++property)
    {
        if (property == 0)
        {
            // The colour is read only when the stored flag is true; otherwise the material keeps
            // the colour it was made with.
            if (In(reader)->ReadBoolean())
                material->SetColor(pravik::Str(TavroEngine::Material::kMainColorProperty),
                                   VaultCodec<TavroEngine::Color>::Read(reader));
            continue;
        }
        int32_t records = In(reader)->ReadInt32();
        // Checked at one byte per record, a lower bound only, since a real record is much longer.
        reader->RequireFits(records, 1, "the textures of a material");
        for (int32_t i = 0; i < records; ++i)
        {
            String* name = In(reader)->ReadString();
            // The texture serialiser reads its whole nested entry here, which leaves the reader at
            // the offset of the same record.
            auto* texture = pravik::Cast<TavroEngine::Texture2D>(textureSerialiser->Read(reader));
            material->SetTexture(name, texture);
            material->SetTextureOffset(name, VaultCodec<Vector2>::Read(reader));
            material->SetTextureScale(name, VaultCodec<Vector2>::Read(reader));
        }
    }
    return material;
}

// Only Read rebuilds a material; a call with an existing target goes to the base class.
void VaultMaterialSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    VaultType::ReadInto(reader, target);
}

// ---- SkinnedMeshRenderer ----------------------------------------------------------------

void VaultSkinnedMeshRendererSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* renderer = pravik::NotNull(pravik::Cast<TavroEngine::SkinnedMeshRenderer>(value));
    // 1: the fields follow (a reader restores them only then).
    Out(writer)->Write(uint8_t{1});
    writer->WriteArray(VaultComponentTypesOrEmpty(renderer->get_bones()));
    VaultCodec<TavroEngine::Bounds>::Write(writer, renderer->get_localBounds());
    Out(writer)->Write(static_cast<int32_t>(renderer->get_quality()));
    TavroEngine::Mesh* mesh = renderer->get_sharedMesh();
    // The reader expects a mesh at this point, so a renderer without one stores an empty mesh
    // instead.
    if (!mesh)
        mesh = pravik::New<TavroEngine::Mesh>();
    WriteMesh(mesh, writer);
    int32_t shapes = mesh->get_blendShapeCount();
    for (int32_t i = 0; i < shapes; ++i)
        Out(writer)->Write(renderer->GetBlendShapeWeight(i));
}

void VaultSkinnedMeshRendererSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* renderer = pravik::NotNull(pravik::Cast<TavroEngine::SkinnedMeshRenderer>(target));
    // A zero lead byte means that no fields follow, and the renderer is left untouched.
    if (In(reader)->ReadByte() == 0)
        return;
    renderer->set_bones(reader->ReadArray<TavroEngine::Transform*>());
    renderer->set_localBounds(VaultCodec<TavroEngine::Bounds>::Read(reader));
    renderer->set_quality(static_cast<TavroEngine::SkinQuality>(In(reader)->ReadInt32()));
    // The nested mesh brings its own flags block, so it is read correctly whatever the reader's
    // settings held before.
    TavroEngine::Mesh* mesh = ReadMesh(reader);
    renderer->set_sharedMesh(mesh);
    int32_t shapes = mesh ? mesh->get_blendShapeCount() : 0;
    for (int32_t i = 0; i < shapes; ++i)
        renderer->SetBlendShapeWeight(i, In(reader)->ReadSingle());
}

pravik::Object* VaultSkinnedMeshRendererSerialiser::Read(VaultReader* reader)
{
    return ReadIntoNewComponent<TavroEngine::SkinnedMeshRenderer>(this, reader);
}

// ---- colliders ------------------------------------------------------------------------

void VaultBoxColliderSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::BoxCollider>(value));
    // Has to equal the number of values written below. A lower number would make ReadInto stop
    // early and leave the last ones at their old values.
    Out(writer)->Write(uint8_t{3});
    VaultCodec<Vector3>::Write(writer, collider->get_center());
    VaultCodec<Vector3>::Write(writer, collider->get_size());
    Out(writer)->Write(collider->get_isTrigger());
}

void VaultBoxColliderSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::BoxCollider>(target));
    // With a count of 2 the center and size are set and isTrigger is left as the target had it.
    ReadProperties(
        reader, [&] { collider->set_center(VaultCodec<Vector3>::Read(reader)); },
        [&] { collider->set_size(VaultCodec<Vector3>::Read(reader)); },
        [&] { collider->set_isTrigger(In(reader)->ReadBoolean()); });
}

pravik::Object* VaultBoxColliderSerialiser::Read(VaultReader* reader)
{
    return ReadIntoNewComponent<TavroEngine::BoxCollider>(this, reader);
}

void VaultCapsuleColliderSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::CapsuleCollider>(value));
    // Radius and height are floats and direction is an int32, each four bytes long. Swapping them
    // on one side only would not fail but would give wrong values.
    Out(writer)->Write(uint8_t{5});
    VaultCodec<Vector3>::Write(writer, collider->get_center());
    Out(writer)->Write(collider->get_radius());
    Out(writer)->Write(collider->get_height());
    Out(writer)->Write(collider->get_direction());
    Out(writer)->Write(collider->get_isTrigger());
}

void VaultCapsuleColliderSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::CapsuleCollider>(target));
    ReadProperties(
        reader, [&] { collider->set_center(VaultCodec<Vector3>::Read(reader)); },
        [&] { collider->set_radius(In(reader)->ReadSingle()); },
        [&] { collider->set_height(In(reader)->ReadSingle()); },
        [&] { collider->set_direction(In(reader)->ReadInt32()); },
        [&] { collider->set_isTrigger(In(reader)->ReadBoolean()); });
}

pravik::Object* VaultCapsuleColliderSerialiser::Read(VaultReader* reader)
{
    return ReadIntoNewComponent<TavroEngine::CapsuleCollider>(this, reader);
}

void VaultSphereColliderSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::SphereCollider>(value));
    // Same layout as the box collider, except that one float radius takes the place of the
    // three-part size.
    Out(writer)->Write(uint8_t{3});
    VaultCodec<Vector3>::Write(writer, collider->get_center());
    Out(writer)->Write(collider->get_radius());
    Out(writer)->Write(collider->get_isTrigger());
}

void VaultSphereColliderSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::SphereCollider>(target));
    ReadProperties(
        reader, [&] { collider->set_center(VaultCodec<Vector3>::Read(reader)); },
        [&] { collider->set_radius(In(reader)->ReadSingle()); },
        [&] { collider->set_isTrigger(In(reader)->ReadBoolean()); });
}

pravik::Object* VaultSphereColliderSerialiser::Read(VaultReader* reader)
{
    return ReadIntoNewComponent<TavroEngine::SphereCollider>(this, reader);
}

void VaultMeshColliderSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::MeshCollider>(value));
    // A collider's mesh needs no tangents; the flag is the writer's, so it
    // is put back for whatever the same settings write next.
    VaultSettings* settings = writer->get_settings();
    bool saveTangents = settings->m_SaveTangents;
    Out(writer)->Write(uint8_t{4});
    TavroEngine::Mesh* mesh = collider->get_sharedMesh();
    // A collider without a usable mesh stores an empty one, so the first property is still a
    // complete mesh.
    if (!TavroEngine::Object::op_Implicit(mesh))
        mesh = pravik::New<TavroEngine::Mesh>();
    // Has to be off before WriteMesh, because the mesh serialiser reads the same settings object.
    // It then stores the tangents flag as 0 and leaves the array out, so the reader knows not to
    // expect one.
    settings->m_SaveTangents = false;
    // The restoring step also runs when writing the mesh throws.
    pravik::TryFinally([&] { WriteMesh(mesh, writer); }, [&] { settings->m_SaveTangents = saveTangents; });
    Out(writer)->Write(collider->get_convex());
    // Fills the third place, so that isTrigger stays the fourth property. Dropping it would make
    // the reader take isTrigger for this value.
    Out(writer)->Write(false);
    Out(writer)->Write(collider->get_isTrigger());
}

void VaultMeshColliderSerialiser::ReadInto(VaultReader* reader, pravik::Object* target)
{
    auto* collider = pravik::NotNull(pravik::Cast<TavroEngine::MeshCollider>(target));
    ReadProperties(
        reader,
        [&]
        {
            // Cleared first, so the collider rebuilds from the read mesh.
            collider->set_sharedMesh(nullptr);
            // This read also changes the mesh flags in the reader's settings, with tangents
            // switched off, until another flags block is read.
            collider->set_sharedMesh(ReadMesh(reader));
        },
        [&] { collider->set_convex(In(reader)->ReadBoolean()); },
        [&] { In(reader)->ReadBoolean(); }, // always stored false: nothing to apply
        [&] { collider->set_isTrigger(In(reader)->ReadBoolean()); });
}

pravik::Object* VaultMeshColliderSerialiser::Read(VaultReader* reader)
{
    return ReadIntoNewComponent<TavroEngine::MeshCollider>(this, reader);
}

} // namespace game
