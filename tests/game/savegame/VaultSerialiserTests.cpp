// The serialisers of the engine's value types and components, the registry's
// lookups, and the auto-save component over them.
#include <gtest/gtest.h>

#include "game/savegame/VaultAutoSave.h"
#include "game/savegame/VaultEngineValueTypes.h"
#include "game/savegame/VaultTypeHash.h"
#include "managed/engine/math/Transform.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace
{
using game::Vault;
using game::VaultTypeManager;
using System::String;
using namespace TavroEngine;

using VaultSerialisers = VaultTest;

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
    std::memcpy(&length, bytes.data() + 2 + std::strlen(name), 4);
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
    float cells[16];
    for (int i = 0; i < 16; ++i)
        cells[i] = static_cast<float>(i);
    std::memcpy(static_cast<void*>(&m), cells, sizeof(cells));
    ExpectRoundTrip(this, m, 64, "m");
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
    std::memcpy(&second, bytes.data() + 12 + 4, 4);
    EXPECT_EQ(second, 7.0f);

    Vault::Save(BoneWeight{0.5f, 0, 0, 0, 9, 0, 0, 0}, Id("w.txt", "tag=w"));
    bytes = ReadTestFile(PathOf("w.txt"));
    int32_t index;
    std::memcpy(&index, bytes.data() + 12, 4);
    EXPECT_EQ(index, 9);
}

TEST_F(VaultSerialisers, KeyLookupsOfRepeatedKeysFindTheFirstRegistered)
{
    // The last lookup answered sbyte and Matrix4x4, both of key 32.
    ASSERT_NE(VaultTypeManager::GetByType(pravik::Typeof<int8_t>()), nullptr);
    EXPECT_EQ(VaultTypeManager::GetByKey(32)->m_FullName->ToUtf8(), "System.Enum");
    ASSERT_NE(VaultTypeManager::GetByType(pravik::Typeof<TavroEngine::SkinnedMeshRenderer>()), nullptr);
    EXPECT_EQ(VaultTypeManager::GetByKey(34)->m_FullName->ToUtf8(), "System.Decimal");
    EXPECT_EQ(VaultTypeManager::GetByHash(game::VaultTypeHash::Get(u"TavroEngine.Vector3"))->m_Key, 11);
}

TEST_F(VaultSerialisers, ATransformIsReadIntoAnotherObjectsTransform)
{
    GameObject* source = MakeGameObject("source");
    source->get_transform()->set_position(Vector3{1, 2, 3});
    source->get_transform()->set_localScale(Vector3{2, 2, 2});
    Vault::Save(source->get_transform(), Id("t.txt", "tag=t"));
    GameObject* target = MakeGameObject("target");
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
    settings->m_SaveNormals = settings->m_SaveUV = settings->m_SaveUV2 = settings->m_SaveTangents = false;
    settings->m_SaveSubmeshes = settings->m_SaveSkinning = settings->m_SaveColors = false;
    Vault::Save(mesh, Id("mesh.txt", "tag=m"), settings);
    std::string bytes = ReadTestFile(PathOf("mesh.txt"));
    EXPECT_EQ(bytes.substr(12, 8), std::string("\x07\0\0\0\0\0\0\0", 8));

    Mesh* loaded = Vault::Load<Mesh*>(Id("mesh.txt", "tag=m"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_vertices()->Length(), 3u);
    EXPECT_EQ(loaded->get_triangles()->Data()[2], 2);
    EXPECT_EQ(loaded->get_normals()->Length(), 3u);
}

using VaultAutoSaveTest = VaultTest;

TEST_F(VaultAutoSaveTest, SavesAndRestoresTheTransformUnderItsOwnIdentifiers)
{
    GameObject* holder = MakeGameObject("crate");
    auto* autoSave = holder->AddComponent<game::VaultAutoSave>();
    autoSave->m_FileIdentifier = String::New(PathOf("auto.sav"));
    autoSave->m_SavePosition = true;
    autoSave->m_SaveScale = true;
    holder->get_transform()->set_position(Vector3{4, 5, 6});
    autoSave->SaveAll();
    EXPECT_TRUE(Vault::Exists(String::New(PathOf("auto.sav") + "_crate_position")));
    EXPECT_FALSE(Vault::Exists(String::New(PathOf("auto.sav") + "_crate_rotation")));

    holder->get_transform()->set_position(Vector3{0, 0, 0});
    holder->set_name(String::New("renamed"));
    autoSave->m_SaveRotation = true; // never saved: left as it is
    autoSave->LoadAll();
    EXPECT_EQ(holder->get_transform()->get_position().y, 5);
    EXPECT_EQ(autoSave->m_UniqueId->ToUtf8(), "crate");
}

TEST_F(VaultAutoSaveTest, WithEveryFlagOffNothingIsWrittenAndAfterTheFinalSaveNothingMore)
{
    GameObject* holder = MakeGameObject("idle");
    auto* autoSave = holder->AddComponent<game::VaultAutoSave>();
    autoSave->m_FileIdentifier = String::New(PathOf("idle.sav"));
    autoSave->SaveAll();
    EXPECT_EQ(ReadTestFile(PathOf("idle.sav_idle_position")), "<missing>");

    autoSave->m_SavePosition = true;
    autoSave->OnApplicationQuit();
    std::string afterFinal = ReadTestFile(PathOf("idle.sav_idle_position"));
    EXPECT_NE(afterFinal, "<missing>");
    holder->get_transform()->set_position(Vector3{9, 9, 9});
    autoSave->OnApplicationPause(true);
    EXPECT_EQ(ReadTestFile(PathOf("idle.sav_idle_position")), afterFinal);
}

} // namespace
