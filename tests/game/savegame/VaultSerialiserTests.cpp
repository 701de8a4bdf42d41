// The serialisers of the engine's value types and components, the registry's
// lookups, and the auto-save component over them.
#include <gtest/gtest.h>

#include "game/savegame/VaultAutoSave.h"
#include "game/savegame/VaultEngineValueTypes.h"
#include "game/savegame/VaultTypeHash.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace VaultSerialiserTests
{
namespace
{
using game::Vault;
using game::VaultTypeManager;
using System::String;
using namespace TavroEngine;

using VaultSerialisers = VaultTest;

// Saves a value, loads it back and checks the size of the stored body. T must be copyable byte by
// byte and have no padding, since memcmp compares raw memory. The calls share values.txt: a new
// tag goes in front, so the entry at the start of the file belongs to the current call as long as
// its name has not been used before.
template <typename T>
void ExpectRoundTrip(VaultTest* test, const T& value, size_t bodyBytes, const char* name)
{
    String* id = String::New(std::string(test->PathOfPublic("values.txt")) + "?tag=" + name);
    Vault::Save<T>(value, id);
    T loaded = Vault::Load<T>(id);
    EXPECT_EQ(std::memcmp(&loaded, &value, sizeof(T)), 0) << name;
    std::string bytes = ReadTestFile(test->PathOfPublic("values.txt"));
    // Marker, tag, length, 0xFF and the hash, then the body and 0x7B first in the file.
    size_t header = 1 + 1 + std::strlen(name) + 4 + 1 + 4;
    int32_t length;
    // The length field follows the marker, the one-byte tag count and the tag, which holds for
    // names below 128 bytes. memcpy is used because the offset need not be aligned for an int32.
    std::memcpy(&length, bytes.data() + 2 + std::strlen(name), 4);
    // For the Vector3 "v3" this is 1 + 4 + 12 + 1 = 18: 0xFF, the hash, three floats and the
    // terminator.
    EXPECT_EQ(static_cast<size_t>(length), 1 + 4 + bodyBytes + 1) << name;
    (void)header;
}

TEST_F(VaultSerialisers, EngineValueTypesRoundTripAsTheirFields)
{
    ExpectRoundTrip(this, Vector2{1, 2}, 8, "v2");
    ExpectRoundTrip(this, Vector3{1, 2, 3}, 12, "v3");
    ExpectRoundTrip(this, Vector4{1, 2, 3, 4}, 16, "v4");
    ExpectRoundTrip(this, Quaternion{0, 0.5f, 0, 1}, 16, "q");
    ExpectRoundTrip(this, Color{0.25f, 0.5f, 0.75f, 1}, 16, "c");
    ExpectRoundTrip(this, Color32{1, 2, 3, 4}, 4, "c32");
    ExpectRoundTrip(this, Rect{1, 2, 30, 40}, 16, "r");
    Bounds bounds;
    bounds.m_Center = Vector3{1, 2, 3};
    bounds.m_Extents = Vector3{0.5f, 1, 2};
    ExpectRoundTrip(this, bounds, 24, "b");
    Matrix4x4 m;
    // Sixteen different values, so that two exchanged cells would show in the comparison.
    float cells[16];
    for (int i = 0; i < 16; ++i)
        cells[i] = static_cast<float>(i);
    std::memcpy(static_cast<void*>(&m), cells, sizeof(cells));
    ExpectRoundTrip(this, m, 64, "m");
    // Four float weights and four int32 indices make the 32 bytes. The indices differ from one
    // another, so a changed order between writing and reading is noticed.
    BoneWeight weight{0.5f, 0.25f, 0.125f, 0.125f, 1, 2, 3, 4};
    ExpectRoundTrip(this, weight, 32, "w");
}

TEST_F(VaultSerialisers, AMatrixIsWrittenRowByRowAndABoneWeightIndicesFirst)
{
    Matrix4x4 m{};
    m.m01 = 7; // row 0, column 1
    Vault::Save(m, Id("m.txt", "tag=m"));
    std::string bytes = ReadTestFile(PathOf("m.txt"));
    float second;
    // The body begins at offset 12: marker 1, tag count 1, tag 1, length 4, 0xFF 1, hash 4. The
    // second float is therefore at 12 + 4. Written column by column, it would be m10, which is 0.
    std::memcpy(&second, bytes.data() + 12 + 4, 4);
    EXPECT_EQ(second, 7.0f);

    Vault::Save(BoneWeight{0.5f, 0, 0, 0, 9, 0, 0, 0}, Id("w.txt", "tag=w"));
    bytes = ReadTestFile(PathOf("w.txt"));
    int32_t index;
    // The struct holds the weights before the indices, but the body starts with the first index.
    // Weights first would put the bits of 0.5f here instead of 9.
    std::memcpy(&index, bytes.data() + 12, 4);
    EXPECT_EQ(index, 9);
}

TEST_F(VaultSerialisers, KeyLookupsOfRepeatedKeysFindTheFirstRegistered)
{
    // The last lookup answered sbyte and Matrix4x4, both of key 32.
    ASSERT_NE(VaultTypeManager::GetByType(pravik::Typeof<int8_t>()), nullptr);
    // Three serialisers share key 32: Enum, Matrix4x4 and SByte. Enum is registered first and
    // wins, so a key does not lead to the other two; they have to be found by type or by hash.
    EXPECT_EQ(VaultTypeManager::GetByKey(32)->m_FullName->ToUtf8(), "System.Enum");
    ASSERT_NE(VaultTypeManager::GetByType(pravik::Typeof<TavroEngine::SkinnedMeshRenderer>()), nullptr);
    // Key 34 is shared by Decimal and SkinnedMeshRenderer, and Decimal comes first.
    EXPECT_EQ(VaultTypeManager::GetByKey(34)->m_FullName->ToUtf8(), "System.Decimal");
    // The hash is made from the full type name, so it tells apart types whose keys are the same.
    EXPECT_EQ(VaultTypeManager::GetByHash(game::VaultTypeHash::Get(u"TavroEngine.Vector3"))->m_Key, 11);
}

TEST_F(VaultSerialisers, TheRegistryHoldsThePluginsSerialisersInTheirOrderWithTheirKeys)
{
    // The order of the rows is part of what is checked. A lookup by key answers the first
    // serialiser registered, so moving Matrix4x4 ahead of Enum, for example, would change the type
    // found for key 32.
    struct Row
    {
        const char* name;
        int key;
    } const expected[] = {
        {"TavroEngine.Vector2", 10},
        {"TavroEngine.Vector3", 11},
        {"TavroEngine.Vector4", 12},
        {"TavroEngine.Texture2D", 17},
        {"TavroEngine.Quaternion", 14},
        {"TavroEngine.Mesh", 15},
        {"TavroEngine.Color", 13},
        {"TavroEngine.AudioClip", 25},
        {"TavroEngine.Color32", 26},
        {"TavroEngine.Material", 27},
        {"TavroEngine.Rect", 29},
        {"TavroEngine.Bounds", 30},
        {"TavroEngine.Transform", 16},
        {"TavroEngine.BoxCollider", 22},
        {"TavroEngine.CapsuleCollider", 23},
        {"TavroEngine.SphereCollider", 21},
        {"TavroEngine.MeshCollider", 24},
        {"System.Boolean", 9},
        {"System.Byte", 0},
        {"System.Char", 19},
        {"System.Decimal", 34},
        {"System.Double", 8},
        {"System.Single", 6},
        {"System.Int32", 2},
        {"System.Int64", 7},
        {"System.Int16", 4},
        {"System.String", 1},
        {"System.UInt32", 3},
        {"System.UInt64", 20},
        {"System.UInt16", 5},
        {"System.Enum", 32},
        {"TavroEngine.Matrix4x4", 32},
        {"TavroEngine.BoneWeight", 33},
        {"TavroEngine.SkinnedMeshRenderer", 34},
        {"System.SByte", 32},
    };
    VaultTypeManager::GetByType(pravik::Typeof<int32_t>()); // starts the plug-in
    ASSERT_EQ(VaultTypeManager::s_Registry->get_Count(), 35);
    size_t i = 0;
    for (auto pair : *VaultTypeManager::s_Registry)
    {
        // Stops before expected is read past its end, should the iteration yield more pairs than
        // there are rows.
        ASSERT_LT(i, std::size(expected));
        EXPECT_EQ(pair.value->m_FullName->ToUtf8(), expected[i].name) << i;
        EXPECT_EQ(pair.value->m_Key, expected[i].key) << expected[i].name;
        // The hash kept in the registry must be the one computed from the full name, because the
        // headers of entries store that number.
        EXPECT_EQ(pair.value->m_Hash, game::VaultTypeHash::Get(pair.value->m_FullName)) << expected[i].name;
        ++i;
    }
}

TEST_F(VaultSerialisers, CollidersAreStoredWholeAndReadIntoAnotherObjectsCollider)
{
    GameObject* source = MakeGameObject("source");
    auto* box = source->AddComponent<BoxCollider>();
    box->set_center(Vector3{1, 2, 3});
    box->set_size(Vector3{4, 5, 6});
    box->set_isTrigger(true);
    auto* sphere = source->AddComponent<SphereCollider>();
    sphere->set_center(Vector3{0, 1, 0});
    sphere->set_radius(2.5f);
    auto* capsule = source->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.75f);
    capsule->set_height(3.0f);
    capsule->set_direction(2);
    // Three entries of different types share one file and are told apart by tag.
    Vault::Save(box, Id("colliders.txt", "tag=box"));
    Vault::Save(sphere, Id("colliders.txt", "tag=sphere"));
    Vault::Save(capsule, Id("colliders.txt", "tag=capsule"));
    // Each body: the property count, then the properties in their order.
    std::string bytes = ReadTestFile(PathOf("colliders.txt"));
    // The 13 bytes are the box's count 3 (centre, size, trigger flag) and its centre 1, 2, 3 as
    // floats, low byte first: 1.0 is 00 00 80 3F. They are searched for, not read at a fixed
    // offset, because the two later saves put their entries in front of the box.
    EXPECT_NE(bytes.find(std::string("\x03\0\0\x80\x3F\0\0\0\x40\0\0\x40\x40", 13)), std::string::npos);

    GameObject* target = MakeGameObject("target");
    auto* readBox = target->AddComponent<BoxCollider>();
    auto* readSphere = target->AddComponent<SphereCollider>();
    auto* readCapsule = target->AddComponent<CapsuleCollider>();
    // LoadInto fills the component it is given, so the target keeps its own colliders and takes
    // over the stored properties.
    Vault::LoadInto(Id("colliders.txt", "tag=box"), readBox);
    Vault::LoadInto(Id("colliders.txt", "tag=sphere"), readSphere);
    Vault::LoadInto(Id("colliders.txt", "tag=capsule"), readCapsule);
    EXPECT_EQ(readBox->get_center().y, 2);
    EXPECT_EQ(readBox->get_size().z, 6);
    EXPECT_TRUE(readBox->get_isTrigger());
    EXPECT_EQ(readSphere->get_radius(), 2.5f);
    EXPECT_EQ(readSphere->get_center().y, 1);
    EXPECT_EQ(readCapsule->get_height(), 3.0f);
    EXPECT_EQ(readCapsule->get_direction(), 2);

    // A whole load makes a new object with the collider.
    auto* loaded = Vault::Load<BoxCollider*>(Id("colliders.txt", "tag=box"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_size().x, 4);
}

TEST_F(VaultSerialisers, AColliderBodyWithFewerPropertiesLeavesTheRestAsTheyAre)
{
    // count 2: center and size only; the stored isTrigger is not applied.
    std::string body = std::string("\x02", 1);
    // The centre (1, 1, 1) and then the size (2, 2, 2), four bytes a float. With the count in
    // front the body has 25 bytes.
    for (float f : {1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f})
        body += std::string(reinterpret_cast<const char*>(&f), 4);
    std::string hash(4, '\0');
    int32_t h = game::VaultTypeHash::Get(u"TavroEngine.BoxCollider");
    std::memcpy(hash.data(), &h, 4);
    // The literal is split because a hex escape takes as many hex digits as follow: "\x01b" would
    // be read as one escape and not as the byte 1 and the letter b.
    std::string entry = std::string("\x7E\x01"
                                    "b",
                                    3);
    // 0xFF, the hash, the 25 bytes of body, one byte for the trigger flag and the terminator: 1 +
    // 4 + 25 + 1 + 1 = 32. The flag is counted although the property count leaves it out, so the
    // length still leads to the end of the entry.
    int32_t length = static_cast<int32_t>(1 + 4 + body.size() + 1 + 1);
    entry += std::string(reinterpret_cast<const char*>(&length), 4) + "\xFF" + hash + body + "\x01" + "\x7B";
    WriteTestFile(PathOf("short.txt"), entry);

    auto* box = MakeGameObject("box")->AddComponent<BoxCollider>();
    // The stored flag is 1, so starting from false shows whether it was applied against the count.
    box->set_isTrigger(false);
    Vault::LoadInto(Id("short.txt", "tag=b"), box);
    EXPECT_EQ(box->get_size().x, 2);
    EXPECT_FALSE(box->get_isTrigger());
}

TEST_F(VaultSerialisers, AMeshColliderSavesItsMeshWithoutTangentsAndLeavesTheSettingsAsTheyWere)
{
    // A tetrahedron, so that its convex hull is a solid.
    auto* mesh = pravik::New<Mesh>();
    mesh->set_vertices(pravik::Array<Vector3>::New(
        {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}));
    // Four faces over the four shared vertices, three indices each.
    mesh->set_triangles(pravik::Array<int32_t>::New({0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
    Vector4 tangent{1, 0, 0, 1};
    // One tangent for each vertex. The mesh must really have tangents, or leaving them out could
    // not be told from having none.
    mesh->set_tangents(pravik::Array<Vector4>::New({tangent, tangent, tangent, tangent}));
    auto* collider = MakeGameObject("wall")->AddComponent<MeshCollider>();
    collider->set_sharedMesh(mesh);
    collider->set_convex(true);

    auto* settings = pravik::New<game::VaultSettings>();
    Vault::Save(collider, Id("wall.txt", "tag=c"), settings);
    // Offset 12 is again the start of the body, since the tag "c" is one byte long. The 07 is the
    // number of flags that follow, and the fourth of them, saveTangents, is 0.
    std::string bytes = ReadTestFile(PathOf("wall.txt"));
    // count 4, then the mesh's flags block with saveTangents cleared.
    EXPECT_EQ(bytes.substr(12, 9), std::string("\x04\x07\x01\x01\x01\x00\x01\x01\x01", 9));
    EXPECT_TRUE(settings->m_SaveTangents) << "the caller's settings are not changed";

    // A mesh saved afterwards with the same settings keeps its tangents.
    auto* writer = game::VaultWriter::Create(settings->Clone(Id("after.txt", "tag=m")));
    // The collider has to be written before the mesh. It clears saveTangents for its own mesh, and
    // only something written later through the same writer can show that the flag was put back.
    writer->Write(collider, Str("c"));
    writer->Write(mesh, Str("m"));
    writer->Save(true);
    writer->Dispose();
    Mesh* after = Vault::Load<Mesh*>(Id("after.txt", "tag=m"));
    ASSERT_NE(after, nullptr);
    // The tangents are checked for null first, because the next line calls Length on them.
    ASSERT_NE(after->get_tangents(), nullptr);
    EXPECT_EQ(after->get_tangents()->Length(), 4u);

    auto* read = MakeGameObject("read")->AddComponent<MeshCollider>();
    // The stored mesh comes back along with the convex flag: the new collider had no mesh set and
    // afterwards has one with four vertices.
    Vault::LoadInto(Id("wall.txt", "tag=c"), read);
    EXPECT_TRUE(read->get_convex());
    ASSERT_NE(read->get_sharedMesh(), nullptr);
    EXPECT_EQ(read->get_sharedMesh()->get_vertices()->Length(), 4u);
}

// A texture's body holds a count of 6 and five properties (the PNG, filter
// mode, anisotropic level, wrap mode, mip-map bias); all five come back, and
// the entry after it is found by its length.
TEST_F(VaultSerialisers, ATextureStoresCountSixAndReadsItsFiveProperties)
{
    // Width and height differ, so that exchanging them would be noticed; 3 x 2 gives the six
    // pixels below.
    auto* texture = pravik::New<Texture2D>(3, 2);
    auto* pixels = pravik::Array<Color32>::New(6);
    // Red rises in steps of 40 up to 200 and blue falls from 255 to 250, so no two pixels are
    // equal and a flipped or shifted image fails the comparison. PNG is lossless, which allows an
    // exact one.
    for (uint8_t i = 0; i < 6; ++i)
        pixels->Data()[i] = Color32{static_cast<uint8_t>(40 * i), 7, static_cast<uint8_t>(255 - i), 255};
    texture->SetPixels32(pixels);
    texture->Apply();
    texture->set_filterMode(FilterMode::Point);
    texture->set_anisoLevel(3);
    texture->set_wrapMode(TextureWrapMode::Clamp);
    texture->set_mipMapBias(0.5f);
    // A new tag goes in front, so the texture's entry is the first.
    Vault::Save<int32_t>(9, Id("texture.txt", "tag=after"));
    Vault::Save<Texture2D*>(texture, Id("texture.txt", "tag=tex"));

    std::string bytes = ReadTestFile(PathOf("texture.txt"));
    // 0x7E, the tag, L, 0xFF and the hash: the count is the body's first byte.
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(1, 4), std::string("\x03tex", 4));
    EXPECT_EQ(static_cast<uint8_t>(bytes[9]), 0xFFu);
    // The three-letter tag moves the body to 14: marker 1, tag count 1, tag 3, length 4, 0xFF 1,
    // hash 4.
    EXPECT_EQ(bytes[14], 6);
    // The PNG signature starts at 19 with its byte 0x89, four bytes after the end of the count,
    // and its letters stand at 20 to 22.
    EXPECT_EQ(bytes.substr(20, 3), "PNG");

    auto* loaded = Vault::Load<Texture2D*>(Id("texture.txt", "tag=tex"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_width(), 3);
    EXPECT_EQ(loaded->get_height(), 2);
    pravik::Array<Color32>* back = loaded->GetPixels32();
    // The length has to be right before memcmp reads six pixels from the loaded array.
    ASSERT_EQ(back->get_Length(), 6);
    EXPECT_EQ(std::memcmp(back->Data(), pixels->Data(), 6 * sizeof(Color32)), 0);
    EXPECT_EQ(loaded->get_filterMode(), FilterMode::Point);
    EXPECT_EQ(loaded->get_anisoLevel(), 3);
    EXPECT_EQ(loaded->get_wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(loaded->get_mipMapBias(), 0.5f);
    // This entry lies behind the texture's, so it is found only if the texture's stored length is
    // right, whatever its property count says.
    EXPECT_EQ(Vault::Load<int32_t>(Id("texture.txt", "tag=after")), 9);
}

TEST_F(VaultSerialisers, ATransformIsReadIntoAnotherObjectsTransform)
{
    GameObject* source = MakeGameObject("source");
    source->get_transform()->set_position(Vector3{1, 2, 3});
    source->get_transform()->set_localScale(Vector3{2, 2, 2});
    Vault::Save(source->get_transform(), Id("t.txt", "tag=t"));
    GameObject* target = MakeGameObject("target");
    // The target's transform belongs to its object and is not replaced; position and scale are
    // written into it.
    Vault::LoadInto(Id("t.txt", "tag=t"), target->get_transform());
    Vector3 position = target->get_transform()->get_position();
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.z, 3);
    EXPECT_EQ(target->get_transform()->get_localScale().y, 2);
}

TEST_F(VaultSerialisers, AMeshWithEveryFlagClearedKeepsVerticesAndTrianglesAndRecalculatesNormals)
{
    auto* mesh = pravik::New<Mesh>();
    mesh->set_vertices(pravik::Array<Vector3>::New({Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}}));
    mesh->set_triangles(pravik::Array<int32_t>::New({0, 1, 2}));
    auto* settings = pravik::New<game::VaultSettings>();
    // The seven flags of the block are cleared. Vertices and triangles have no flag and are stored
    // in any case.
    settings->m_SaveNormals = settings->m_SaveUV = settings->m_SaveUV2 = settings->m_SaveTangents = false;
    settings->m_SaveSubmeshes = settings->m_SaveSkinning = settings->m_SaveColors = false;
    Vault::Save(mesh, Id("mesh.txt", "tag=m"), settings);
    std::string bytes = ReadTestFile(PathOf("mesh.txt"));
    // The flag count 7 stays in front even when the flags are all 0, so a reader finds the same
    // block as in a mesh saved in full.
    EXPECT_EQ(bytes.substr(12, 8), std::string("\x07\0\0\0\0\0\0\0", 8));

    Mesh* loaded = Vault::Load<Mesh*>(Id("mesh.txt", "tag=m"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_vertices()->Length(), 3u);
    EXPECT_EQ(loaded->get_triangles()->Data()[2], 2);
    // No normals were stored. The three here, one for each vertex, are computed on loading from
    // the vertices and triangles.
    EXPECT_EQ(loaded->get_normals()->Length(), 3u);
}

using VaultAutoSaveTest = VaultTest;

TEST_F(VaultAutoSaveTest, SavesAndRestoresTheTransformUnderItsOwnIdentifiers)
{
    GameObject* holder = MakeGameObject("crate");
    auto* autoSave = holder->AddComponent<game::VaultAutoSave>();
    // The identifier is a prefix. To it are added the object's name and the property, so the
    // position goes to "auto.sav_crate_position", in a file of its own.
    autoSave->m_FileIdentifier = String::New(PathOf("auto.sav"));
    autoSave->m_SavePosition = true;
    autoSave->m_SaveScale = true;
    holder->get_transform()->set_position(Vector3{4, 5, 6});
    autoSave->SaveAll();
    EXPECT_TRUE(Vault::Exists(String::New(PathOf("auto.sav") + "_crate_position")));
    EXPECT_FALSE(Vault::Exists(String::New(PathOf("auto.sav") + "_crate_rotation")));

    holder->get_transform()->set_position(Vector3{0, 0, 0});
    // The new name must not reach the identifiers: looking for "auto.sav_renamed_position" would
    // find nothing. LoadAll has to go by m_UniqueId, which still holds "crate".
    holder->set_name(String::New("renamed"));
    autoSave->m_SaveRotation = true; // never saved: left as it is
    autoSave->LoadAll();
    // The position was set to zero after the save, so a 5 can only come from the file.
    EXPECT_EQ(holder->get_transform()->get_position().y, 5);
    EXPECT_EQ(autoSave->m_UniqueId->ToUtf8(), "crate");
}

TEST_F(VaultAutoSaveTest, ACollidersPropertiesAreRestoredIntoTheObjectsOwnOrANewOne)
{
    GameObject* holder = MakeGameObject("door");
    auto* autoSave = holder->AddComponent<game::VaultAutoSave>();
    autoSave->m_FileIdentifier = String::New(PathOf("door.sav"));
    autoSave->m_SaveBoxCollider = true;
    autoSave->m_SaveSphereCollider = true; // the object has none: nothing saved
    auto* box = holder->AddComponent<BoxCollider>();
    box->set_size(Vector3{3, 1, 1});
    autoSave->SaveAll();
    EXPECT_TRUE(Vault::Exists(String::New(PathOf("door.sav") + "_door_boxcollider")));
    EXPECT_FALSE(Vault::Exists(String::New(PathOf("door.sav") + "_door_spherecollider")));

    // The collider must be gone before LoadAll runs, so that the restore has to add a new one to
    // the object.
    TavroEngine::Object::DestroyImmediate(box);
    autoSave->LoadAll();
    auto* restored = holder->GetComponent<BoxCollider>();
    // The engine's own conversion to bool is asked, not the bare pointer, because a destroyed
    // object can still have a pointer that is not null.
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(restored));
    EXPECT_EQ(restored->get_size().x, 3);
    // The sphere's flag is on but nothing was saved for it, so LoadAll must not add an empty
    // collider.
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(holder->GetComponent<SphereCollider>()));
}

TEST_F(VaultAutoSaveTest, WithEveryFlagOffNothingIsWrittenAndAfterTheFinalSaveNothingMore)
{
    GameObject* holder = MakeGameObject("idle");
    auto* autoSave = holder->AddComponent<game::VaultAutoSave>();
    autoSave->m_FileIdentifier = String::New(PathOf("idle.sav"));
    autoSave->SaveAll();
    // "<missing>" is what ReadTestFile gives for a file that is not there, so SaveAll with no flag
    // set did not even create an empty one.
    EXPECT_EQ(ReadTestFile(PathOf("idle.sav_idle_position")), "<missing>");

    autoSave->m_SavePosition = true;
    // Quitting makes the final save, which writes the position because its flag is now on.
    autoSave->OnApplicationQuit();
    std::string afterFinal = ReadTestFile(PathOf("idle.sav_idle_position"));
    EXPECT_NE(afterFinal, "<missing>");
    // The object is moved so that another save would change the bytes. Without the move, a pause
    // that still wrote would go unnoticed.
    holder->get_transform()->set_position(Vector3{9, 9, 9});
    autoSave->OnApplicationPause(true);
    EXPECT_EQ(ReadTestFile(PathOf("idle.sav_idle_position")), afterFinal);
}

} // namespace
} // namespace VaultSerialiserTests
