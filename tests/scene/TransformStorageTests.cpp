#include "SceneTest.h"

#include <cstring>
#include <thread>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/TransformStorage.h"

namespace
{
Transform* NewTransform(MemLabelId label = kMemBaseObject)
{
    return static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, label, kCreateObjectDefault));
}
} // namespace

using TransformStorageTest = SceneTest;

TEST_F(TransformStorageTest, TransformsMadeInARowLieInARowAndTheirChunksGoWithTheLast)
{
    uint32_t chunksBefore = TransformStorage::GetChunkCount();
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    std::vector<Transform*> made;
    for (int i = 0; i < 600; ++i)
        made.push_back(NewTransform());
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore + 600);
    EXPECT_GE(TransformStorage::GetChunkCount(), chunksBefore + 2);
    // Most neighbours are one slot apart: only a chunk change breaks the row.
    size_t slot = 0;
    int inRow = 0;
    for (size_t i = 1; i < made.size(); ++i)
    {
        ptrdiff_t step = reinterpret_cast<char*>(made[i]) - reinterpret_cast<char*>(made[i - 1]);
        if (slot == 0 && step > 0 && size_t(step) < 2 * sizeof(Transform))
            slot = size_t(step);
        if (slot != 0 && size_t(step) == slot)
            ++inRow;
    }
    EXPECT_GE(slot, sizeof(Transform));
    EXPECT_GT(inRow, 590);
    for (Transform* t : made)
        DeleteObjectLocked(t);
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
    EXPECT_EQ(TransformStorage::GetChunkCount(), chunksBefore);
}

TEST_F(TransformStorageTest, AFreedSlotIsTakenAgainAndTheTransformStartsFresh)
{
    Transform* first = NewTransform();
    Transform* middle = NewTransform();
    Transform* last = NewTransform();
    middle->SetLocalPosition(Vector3f(1, 2, 3));
    void* hole = middle;
    DeleteObjectLocked(middle);
    Transform* again = NewTransform();
    EXPECT_EQ(static_cast<void*>(again), hole);
    EXPECT_EQ(again->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(again->GetParent(), nullptr);
    EXPECT_EQ(again->GetChildCount(), 0);
    EXPECT_EQ(again->GetMemoryLabel(), kMemBaseObject);
    for (Transform* t : {first, again, last})
        DeleteObjectLocked(t);
}

TEST_F(TransformStorageTest, TransformsOfOtherLabelsAndOtherClassesKeepBlocksOfTheirOwn)
{
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    Transform* own = NewTransform(kMemTransform);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetMemoryLabel(), kMemTransform);
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
    // The destroyer leaves every object it did not place to the usual path.
    EXPECT_FALSE(GetClassDestroyer(Transform::kClassID)(own));
    DeleteObjectLocked(own);
    GameObject& gameObject = MakeObject("plain");
    EXPECT_FALSE(GetClassDestroyer(Transform::kClassID)(&gameObject));
    EXPECT_EQ(GetClassDestroyer(GameObject::kClassID), nullptr);
}

TEST_F(TransformStorageTest, ThreadsPlaceAndReleaseTogether)
{
    uint32_t chunksBefore = TransformStorage::GetChunkCount();
    uint64_t placedBefore = TransformStorage::GetPlacedCount();
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // Each thread keeps a few slots and releases the others as it goes, so
    // chunks fill, empty, go and come back while the others work.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            []
            {
                std::vector<std::pair<void*, void*>> held;
                for (int round = 0; round < kRounds; ++round)
                {
                    void* chunk = nullptr;
                    void* slot = TransformStorage::Place(kMemBaseObject, chunk);
                    ASSERT_NE(slot, nullptr);
                    std::memset(slot, round & 0xFF, sizeof(Transform));
                    held.emplace_back(chunk, slot);
                    if (round % 3 == 2)
                    {
                        TransformStorage::Release(held.front().first, held.front().second);
                        held.erase(held.begin());
                    }
                }
                for (auto& [chunk, slot] : held)
                    TransformStorage::Release(chunk, slot);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TransformStorage::GetPlacedCount(), placedBefore);
    EXPECT_EQ(TransformStorage::GetChunkCount(), chunksBefore);
}

TEST_F(TransformStorageTest, SlotsPlacedInARowHaveTheirMatricesInRowsApartFromEverySlot)
{
    std::vector<std::pair<void*, void*>> placed;
    for (int i = 0; i < 40; ++i)
    {
        void* chunk = nullptr;
        void* slot = TransformStorage::Place(kMemBaseObject, chunk);
        ASSERT_NE(slot, nullptr);
        placed.emplace_back(chunk, slot);
    }
    int inRow = 0;
    for (size_t i = 0; i < placed.size(); ++i)
    {
        char* world =
            reinterpret_cast<char*>(TransformStorage::WorldMatrixOf(placed[i].first, placed[i].second));
        char* local = world + TransformStorage::kLocalMatrixDistance;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(world) % 64, 0u);
        for (auto& [chunk, slot] : placed)
        {
            char* s = static_cast<char*>(slot);
            for (char* m : {world, local})
                EXPECT_TRUE(m + sizeof(Matrix4x4f) <= s || s + sizeof(Transform) <= m);
            // No local matrix of one slot lies on the world matrix of another.
            char* otherWorld = reinterpret_cast<char*>(TransformStorage::WorldMatrixOf(chunk, slot));
            EXPECT_TRUE(local + sizeof(Matrix4x4f) <= otherWorld || otherWorld + sizeof(Matrix4x4f) <= local);
        }
        if (i > 0 && placed[i].first == placed[i - 1].first)
        {
            char* previous = reinterpret_cast<char*>(
                TransformStorage::WorldMatrixOf(placed[i - 1].first, placed[i - 1].second));
            inRow += world - previous == ptrdiff_t(sizeof(Matrix4x4f)) ? 1 : 0;
        }
    }
    EXPECT_GE(inRow, 30);
    for (auto& [chunk, slot] : placed)
        TransformStorage::Release(chunk, slot);
}

// A chain mixing placed transforms and one with a block of its own: each keeps
// its matrices apart, and the world matrices are the products all the same.
TEST_F(TransformStorageTest, PlacedAndOwnMatricesMixInOneChain)
{
    Transform* root = NewTransform();
    Transform* own = NewTransform(kMemTransform);
    Transform* leaf = NewTransform();
    own->SetParent(root, kLocalPositionStays | kDisableTransformMessages);
    leaf->SetParent(own, kLocalPositionStays | kDisableTransformMessages);
    root->SetLocalPosition(Vector3f(1, 0, 0));
    own->SetLocalScale(Vector3f(2, 2, 2));
    own->SetLocalPosition(Vector3f(0, 1, 0));
    leaf->SetLocalPosition(Vector3f(0, 0, 1));
    Matrix4x4f world;
    leaf->GetWorldMatrixCached(world);
    EXPECT_FLOAT_EQ(world.Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(world.Get(1, 3), 1.0f);
    EXPECT_FLOAT_EQ(world.Get(2, 3), 2.0f);
    EXPECT_FLOAT_EQ(world.Get(0, 0), 2.0f);
    own->GetWorldMatrixCached(world);
    EXPECT_FLOAT_EQ(world.Get(1, 3), 1.0f);
    root->SetLocalPosition(Vector3f(5, 0, 0));
    leaf->GetWorldMatrixCached(world);
    EXPECT_FLOAT_EQ(world.Get(0, 3), 5.0f);
    leaf->SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    own->SetParent(nullptr, kLocalPositionStays | kDisableTransformMessages);
    for (Transform* t : {leaf, own, root})
        DeleteObjectLocked(t);
}
