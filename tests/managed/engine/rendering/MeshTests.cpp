// Mesh's managed side over recording natives: the default of Clear and the
// list forms, of which only SetUVs computes on this side.
#include <gtest/gtest.h>

#include "managed/engine/rendering/Mesh.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/rendering/RenderingRecordingNatives.h"

namespace MeshTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::LastCall;
using managed_tests::RenderingNatives;
template <typename T> using List = System::Collections::Generic::List<T>;

TEST(MeshWrappers, ConstructorCreatesAndClearKeepsTheLayoutByDefault)
{
    RenderingNatives();
    Mesh* mesh = pravik::New<Mesh>();
    EXPECT_EQ(LastCall(), "Mesh::Internal_Create");
    mesh->Clear();
    // Booleans cross to the native as 32-bit integers, so keeping the layout reads as 1 and
    // dropping it as 0.
    EXPECT_EQ(LastCall(), "Mesh::Clear(1)");
    mesh->Clear(false);
    EXPECT_EQ(LastCall(), "Mesh::Clear(0)");
}

TEST(MeshWrappers, SetUVsPassesTheItemArrayTwoComponentsAndTheCount)
{
    managed_tests::RenderingRecord& record = RenderingNatives();
    Mesh* mesh = pravik::New<Mesh>();
    // The capacity of 16 is larger than the four items added, so the expected count of 4 has to be
    // the list's size and not the length of its backing array.
    auto* uvs = pravik::New<List<Vector2>>(16);
    for (int i = 0; i < 4; ++i)
        uvs->Add(Vector2(float(i), 0));
    // Drops the create call made by the constructor, so the indices below start at SetUVs.
    record.calls.clear();
    mesh->SetUVs(1, uvs);
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[0], "Mesh::ExtractListData");
    // Channel 1, two components per Vector2, four items.
    EXPECT_EQ(record.calls[1], "Mesh::SetUVsInternal(items, 1, 2, 4)");
}

TEST(MeshWrappers, SetUVsWithoutAListRaisesBeforeAnyCall)
{
    managed_tests::RenderingRecord& record = RenderingNatives();
    Mesh* mesh = pravik::New<Mesh>();
    record.calls.clear();
    // The record is emptied first, so finding it still empty shows the null list was caught before
    // even ExtractListData ran.
    EXPECT_EQ(managed_tests::RaisedClass([&] { mesh->SetUVs(0, nullptr); }), "NullReferenceException");
    EXPECT_TRUE(record.calls.empty());
}

TEST(MeshWrappers, ListSettersHandTheListItselfOn)
{
    RenderingNatives();
    Mesh* mesh = pravik::New<Mesh>();
    mesh->SetVertices(pravik::New<List<Vector3>>());
    EXPECT_EQ(LastCall(), "Mesh::SetVerticesInternal(list)");
    // Unlike SetUVs, this setter reads nothing from the list, so null goes on to the native
    // instead of raising.
    mesh->SetVertices(nullptr);
    EXPECT_EQ(LastCall(), "Mesh::SetVerticesInternal(null)");
}

} // namespace
} // namespace MeshTests
